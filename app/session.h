#pragma once
// A headless run of the game: the content, the behaviour classes, the recording fakes and a
// runtime on a virtual clock. The command line's --headless mode and the game tests use it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/script.h"
#include "runtime/fakes.h"
#include "runtime/registry.h"
#include "runtime/runtime.h"

namespace platform {
class FileStoreProvider;
class StoreFolder;
}  // namespace platform

namespace app {

struct SessionOptions {
    std::string content;   // content directory; empty: the game's assets
    std::string storeDir;  // empty: storeFolder, or else the fakes' in-memory store
    std::shared_ptr<platform::StoreFolder> storeFolder;  // a folder made on the first write
    uint64_t seed = 1;
    bool echoTrace = false;
    // Every level shows its stage's plain room (the boy, the door and the key) in place of its
    // drawn room: for tests of the level flow that must not depend on how a room is drawn.
    bool plainRooms = false;
    // Extra classes (tests register fixtures here), after the game's own.
    std::function<void(rt::ClassRegistry&)> extraClasses;
};

// The file stores those options ask for, or nullptr for the fakes' in-memory store.
std::unique_ptr<platform::FileStoreProvider> fileStores(const SessionOptions& o, rt::Trace* trace);

class HeadlessSession {
public:
    explicit HeadlessSession(const SessionOptions& o = {});
    ~HeadlessSession();

    rt::Runtime& runtime() { return *rt_; }
    rt::FakeServices& fakes() { return *fakes_; }
    rt::Clip* root() { return rt_->root(); }
    // Creates the main timeline (the game starts behind its loading screen).
    rt::Clip* start();
    void wait(double ms) { rt_->advance(ms); }
    ScriptRunner& script() { return *runner_; }
    // Runs script text; returns the outcome (code 0: every expectation held).
    ScriptOutcome run(const std::string& text, const std::string& name = "inline");
    // Renders the stage to a PNG (software renderer, the same one the window uses); false, with
    // the reason in `why` if given, when the file cannot be written.
    bool screenshot(const std::string& path, std::string* why = nullptr);

    static std::string defaultContentDir();

    // Called when a session ends with names the game looked up and did not find, and nobody took
    // (runtime().takeMissingNames()). The tests make it fail the running case; nothing by default.
    using MissingNamesHandler = void (*)(const std::vector<std::string>& lines);
    static inline MissingNamesHandler onUntakenMissingNames = nullptr;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<rt::FakeServices> fakes_;
    rt::ClassRegistry registry_;
    std::shared_ptr<rt::Library> library_;
    std::unique_ptr<rt::Runtime> rt_;
    std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace app
