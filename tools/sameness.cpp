// sameness: how alike the rooms of each stage look, from the gallery's rest views
// (doors --headless --gallery DIR). For each stage it names the most alike pair of rooms by the
// mean grey-level difference of their room views at a quarter of their size, beside the figure of
// stage 1, whose rooms are each a place of their own. With --strict it fails when a stage has a
// pair more alike than stage 1's most alike pair; --strict-stages holds only the stages listed to
// it, and --except leaves rooms out (one being redrawn).
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/gallery.h"

namespace {

// "1,2,3" -> {1, 2, 3}, each within lo..hi; false on anything else.
bool numbers(const std::string& list, int lo, int hi, std::set<int>& out) {
    std::istringstream in(list);
    for (std::string word; std::getline(in, word, ',');) {
        size_t used = 0;
        int n = 0;
        try {
            n = std::stoi(word, &used);
        } catch (const std::exception&) {
            return false;
        }
        if (used != word.size() || n < lo || n > hi) return false;
        out.insert(n);
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    app::SamenessOptions options;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        std::string a = argv[i];
        if (a == "--strict") options.strictStages = {1, 2, 3, 4};
        else if (a == "--strict-stages" && i + 1 < argc) ok = numbers(argv[++i], 1, 4, options.strictStages);
        else if (a == "--except" && i + 1 < argc) ok = numbers(argv[++i], 1, 100, options.except);
        else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
        else ok = false;
    }
    if (!ok || dir.empty()) {
        std::cerr << "usage: sameness [--strict | --strict-stages N,N...] [--except LEVEL,LEVEL...] GALLERY_DIR\n";
        return 2;
    }
    return app::samenessReport(dir, options, std::cout);
}
