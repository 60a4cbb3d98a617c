#pragma once
// Spot clips: a clip that holds one spot "hitobj<N>", wired after 0 ms on its frame 1, and a done
// frame where it stops and acts. One generic kind; each class is a row of the catalogue. The exit
// door, in every room as esdoor, is the row whose done frame ends the level.
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class DoneEffect {
    None,
    // The boy goes through the door (frame 3), the controller's stop_mc hides, and 1000 ms
    // later the controller completes the level.
    EndLevel,
};

struct SpotClipRow {
    const char* className;
    int spot;
    int doneFrame;
    DoneEffect effect;
};

class SpotClip : public SceneClip {
public:
    explicit SpotClip(const SpotClipRow& row) : row_(row) {}
    void construct() override;
    const SpotClipRow& row() const { return row_; }

private:
    void done();
    void endLevel();
    const SpotClipRow& row_;
};

// The exit door's class, placed as esdoor in every room.
inline constexpr const char* kExitDoorClass = "gvfbhgvfhb_236";
// How long the open door waits before the level is completed.
inline constexpr double kExitDelayMs = 1000;

std::span<const SpotClipRow> spotClipCatalogue();
void registerSpotClips(rt::ClassRegistry& reg);

}  // namespace clips
