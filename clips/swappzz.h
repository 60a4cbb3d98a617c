#pragma once
// swappzz, the tile-swap puzzle: eleven tiles s1 .. s11 start in a random order of their frames;
// a first pick marks a tile with a glow, a second pick swaps the frames of the two picked tiles.
// When tile k shows frame k for every k while item 25 has been picked up, the puzzle consumes
// item 25, falls silent, asks for an interstitial and 200 ms later goes to its frame 2, where the
// level key `thing1` lies.
#include <cstdint>
#include <vector>

#include "controller/api/clip_host.h"
#include "runtime/clip.h"
#include "runtime/registry.h"


namespace clips {

inline constexpr int kTiles = 11;
inline constexpr int kTileItem = 25;
inline constexpr double kTileOpenDelayMs = 200;

class swappzz : public rt::Clip {
public:
    swappzz();
    void construct() override;

    void startfun();
    void click_fun(rt::Event& e);
    bool inOrder() const;

    int cf = 0;     // frame of the tile touched last, at its touch
    int cf1 = 0;    // frame of the pending first pick's tile, at that pick
    int st = 0;     // tile of the first pick
    int st2 = 0;    // tile of the second pick
    bool count = false;  // a first pick is pending
    std::vector<int32_t> genarr;
    rt::Glow glow{0xFFFFFF, 1, 56, 56, 2, 2, false, false};

private:
    game::ClipHost* host();
    rt::Clip* tile(int k) const;
    void frame2();
    void solved();
};

void registerSwappzz(rt::ClassRegistry& reg);

}  // namespace clips
