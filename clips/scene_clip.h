#pragma once
// What every scene clip shares: a clip drawn into a room or a close-up panel whose behaviour is a
// few frame scripts. A scene clip keeps no game state (its state is its current frame); it only
// hands its named children to the controller and acts on the room at fixed moments.
#include <cstring>
#include <functional>
#include <span>
#include <string>

#include "clips/effects.h"
#include "controller/api/clip_host.h"
#include "runtime/clip.h"

namespace clips {

// The catalogue row of a class, or nullptr.
template <class Row>
const Row* findRow(std::span<const Row> rows, const char* className) {
    for (const Row& row : rows)
        if (std::strcmp(row.className, className) == 0) return &row;
    return nullptr;
}

class SceneClip : public rt::Clip {
protected:
    // The host is the controller at the display root; the room is the current scene's picture
    // layer. Both are looked up when asked, never kept: a step that runs late finds what is
    // current then.
    game::ClipHost* host() { return game::hostOf(*this); }
    rt::Clip* room();
    rt::Clip* roomClip(const std::string& name);

    // A child this clip's kind needs; nullptr, as a missing name, when it has none.
    rt::Clip* part(const std::string& name);
    // A clip of the room this clip's kind acts on; nullptr, as a missing name, when there is none.
    rt::Clip* roomPart(const std::string& name);

    void onFrame(int frame, std::function<void()> script) { addFrameScript(frame, std::move(script)); }
    // A deferred step on a one-shot timer owned by this clip: it dies with the clip's room.
    void later(double ms, std::function<void()> step);
    // Child "thing<item>" becomes a pickable item (the host's offerItem).
    void offer(int item);
    // Child "hitobj<spot>" becomes a spot for item use (the host's wireSpot).
    void wireSpot(int spot);
    // Whether this clip lies in the current scene.
    bool inCurrentScene();
    // Frame scripts that carry out the kind's steps (clips/effects.h).
    void addScripts(const FrameScripts& scripts);
    void run(const Effects& effects);
    void apply(const Effect& e);
};

}  // namespace clips
