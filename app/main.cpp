// Hundred Doors: the window, or a headless run on a virtual clock (scripts, screenshots).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/monkey.h"
#include "app/options.h"
#include "app/session.h"
#include "app/walkthrough.h"
#include "app/catalogues.h"
#include "app/classes.h"
#include "platform/demo_ads.h"
#include "platform/file_store.h"
#include "platform/sdl_app.h"
#include "platform/sdl_app_services.h"
#include "platform/sdl_links.h"
#include "platform/sdl_music.h"
#include "runtime/loader.h"

namespace {

// Trace sink of the windowed run. The services hold a plain pointer to it, so it has to outlive
// them; when off it drops each line.
class StderrTrace : public rt::Trace {
public:
    explicit StderrTrace(bool on) : on_(on) {}
    void line(const std::string& text) override {
        if (on_) std::fprintf(stderr, "%s\n", text.c_str());
    }

private:
    bool on_;
};

// The modes are tried in a fixed order: walkthrough, monkey, gallery, script, then a plain timed
// run. The first one asked for runs and the others are ignored. What it returns becomes the exit
// code.
int headless(const app::Options& o) {
    app::SessionOptions so;
    so.content = o.content;
    so.storeDir = o.store;
    // Without --store, progress goes to a temporary folder, made only if something is written.
    if (o.store.empty()) so.storeFolder = platform::StoreFolder::temporary();
    so.seed = o.seed;
    so.echoTrace = o.trace;
    if (!o.walkthrough.empty()) return app::runWalkthroughs(so, o.walkthrough, std::cout);
    // The count is reduced to 0 or 1 because many systems keep only the low byte of an exit code,
    // where 256 violations would read as success.
    if (o.monkey) return app::runMonkey(so, o.monkey, o.seed, std::cout, std::cerr).violations ? 1 : 0;
    if (!o.gallery.empty()) return app::writeGallery(so, o.gallery, std::cout);
    app::HeadlessSession s(so);
    s.start();
    if (!o.script.empty()) {
        app::ScriptOutcome r = s.script().runFile(o.script);
        if (r.code != 0) std::cerr << r.message << "\n";
        return r.code;
    }
    // The plain run waits first, then takes the screenshot, then looks for missing names, so the
    // exit code can be nonzero although the picture was written.
    s.wait(o.wait);
    std::string why;
    if (!o.screenshot.empty() && !s.screenshot(o.screenshot, &why)) {
        std::cerr << rt::printable("--screenshot: " + why) << "\n";
        return 1;
    }
    app::ScriptOutcome names = s.script().missingNames("after " + rt::formatNumber(o.wait) + " ms: ");
    if (names.code != 0) std::cerr << names.message << "\n";
    return names.code;
}

// Objects here point to one another without owning, so the order of declaration matters: services
// before the runtime, the runtime before the window. They are destroyed in reverse, which keeps
// each pointer valid as long as it is needed.
int windowed(const app::Options& o) {
    StderrTrace trace(o.trace);
    std::string content = o.content.empty() ? app::HeadlessSession::defaultContentDir() : o.content;
    auto library = rt::loadContent(content);
    rt::ClassRegistry registry;
    game::registerGameClasses(registry);

    std::string storeDir = o.store.empty() ? platform::FileStoreProvider::defaultStoreDir() : o.store;
    platform::FileStoreProvider stores(storeDir, &trace);
    platform::SdlMusic music(content + "/music", &trace);
    platform::SdlLinks links(&trace);
    platform::SdlAppServices appServices(&trace, o.fullscreen);
    // The content is already loaded at this point, so the loaded and total figures are the same.
    appServices.setBytes(library->bytesTotal, library->bytesTotal);
    platform::StdRandom random;
    // The ads need the runtime's clock, but the runtime needs the ads to be built. The lambda
    // captures this pointer by reference and reads 0 until it is set after the runtime's
    // construction.
    rt::Runtime* rtp = nullptr;
    platform::DemoAds ads(&trace, [&rtp] { return rtp ? rtp->now() : 0.0; }, library->settings.width,
                          library->settings.height);
    ads.applySettings(library->values);

    rt::Services services{&trace, &stores, &music, &links, &ads, &appServices, &random};
    rt::Runtime runtime(library, registry, services);
    rtp = &runtime;

    platform::SdlApp::Options wo;
    wo.windowWidth = o.windowW, wo.windowHeight = o.windowH;
    wo.fullscreen = o.fullscreen;
    wo.readSettings(library->values);
    wo.ads = &ads;
    wo.appServices = &appServices;
    platform::SdlApp window(runtime, wo);
    return window.run();
}

}  // namespace

// Exit codes: 2 for bad options, 3 for an exception from a run, otherwise what the chosen mode
// returns. Help and the catalogue dump are handled before a mode is chosen, so neither loads
// content or opens a window.
int main(int argc, char** argv) {
    std::string error;
    auto o = app::parseOptions(argc, argv, error);
    if (!o) {
        std::cerr << error << "\n" << app::usage();
        return 2;
    }
    if (o->help) {
        std::cout << app::usage();
        return 0;
    }
    if (o->dumpCatalogues) {
        std::cout << app::catalogues().dump(1) << "\n";
        return 0;
    }
    try {
        return o->headless ? headless(*o) : windowed(*o);
    } catch (const rt::ContentError& e) {
        std::cerr << "content: " << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << rt::printable(e.what()) << "\n";
        return 3;
    }
}
