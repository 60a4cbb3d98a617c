#pragma once
// Self-stepping switches: clips the player clicks through their frames with their click target
// `zs`. Frame 1 stops and wires `zs` at once (that wiring needs nothing of the controller); a
// click tests the row's gate and steps the switch, stopping on the next frame or playing on from
// it. A later frame stops (or, mid-animation, does not), may consume an item, offer its reward or
// act on a clip of the room. One generic kind; each class is a row of the catalogue.
//
// The drawings are assets/clips/switches/<class>.clip, symbol "switch.<class>".
#include <array>
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class StepMode {
    Next,  // a click stops the switch on the frame after the current one
    Play,  // a click plays it on from there until a frame script stops it
};

// What holds a switch back: a clip of the room at frame 2 or later, or an item picked up in this
// level. Neither: every click steps.
struct SwitchGate {
    const char* roomClip = nullptr;
    int itemFlag = 0;
    bool open() const { return !roomClip && !itemFlag; }
};

// What a later frame does to a clip of the room.
enum class RoomAction {
    None,
    StopAtTwo,              // stops the room's clip at frame 2
    StopAtTwoThenAutoZoom,  // the same, then the current scene swings to its auto zoom
};

struct SwitchFrame {
    int frame = 0;      // 0: no script
    bool stops = true;  // false: a frame in the middle of an animation; the switch plays on
    int consumes = 0;   // item consumed on entering the frame, before the offer (0: none)
    int offers = 0;     // reward "thing<N>", wired at once (0: none)
    RoomAction action = RoomAction::None;
    const char* target = nullptr;  // the room's clip of the action
};

struct SwitchRow {
    const char* className;
    const char* handler;  // the click handler's name: the identity of its listener on `zs`
    StepMode step;
    SwitchGate gate;
    std::array<SwitchFrame, 2> frames;    // the later scripted frames, in order
    std::array<const char*, 2> children;  // named children besides `zs` and the reward
    int level;                            // the level the rules tie it to (0: none)
};

// What a switch of that row does on its later scripted frames (frame 1 stops and wires `zs` to
// the switch's own click, in code): stop there or play on, consume, offer, act on the room.
FrameScripts switchScripts(const SwitchRow& row);

class SelfSteppingSwitch : public SceneClip {
public:
    explicit SelfSteppingSwitch(const SwitchRow& row) : row_(row), scripts_(switchScripts(row)) {}
    void construct() override;
    const SwitchRow& row() const { return row_; }

    // The click handler of `zs`; the event is not used.
    void click(rt::Event& e);
    bool gateHolds();

private:
    void frame1();
    void step();
    const SwitchRow& row_;
    const FrameScripts scripts_;
};

std::span<const SwitchRow> switchCatalogue();
const SwitchRow* findSwitch(const char* className);
void registerSwitches(rt::ClassRegistry& reg);

}  // namespace clips
