#pragma once
// Item holders: drawn things of a room from which the player takes one to four items. Frame 1
// stops and makes the items touchable, as a rule one timer turn later (0 ms), so that the
// controller has made the new scene current first. One holder has a done frame that offers the
// level key. And the blinking clip, which swaps its two frames every 300 ms for as long as it
// lives. Each class is a row of its catalogue.
//
// The drawings are assets/clips/holders/<class>.clip, symbols "holder.<class>" and
// "blink.<class>".
#include <array>
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class Wiring {
    AfterZeroMs,  // the deferred step of frame 1
    AtOnce,       // in frame 1's own script
};

struct HolderRow {
    const char* className;
    std::array<int, 4> items;  // "thing<N>" of frame 1, wired in this order; 0: none
    Wiring wiring;
    int doneFrame;         // 0: none
    int doneOffer;         // wired at once on the done frame
    const char* carries;   // a further child (the tile-swap puzzle `tt`); nullptr: none
    int level;             // the level whose room must hold it (0: none)
};

// What a holder of that row does: frame 1 stops and wires its items (at once or after 0 ms); the
// done frame stops and wires its offer.
FrameScripts holderScripts(const HolderRow& row);

class ItemHolder : public SceneClip {
public:
    explicit ItemHolder(const HolderRow& row) : row_(row), scripts_(holderScripts(row)) {}
    void construct() override;
    const HolderRow& row() const { return row_; }

private:
    const HolderRow& row_;
    const FrameScripts scripts_;
};

struct BlinkRow {
    const char* className;
    double halfPeriodMs;  // how long each frame shows
};

class BlinkingClip : public SceneClip {
public:
    explicit BlinkingClip(const BlinkRow& row) : row_(row) {}
    void construct() override;
    const BlinkRow& row() const { return row_; }

    void bfun1();  // to frame 2
    void bfun2();  // back to frame 1

private:
    const BlinkRow& row_;
};

std::span<const HolderRow> holderCatalogue();
std::span<const BlinkRow> blinkCatalogue();
void registerHolders(rt::ClassRegistry& reg);

}  // namespace clips
