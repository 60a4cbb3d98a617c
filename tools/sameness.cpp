// sameness: how alike the rooms of each stage look, from the gallery's rest views
// (doors --headless --gallery DIR). For each stage it names the most alike pair of rooms by the
// mean grey-level difference of their room views at a quarter of their size, beside the figure of
// stage 1, whose rooms are each a place of their own. With --strict it fails when a stage has a
// pair more alike than stage 1's most alike pair.
#include <iostream>
#include <string>

#include "app/gallery.h"

int main(int argc, char** argv) {
    std::string dir;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--strict") strict = true;
        else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
        else dir.clear(), i = argc;
    }
    if (dir.empty()) {
        std::cerr << "usage: sameness [--strict] GALLERY_DIR\n";
        return 2;
    }
    return app::samenessReport(dir, strict, std::cout);
}
