#pragma once
// The window and the frame loop: SDL events in, fixed ticks of the runtime, the stage drawn by the
// software raster and shown through a streaming texture.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/demo_ads.h"
#include "platform/sdl_app_services.h"
#include "platform/ttf_text.h"
#include "runtime/runtime.h"

namespace platform {

class SdlApp {
public:
    struct Options {
        std::string title = "Hundred Doors";
        int windowWidth = 0, windowHeight = 0;  // 0: the stage size, scaled down to fit the display
        bool fullscreen = false;
        std::string fontPath = TtfTextPainter::kDefaultFont;
        std::string boldFontPath = TtfTextPainter::kDefaultBoldFont;
        DemoAds* ads = nullptr;                 // drawn over the stage, first to see presses
        SdlAppServices* appServices = nullptr;  // quit requests, keep awake, full screen
        int maxCatchUpTicks = 4;                // ticks run at most in one frame when behind
        double pauseMs = 250;                   // a longer gap between frames drops the lost time

        // Takes "font.path" and "font.boldPath" from the content's settings when given.
        void readSettings(const std::map<std::string, std::string>& values);
    };

    // Opens the fonts (throws std::runtime_error when they cannot be read).
    SdlApp(rt::Runtime& runtime, Options options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens the window and runs until the window closes or the game quits; starts the runtime
    // first if nobody has. Returns the process exit code (1 when no window could be made).
    int run();

    TtfTextPainter& text() { return text_; }

private:
    struct Window;
    bool open();
    void close();
    void handle(const SDL_Event& e);
    void pointer(int kind, rt::Point stage);
    void setActive(bool on);
    void resize();
    void render();
    void updateCursor();
    rt::Point fromWindow(double x, double y) const;
    double nowMs() const;

    rt::Runtime& rt_;
    Options opt_;
    TtfTextPainter text_;
    std::unique_ptr<Window> win_;
    bool running_ = false;
    bool needRender_ = true;
    bool adsDirty_ = false;
    double lastRender_ = 0;
    bool active_ = true;
    // Who got the current press: its moves and its release go there too.
    enum class Press { None, Runtime, Ads };
    Press press_ = Press::None;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    rt::Point lastPointer_{-1, -1};
    bool handShown_ = false;
};

// Draws the stage at stage size (with the ads over it, if any) and saves it as PNG.
bool renderToPng(rt::Runtime& runtime, rt::TextPainter* text, const std::string& path, DemoAds* ads = nullptr);
// The same into a raster.
rt::Raster renderStageImage(rt::Runtime& runtime, rt::TextPainter* text, DemoAds* ads = nullptr);

}  // namespace platform
