/*
 * Requests from the game are kept as flags for the frame loop to poll through quitRequested() and
 * takeDisplayChange(); only the screen saver is switched directly. Since keepAwake() can come
 * before video is up, the wish stays in awake_ and applyKeepAwake() has to be called again once
 * the window exists. The random source is independent of this and turns 64-bit Mersenne Twister
 * output into doubles.
 */
#include "platform/sdl_app_services.h"

#include <SDL.h>

#include <string>

namespace platform {

SdlAppServices::SdlAppServices(rt::Trace* trace, bool allowFullScreen)
    : trace_(trace), allowFullScreen_(allowFullScreen || mobileDevice()) {}

bool SdlAppServices::mobileDevice() {
    std::string p = SDL_GetPlatform();
    return p == "Android" || p == "iOS";
}

void SdlAppServices::keepAwake(bool on) {
    awake_ = on;
    if (trace_) trace_->line(std::string("app: keep awake ") + (on ? "on" : "off"));
    applyKeepAwake();
}

void SdlAppServices::applyKeepAwake() const {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (awake_) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void SdlAppServices::quit() {
    quit_ = true;
    if (trace_) trace_->line("app: quit");
}

void SdlAppServices::setDisplay(Align, Scale, bool fullScreenInteractive) {
    // Top-left, exact fit is the only layout the loop has: it stretches the stage to the window.
    fullScreenAsked_ = fullScreenInteractive;
    displayChanged_ = true;
    if (trace_)
        trace_->line(std::string("app: display top-left exact-fit") + (fullScreenInteractive ? " full-screen" : "") +
                     (fullScreenInteractive && !allowFullScreen_ ? " (windowed: no --fullscreen)" : ""));
}

bool SdlAppServices::takeDisplayChange() {
    bool c = displayChanged_;
    displayChanged_ = false;
    return c;
}

StdRandom::StdRandom() {
    std::random_device rd;
    // Two draws make one seed: the first fills the high 32 bits, the second the low 32.
    gen_.seed((uint64_t(rd()) << 32) ^ rd());
}

double StdRandom::next() {
    // 53 random bits: exactly representable and never 1.0 (uniform_real_distribution can round up).
    return double(gen_() >> 11) * 0x1.0p-53;
}

}  // namespace platform
