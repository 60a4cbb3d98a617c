#pragma once
// Dial containers: the room's `cup` or `cupk`, which holds the dials "s1" .. "sN" of one
// combination puzzle and the reward that the solved puzzle releases. Frame 1 stops and, after a
// one-shot timer, makes the family's arming call; the controller arms, steps and checks the dials
// and stops the container at frame 2, its done frame, which offers the reward. A few classes play
// on from the done frame to a later one. One generic kind; each class is a row of the catalogue.
#include <array>
#include <span>

#include "clips/room_layers.h"
#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

// What the last frame of a container that plays on does besides stopping.
enum class EndAction {
    None,
    // Shows the room's hitpla (hidden by its room picture layer) and swings the view to the
    // current scene's auto zoom.
    ShowHitplaAndAutoZoom,
};

struct ContainerRow {
    const char* className;
    ArmingCall arm;
    int armDelay;           // ms after frame 1; 100 but for one class
    const char* placedAs;   // "cup" or "cupk", fixed by the family
    int dials;              // s1 .. sN
    int reward;             // item "thing<N>" offered on rewardFrame; 0: none
    int rewardFrame;        // 2, or the frame where a container that plays on stops
    bool rewardDeferred;    // wired in a 0 ms step of that frame
    bool doneStops;         // frame 2 stops the clip; two classes leave that to the success
    int playOnTo;           // 0, or the frame up to which frame 2 plays on, stopping there
    EndAction endAction;    // on playOnTo
    const char* children;   // further named children that others address ("hitpla", "ss1 ss2 ss3 ss4")
    std::array<int, 4> levels;  // the levels the class serves where they are fixed; 0s: any of its group

    // Whether frame 2 carries a script: only where it offers or plays on.
    bool scriptsFrame2() const { return (reward && rewardFrame == 2) || playOnTo > 0; }
};

// What a container of that row does: frame 1 stops and, after its delay, makes the arming call;
// frame 2 opens it (offers the reward, or plays on to where it stops and acts).
FrameScripts containerScripts(const ContainerRow& row);

class Container : public SceneClip {
public:
    explicit Container(const ContainerRow& row) : row_(row), scripts_(containerScripts(row)) {}
    void construct() override;
    const ContainerRow& row() const { return row_; }

private:
    const ContainerRow& row_;
    const FrameScripts scripts_;
};

inline constexpr double kArmDelayMs = 100;

std::span<const ContainerRow> containerCatalogue();
const ContainerRow* containerRow(const char* className);
void registerContainers(rt::ClassRegistry& reg);

}  // namespace clips
