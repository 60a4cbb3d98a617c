#pragma once
// What the application does for the game on the desktop (and SDL's mobile targets), and the
// random source.
#include <cstdint>
#include <random>

#include "runtime/services.h"

namespace platform {

class SdlAppServices : public rt::AppServices {
public:
    // allowFullScreen: the user asked for it (--fullscreen); on phones and tablets full screen is
    // always allowed, as the game expects there.
    explicit SdlAppServices(rt::Trace* trace, bool allowFullScreen = false);

    void keepAwake(bool on) override;
    void quit() override;
    void setDisplay(Align align, Scale scale, bool fullScreenInteractive) override;
    double bytesLoaded() override { return loaded_; }
    double bytesTotal() override { return total_; }

    // The content loader's byte counts, for the loading screen.
    void setBytes(double loaded, double total) { loaded_ = loaded, total_ = total; }

    bool quitRequested() const { return quit_; }
    bool awake() const { return awake_; }
    // Applies keepAwake to SDL once video is up (SDL ignores the call before).
    void applyKeepAwake() const;
    // The game asked for full screen and it is allowed here.
    bool wantsFullScreen() const { return fullScreenAsked_ && allowFullScreen_; }
    // True once after each setDisplay call, so the loop applies it.
    bool takeDisplayChange();

    static bool mobileDevice();

private:
    rt::Trace* trace_;
    bool allowFullScreen_;
    bool quit_ = false;
    bool awake_ = false;
    bool fullScreenAsked_ = false;
    bool displayChanged_ = false;
    double loaded_ = 1, total_ = 1;
};

// Uniform numbers in [0, 1) from a 64-bit Mersenne Twister.
class StdRandom : public rt::Random {
public:
    StdRandom();  // seeded from std::random_device
    explicit StdRandom(uint64_t seed) : gen_(seed) {}
    double next() override;

private:
    std::mt19937_64 gen_;
};

}  // namespace platform
