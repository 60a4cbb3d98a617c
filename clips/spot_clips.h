#pragma once
// Spot clips: a clip that holds one spot "hitobj<N>", wired after 0 ms on its frame 1, and in
// most classes a done frame where it stops and acts. One generic kind; each class is a row of the
// catalogue. Three forms share it:
//   played spot clips  an item-use rule plays them from frame 2; their animation runs to the done
//                      frame, which may offer a reward item or stop a room clip at frame 2;
//   socket clips       an item-use rule stops them at frame 2, which shows the placed item; they
//                      script frame 1 only;
//   the exit door      in every room as esdoor; its done frame ends the level.
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class DoneEffect {
    None,
    // The room's clip `target` is stopped at frame 2 (the lamp that switches the room's tv on).
    StopRoomClip,
    // The boy goes through the door (frame 3), the controller's stop_mc hides, and 1000 ms
    // later the controller completes the level.
    EndLevel,
};

// A pickable item "thing<item>" and when it becomes touchable on its frame.
struct Offer {
    int item = 0;           // 0: none
    bool deferred = false;  // in a 0 ms step of the frame rather than in its script
};

struct SpotClipRow {
    const char* className;
    int spot;
    // The instance name the rules of its spot address; "cup.ss1" where it lies in another clip
    // of the room. The rules act on that name, so the clip works only when placed so.
    const char* placedAs;
    int doneFrame;     // 0: a socket clip, which scripts frame 1 only
    int frame1Item;    // wired in the frame-1 step together with the spot; 0: none
    bool itemFirst;    // that item before the spot rather than after it
    Offer reward;      // on the done frame
    DoneEffect effect;
    const char* target;  // the room clip of StopRoomClip
    int level;           // the level whose rules tie the class to its room; 0: none
};

// What a spot clip of that row does on each scripted frame: frame 1 stops and, after 0 ms, wires
// the spot (and its frame-1 item); the done frame stops, offers the reward and acts.
FrameScripts spotScripts(const SpotClipRow& row);

class SpotClip : public SceneClip {
public:
    explicit SpotClip(const SpotClipRow& row) : row_(row), scripts_(spotScripts(row)) {}
    void construct() override;
    const SpotClipRow& row() const { return row_; }

private:
    const SpotClipRow& row_;
    const FrameScripts scripts_;
};

// A scene clip never runs past its last frame: played into it, or told to play while it shows
// it, the clip stays there. Without this the timeline would wrap to frame 1, whose script would
// wire and arm the clip a second time and show its untouched state again.
void holdLastFrame(rt::Clip& clip);

// The exit door's class, placed as esdoor in every room.
inline constexpr const char* kExitDoorClass = "gvfbhgvfhb_236";
// How long the open door waits before the level is completed.
inline constexpr double kExitDelayMs = 1000;

std::span<const SpotClipRow> spotClipCatalogue();
const SpotClipRow* spotClipRow(const char* className);
void registerSpotClips(rt::ClassRegistry& reg);

}  // namespace clips
