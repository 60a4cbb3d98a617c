/*
 * Builds and owns a complete headless game: content, classes, fake services, optional file stores,
 * runtime and script runner. The constructor wires them in order of dependence, since each later
 * part keeps pointers or references to earlier ones, and the destructor takes the last two down
 * first. start must be called to create the main timeline before a script can find clips.
 * Screenshots draw the current stage on demand and do not advance the clock.
 */
#include "app/session.h"

#include <cstdlib>
#include <filesystem>

#include "app/traced_store.h"
#include "app/classes.h"
#include "platform/file_store.h"
#include "platform/png.h"
#include "platform/ttf_text.h"
#include "runtime/loader.h"
#include "runtime/render/renderer.h"

namespace app {

// `traced` refers to `files`, so it is declared after it and destroyed before it.
struct HeadlessSession::Impl {
    std::unique_ptr<platform::FileStoreProvider> files;
    std::unique_ptr<TracedStores> traced;
    std::unique_ptr<platform::TtfTextPainter> text;
};

namespace {

// Points each level scene's baseImage at the plain room of its stage.
void usePlainRooms(rt::Library& lib) {
    for (auto& [name, sym] : lib.symbols) {
        const std::string prefix = "door.level";
        if (sym->className.rfind(prefix, 0) != 0) continue;
        // A class name without a number gives 0, which the range check below drops. Stages hold 25
        // levels: level 25 gives plain_room_1, level 26 plain_room_2.
        int level = std::atoi(sym->className.c_str() + prefix.size());
        std::string plain = "plain_room_" + std::to_string((level - 1) / 25 + 1);
        if (level < 1 || level > 100 || !lib.find(plain)) continue;
        // The symbol is shared, so the change is made in a copy and the library's entry is then
        // pointed at that copy. Other holders of the old symbol keep it unchanged.
        auto copy = std::make_shared<rt::Symbol>(*sym);
        for (auto& el : copy->elements)
            if (auto* d = std::get_if<rt::ChildDef>(&el); d && d->name == "baseImage") d->symbol = plain;
        sym = copy;
    }
}

}  // namespace

std::unique_ptr<platform::FileStoreProvider> fileStores(const SessionOptions& o, rt::Trace* trace) {
    // A directory wins over a folder object when both are set.
    if (!o.storeDir.empty()) return std::make_unique<platform::FileStoreProvider>(o.storeDir, trace);
    if (o.storeFolder) return std::make_unique<platform::FileStoreProvider>(o.storeFolder, trace);
    return nullptr;
}

std::string HeadlessSession::defaultContentDir() {
    return std::string(DOORS_SOURCE_DIR) + "/assets";
}

HeadlessSession::HeadlessSession(const SessionOptions& o) : impl_(std::make_unique<Impl>()) {
    fakes_ = std::make_unique<rt::FakeServices>();
    fakes_->trace.echo = o.echoTrace;
    fakes_->random = rt::FakeRandom(o.seed);
    game::registerGameClasses(registry_);
    if (o.extraClasses) o.extraClasses(registry_);
    library_ = rt::loadContent(o.content.empty() ? defaultContentDir() : o.content);
    if (o.plainRooms) usePlainRooms(*library_);
    // Equal counts make the app service report the content as fully loaded.
    fakes_->app.total = library_->bytesTotal;
    fakes_->app.loaded = library_->bytesTotal;
    rt::Services s = fakes_->services();
    // The assignment is meant: a null result leaves the in-memory stores from the fakes in `s`.
    // Otherwise the game gets the traced wrapper, which must live as long as the runtime.
    if ((impl_->files = fileStores(o, &fakes_->trace))) {
        impl_->traced = std::make_unique<TracedStores>(*impl_->files, fakes_->trace);
        s.stores = impl_->traced.get();
    }
    rt_ = std::make_unique<rt::Runtime>(library_, registry_, s);
    runner_ = std::make_unique<ScriptRunner>(*rt_, fakes_->trace, [this](const std::string& p, std::string& why) { return screenshot(p, &why); });
}

HeadlessSession::~HeadlessSession() {
    // The handler reads the runtime's list, so it must run before the runtime is released. The
    // runner holds a reference to the runtime and therefore goes first.
    if (rt_ && !rt_->missingNames().empty() && onUntakenMissingNames) onUntakenMissingNames(rt_->missingNames());
    runner_.reset();
    rt_.reset();
}

rt::Clip* HeadlessSession::start() {
    return rt_->start();
}

ScriptOutcome HeadlessSession::run(const std::string& text, const std::string& name) {
    return runner_->run(text, name);
}

bool HeadlessSession::screenshot(const std::string& path, std::string* why) {
    auto& st = rt_->settings();
    // The painter is made at the first screenshot and kept, so sessions that take none load no
    // fonts. The content may name its own fonts.
    if (!impl_->text) {
        auto font = library_->values.count("font.path") ? library_->values.at("font.path")
                                                         : std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        auto bold = library_->values.count("font.boldPath") ? library_->values.at("font.boldPath")
                                                        : std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        impl_->text = std::make_unique<platform::TtfTextPainter>(font, bold);
    }
    rt::Raster raster(int(st.width), int(st.height));
    rt::renderStage(rt_->stage(), raster, rt::Matrix{}, impl_->text.get(), st.background);
    auto say = [&](const std::string& m) {
        if (why) *why = m;
        return false;
    };
    // A bare file name has no parent folder, and there is nothing to create.
    if (auto dir = std::filesystem::path(path).parent_path(); !dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return say("cannot make the folder " + dir.string() + ": " + ec.message());
    }
    if (!platform::savePng(raster, path)) return say("cannot write " + path);
    return true;
}

}  // namespace app
