#include "platform/sdl_app.h"

#include <algorithm>
#include <cmath>

#include "platform/png.h"
#include "runtime/render/renderer.h"

namespace platform {

namespace {

enum PointerKind { Down, Up, Move };

constexpr double kMinRenderMs = 1000.0 / 60;

}  // namespace

struct SdlApp::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* hand = nullptr;
    int texW = 0, texH = 0;
    int winW = 1, winH = 1;  // window size in SDL's coordinates, which the mouse uses
    rt::Raster raster{0, 0};
    // The stage alone, kept between frames so that a frame redraws only what changed; the ads,
    // when there are any, go over a copy of it in `raster`.
    rt::Raster stage{0, 0};
    rt::FrameCache cache;
};

void SdlApp::Options::readSettings(const std::map<std::string, std::string>& values) {
    if (auto it = values.find("font.path"); it != values.end() && !it->second.empty()) fontPath = it->second;
    if (auto it = values.find("font.boldPath"); it != values.end() && !it->second.empty()) boldFontPath = it->second;
}

SdlApp::SdlApp(rt::Runtime& runtime, Options options)
    : rt_(runtime), opt_(std::move(options)), text_(opt_.fontPath, opt_.boldFontPath) {}

SdlApp::~SdlApp() {
    close();
}

double SdlApp::nowMs() const {
    return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

bool SdlApp::open() {
    // The back key comes to us as SDL_SCANCODE_AC_BACK instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no video: %s", SDL_GetError());
        return false;
    }
    win_ = std::make_unique<Window>();
    const double stageW = rt_.settings().width, stageH = rt_.settings().height;
    int w = opt_.windowWidth, h = opt_.windowHeight;
    if (w <= 0 || h <= 0) {
        w = int(std::lround(stageW)), h = int(std::lround(stageH));
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // Leave room for the window's frame.
            double fit = std::min({1.0, usable.w * 0.95 / w, (usable.h - 40) * 0.95 / h});
            if (fit > 0) w = std::max(1, int(w * fit)), h = std::max(1, int(h * fit));
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win_->window = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win_->window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no window: %s", SDL_GetError());
        close();
        return false;
    }
    // SDL_RENDER_DRIVER picks the driver; fall back to software where nothing else works.
    win_->renderer = SDL_CreateRenderer(win_->window, -1, 0);
    if (!win_->renderer) win_->renderer = SDL_CreateRenderer(win_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!win_->renderer) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no renderer: %s", SDL_GetError());
        close();
        return false;
    }
    win_->arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    win_->hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (opt_.appServices) opt_.appServices->applyKeepAwake();
    resize();
    if (!win_->texture && win_->texW > 0) {
        close();
        return false;
    }
    return true;
}

void SdlApp::close() {
    if (!win_) return;
    if (win_->texture) SDL_DestroyTexture(win_->texture);
    if (win_->renderer) SDL_DestroyRenderer(win_->renderer);
    if (win_->window) SDL_DestroyWindow(win_->window);
    if (win_->arrow) SDL_FreeCursor(win_->arrow);
    if (win_->hand) SDL_FreeCursor(win_->hand);
    win_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlApp::resize() {
    SDL_GetWindowSize(win_->window, &win_->winW, &win_->winH);
    win_->winW = std::max(1, win_->winW), win_->winH = std::max(1, win_->winH);
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(win_->renderer, &pw, &ph) != 0) pw = win_->winW, ph = win_->winH;
    needRender_ = true;
    if (pw == win_->texW && ph == win_->texH && win_->texture) return;
    if (win_->texture) SDL_DestroyTexture(win_->texture), win_->texture = nullptr;
    win_->texW = pw, win_->texH = ph;
    win_->raster.resize(pw, ph);
    win_->stage.resize(pw, ph);
    win_->cache.invalidate();  // a new texture holds nothing yet
    if (pw > 0 && ph > 0)
        win_->texture = SDL_CreateTexture(win_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    if (!win_->texture && pw > 0 && ph > 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no texture: %s", SDL_GetError());
}

rt::Point SdlApp::fromWindow(double x, double y) const {
    // Exact fit: the stage is stretched over the whole window, each axis on its own.
    return {x * rt_.settings().width / win_->winW, y * rt_.settings().height / win_->winH};
}

void SdlApp::render() {
    needRender_ = false;
    // Nothing to draw on (a minimised window): a resize asks for a full render later.
    if (!win_->texture || win_->texW <= 0 || win_->texH <= 0) return rt_.clearDirty();
    const double sx = win_->texW / rt_.settings().width, sy = win_->texH / rt_.settings().height;
    const rt::Matrix toDevice{sx, 0, 0, sy, 0, 0};
    rt::renderStage(rt_.stage(), win_->stage, toDevice, &text_, rt_.settings().background, win_->cache);
    rt_.clearDirty();
    if (opt_.ads) {
        std::copy(win_->stage.pixels(), win_->stage.pixels() + size_t(win_->texW) * size_t(win_->texH), win_->raster.pixels());
        opt_.ads->draw(win_->raster, toDevice, &text_);
        SDL_UpdateTexture(win_->texture, nullptr, win_->raster.pixels(), win_->texW * 4);
    } else if (const rt::Rect& c = win_->cache.changed; !c.empty()) {
        // Only the region the frame redrew goes to the texture.
        SDL_Rect r{int(c.x), int(c.y), int(c.w), int(c.h)};
        SDL_UpdateTexture(win_->texture, &r, win_->stage.pixels() + size_t(r.y) * size_t(win_->texW) + size_t(r.x),
                          win_->texW * 4);
    }
    SDL_RenderClear(win_->renderer);
    SDL_RenderCopy(win_->renderer, win_->texture, nullptr, nullptr);
    SDL_RenderPresent(win_->renderer);
}

void SdlApp::updateCursor() {
    if (!win_ || !win_->hand || !win_->arrow || lastPointer_.x < 0) return;
    bool hand = opt_.ads && opt_.ads->capturing() ? opt_.ads->handCursorAt(lastPointer_) : rt_.handCursorAt(lastPointer_);
    if (hand == handShown_) return;
    handShown_ = hand;
    SDL_SetCursor(hand ? win_->hand : win_->arrow);
}

void SdlApp::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    if (on) rt_.activate();
    else rt_.deactivate();
}

void SdlApp::pointer(int kind, rt::Point p) {
    lastPointer_ = p;
    DemoAds* ads = opt_.ads;
    switch (kind) {
    case Down:
        if (ads && ads->pointerDown(p)) {
            press_ = Press::Ads;
        } else {
            press_ = Press::Runtime;
            rt_.pointerDown(p);
        }
        break;
    case Up:
        // A release goes where its press went, even if an ad opened in between.
        if (press_ == Press::Runtime || (press_ == Press::None && !(ads && ads->capturing()))) rt_.pointerUp(p);
        press_ = Press::None;
        break;
    default:
        if (press_ == Press::Runtime || (press_ == Press::None && !(ads && ads->capturing()))) rt_.pointerMove(p);
        break;
    }
    updateCursor();
}

void SdlApp::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        running_ = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A touch also arrives as a mouse event; the finger event stands for it.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        pointer(e.type == SDL_MOUSEBUTTONDOWN ? Down : Up, fromWindow(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(Move, fromWindow(e.motion.x, e.motion.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // One finger plays: the game knows no gestures.
        const SDL_TouchFingerEvent& f = e.tfinger;
        rt::Point p{f.x * rt_.settings().width, f.y * rt_.settings().height};
        if (e.type == SDL_FINGERDOWN) {
            if (fingerDown_) break;
            fingerDown_ = true, finger_ = f.fingerId;
            pointer(Down, p);
        } else if (fingerDown_ && f.fingerId == finger_) {
            if (e.type == SDL_FINGERUP) fingerDown_ = false;
            pointer(e.type == SDL_FINGERUP ? Up : Move, p);
        }
        break;
    }
    case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
            e.key.keysym.sym == SDLK_AC_BACK) {
            // Back closes an open ad first, as it does on a phone.
            if (opt_.ads && opt_.ads->capturing()) opt_.ads->closeInterstitial();
            else rt_.key(rt::Key::Back);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: setActive(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setActive(true); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: resize(); break;
        case SDL_WINDOWEVENT_EXPOSED: needRender_ = true; break;
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND: setActive(false); break;
    case SDL_APP_DIDENTERFOREGROUND: setActive(true); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (win_->texture) SDL_DestroyTexture(win_->texture), win_->texture = nullptr;
        win_->texW = win_->texH = 0;
        resize();
        break;
    default: break;
    }
}

int SdlApp::run() {
    if (!open()) return 1;
    if (!rt_.root()) rt_.start();
    running_ = true;
    const double tickMs = rt_.frameMs();
    double next = nowMs(), lastFrame = next;
    while (running_) {
        double now = nowMs();
        SDL_Event e;
        // Idle until the next tick (or the next frame, when input left something to draw) or the
        // next event; an event wakes us at once.
        double until = rt_.dirty() || adsDirty_ ? std::min(next, lastRender_ + kMinRenderMs) : next;
        if (!needRender_ && until > now && SDL_WaitEventTimeout(&e, std::max(1, int(std::ceil(until - now)))))
            handle(e);
        while (running_ && SDL_PollEvent(&e)) handle(e);
        if (opt_.appServices) {
            if (opt_.appServices->quitRequested()) running_ = false;
            if (opt_.appServices->takeDisplayChange() && opt_.appServices->wantsFullScreen())
                SDL_SetWindowFullscreen(win_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (!running_) break;
        now = nowMs();
        // After a pause (a suspended app, a stalled machine) carry on from now: the lost time
        // would otherwise fire every timer and finish every tween in one go.
        if (now - lastFrame > opt_.pauseMs) next = now;
        lastFrame = now;
        int ticks = 0;
        auto quitting = [&] { return opt_.appServices && opt_.appServices->quitRequested(); };
        while (now >= next && ticks < opt_.maxCatchUpTicks && !quitting()) {
            rt_.tick();
            next += tickMs;
            ticks++;
        }
        if (now >= next) next = now;  // still behind: drop the rest
        if (quitting()) break;
        if (opt_.ads && opt_.ads->takeChanged()) adsDirty_ = true;
        // Changes made by input show at once, but no faster than a screen refreshes: a mouse
        // sends hundreds of moves a second.
        now = nowMs();
        bool due = ticks > 0 || now - lastRender_ >= kMinRenderMs;
        if (needRender_ || ((rt_.dirty() || adsDirty_) && due)) {
            render();
            lastRender_ = now;
            adsDirty_ = false;
            updateCursor();  // things may have moved under a still pointer
        }
    }
    close();
    return 0;
}

rt::Raster renderStageImage(rt::Runtime& runtime, rt::TextPainter* text, DemoAds* ads) {
    rt::Raster out(int(std::lround(runtime.settings().width)), int(std::lround(runtime.settings().height)));
    rt::renderStage(runtime.stage(), out, rt::Matrix{}, text, runtime.settings().background);
    if (ads) ads->draw(out, rt::Matrix{}, text);
    return out;
}

bool renderToPng(rt::Runtime& runtime, rt::TextPainter* text, const std::string& path, DemoAds* ads) {
    return savePng(renderStageImage(runtime, text, ads), path);
}

}  // namespace platform
