#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

constexpr uint64_t kMaxMonkeyActions = 100000000;
constexpr int kMaxWindowSide = 16384;

struct Options {
    bool headless = false;
    std::string script;       // --script FILE
    std::string content;      // --content DIR (default: the game's assets)
    std::string store;        // --store DIR (default: per-user data dir; headless: a fresh temp dir)
    uint64_t seed = 1;        // --seed N
    bool trace = false;       // --trace
    std::string walkthrough;  // --walkthrough N|all
    std::string gallery;      // --gallery DIR
    std::string screenshot;   // --screenshot FILE (headless: after --wait)
    double wait = 0;          // --wait MS before the screenshot
    uint64_t monkey = 0;      // --monkey N: N random actions (headless)
    bool fullscreen = false;  // --fullscreen
    int windowW = 0, windowH = 0;  // --window WxH
    bool help = false;
    bool dumpCatalogues = false;  // --dump-catalogues: the catalogues as JSON on stdout
};

// Parses the command line; nullopt with `error` set on a bad one.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);
const char* usage();

}  // namespace app
