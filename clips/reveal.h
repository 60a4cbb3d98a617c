#pragma once
// Reveal clips: nothing in them is touchable before their done frame, where they offer their
// reward. As a rule they rest on frame 1 until other code sends them there; a socket holder is
// the room's hitpla, sent there once its three sockets are filled; one clip plays by itself from
// its creation to its done frame. One generic kind; each class is a row of the catalogue.
//
// The drawings are assets/clips/reveal/<class>.clip, symbol "reveal.<class>".
#include <array>
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class RevealForm {
    Bare,          // holds only its reward
    SocketHolder,  // holds three socket clips as well
    SelfPlaying,   // no frame-1 script: it plays from its creation
};

struct RevealRow {
    const char* className;
    RevealForm form;
    int doneFrame;
    int reward;      // "thing<N>" wired on the done frame
    bool doneStops;  // false: the done frame does not stop; its sender stops it there
    std::array<const char*, 3> sockets;  // the socket clips of a socket holder
};

// What a reveal clip of that row does: frame 1 stops (but in the self-playing form); the done
// frame stops (where the row says so) and wires the reward.
FrameScripts revealScripts(const RevealRow& row);

class RevealClip : public SceneClip {
public:
    explicit RevealClip(const RevealRow& row) : row_(row), scripts_(revealScripts(row)) {}
    void construct() override;
    const RevealRow& row() const { return row_; }

private:
    const RevealRow& row_;
    const FrameScripts scripts_;
};

std::span<const RevealRow> revealCatalogue();
void registerRevealClips(rt::ClassRegistry& reg);

}  // namespace clips
