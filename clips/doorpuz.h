#pragma once
// The dial locks doorpuz1, doorpuz2, doorpuz4 and doorpuz5: one mechanism, four rows. A lock arms
// its own dials "s1" .. "sN" as soon as it exists, steps the touched dial through its cycle and
// checks its one combination after every step. When the dials show the targets and the lock's
// condition holds, it consumes its item (if it has one), falls silent and 500 ms later stops its
// target clip at frame 2, whose script offers the reward.
#include <array>
#include <span>

#include "controller/api/clip_host.h"
#include "runtime/clip.h"
#include "runtime/registry.h"


namespace clips {

enum class LockCondition {
    RoomClipDone,  // the room's clip `conditionClip` at frame 2 or later
    ItemFlag,      // the controller's item flag of `item`
    ZoomFlag,      // the current scene's zoom flag `mkvar`
};

enum class LockTarget {
    RoomClip,      // the room's clip `targetName`
    PanelContent,  // the content `objj` of the close-up panel `targetName`
};

struct DoorpuzRow {
    const char* className;
    int dials;                   // N: "s1" .. "sN"
    int cycle;                   // frames a dial runs through before it is back at 1
    std::array<int, 6> targets;  // target frame of s1 .. sN
    LockCondition condition;
    const char* conditionClip;  // RoomClipDone only
    int item;                   // the flag read by ItemFlag, and the item consumed; 0: none
    LockTarget target;
    const char* targetName;
};

inline constexpr double kLockOpenDelayMs = 500;

class doorpuz : public rt::Clip {
public:
    explicit doorpuz(const DoorpuzRow& row) : row_(row) {}
    void construct() override;
    const DoorpuzRow& row() const { return row_; }

    void startfun();
    void click_fun(rt::Event& e);

    // The dials match and the condition holds (what a step checks).
    bool matched();
    bool conditionHolds();

private:
    game::ClipHost* host();
    rt::Clip* dial(int k) const;
    void success();
    void open();
    const DoorpuzRow& row_;
};

std::span<const DoorpuzRow> doorpuzCatalogue();
const DoorpuzRow* doorpuzRow(const char* className);
void registerDoorpuz(rt::ClassRegistry& reg);

}  // namespace clips
