#include "app/options.h"

#include <charconv>

namespace app {

const char* usage() {
    return "usage: doors [--fullscreen] [--window WxH] [--content DIR] [--store DIR]\n"
           "       doors --headless [--script FILE | --walkthrough N|all | --wait MS --screenshot FILE]\n"
           "             [--content DIR] [--store DIR] [--seed N] [--trace]\n"
           "       doors --dump-catalogues\n";
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return error = a + " needs a value", false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--trace") o.trace = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--dump-catalogues") o.dumpCatalogues = true;
        else if (a == "--script") { if (!value(o.script)) return std::nullopt; }
        else if (a == "--content") { if (!value(o.content)) return std::nullopt; }
        else if (a == "--store") { if (!value(o.store)) return std::nullopt; }
        else if (a == "--walkthrough") { if (!value(o.walkthrough)) return std::nullopt; }
        else if (a == "--screenshot") { if (!value(o.screenshot)) return std::nullopt; }
        else if (a == "--seed" || a == "--wait") {
            if (!value(v)) return std::nullopt;
            double d = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), d);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || d < 0) return error = a + " takes a number", std::nullopt;
            if (a == "--seed") o.seed = uint64_t(d); else o.wait = d;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            auto x = v.find('x');
            if (x == std::string::npos) return error = "--window takes WxH", std::nullopt;
            auto r1 = std::from_chars(v.data(), v.data() + x, w);
            auto r2 = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
            if (r1.ec != std::errc() || r2.ec != std::errc() || w <= 0 || h <= 0) return error = "--window takes WxH", std::nullopt;
            o.windowW = w, o.windowH = h;
        } else {
            return error = "unknown argument " + a, std::nullopt;
        }
    }
    if (!o.headless && (!o.script.empty() || !o.walkthrough.empty())) {
        error = "--script and --walkthrough need --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
