/*
 * Turns the command line into an Options value and holds the usage text. parseOptions walks the
 * arguments once from left to right, and a repeated option overwrites its earlier value. The first
 * bad argument ends the walk with an empty result and a message in `error`; on success `error` is
 * left as the caller passed it. The check that spans several options waits until the walk is over.
 */
#include "app/options.h"

#include <charconv>

#include "app/script.h"
#include "runtime/fields.h"

namespace app {

const char* usage() {
    return "usage: doors [--fullscreen] [--window WxH] [--content DIR] [--store DIR]\n"
           "       doors --headless [--script FILE | --walkthrough N|all | --monkey N | --gallery DIR |\n"
           "              --wait MS --screenshot FILE]\n"
           "             [--content DIR] [--store DIR] [--seed N] [--trace]\n"
           "       doors --dump-catalogues\n";
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. It is taken as it stands: `--script --trace` makes "--trace" the script
        // name.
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
        else if (a == "--gallery") { if (!value(o.gallery)) return std::nullopt; }
        else if (a == "--screenshot") { if (!value(o.screenshot)) return std::nullopt; }
        else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.seed);
            // The end pointer must reach the end of the text, so `12x` fails although 12 was read.
            // A minus sign fails too, as the seed is unsigned.
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
                return error = "--seed takes a whole number from 0 to 18446744073709551615", std::nullopt;
        } else if (a == "--monkey") {
            if (!value(v)) return std::nullopt;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.monkey);
            if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || o.monkey < 1 || o.monkey > kMaxMonkeyActions)
                return error = "--monkey takes a number of actions from 1 to " + std::to_string(kMaxMonkeyActions), std::nullopt;
        } else if (a == "--wait") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.wait) || o.wait < 0 || o.wait > kMaxWaitMs)
                return error = "--wait takes milliseconds from 0 to " + rt::formatNumber(kMaxWaitMs), std::nullopt;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            auto x = v.find('x');
            if (x == std::string::npos) return error = "--window takes WxH", std::nullopt;
            // For `800x600`, x is 3: the width comes from the first three characters, the height
            // from those after the x. Both reads must use up their part, so `800x` and `800x600x2`
            // fail.
            auto r1 = std::from_chars(v.data(), v.data() + x, w);
            auto r2 = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
            if (r1.ec != std::errc() || r2.ec != std::errc() || r1.ptr != v.data() + x || r2.ptr != v.data() + v.size() ||
                w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide)
                return error = "--window takes WxH, each from 1 to " + std::to_string(kMaxWindowSide), std::nullopt;
            o.windowW = w, o.windowH = h;
        } else {
            return error = "unknown argument " + a, std::nullopt;
        }
    }
    // Checked after the loop so that `--headless` may stand before or after these options. A
    // monkey count of 0 means not given, since the parser refuses 0 as a value.
    if (!o.headless && (!o.script.empty() || !o.walkthrough.empty() || o.monkey || !o.gallery.empty())) {
        error = "--script, --walkthrough, --monkey and --gallery need --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
