#pragma once
// What a scene clip does as it enters a frame, as data. A kind of clip says once, from its
// catalogue row, which steps each of its frames takes; the game's clips carry the steps out on the
// real clips (SceneClip::run), and the room solver carries the same steps out on its model of the
// room, so that the game and the solver cannot disagree about what a kind does.
#include <map>
#include <string>
#include <vector>

namespace clips {

enum class Act {
    Stop,           // the clip stops on the frame
    PlayFrom,       // the clip goes to frame `value` and plays on (the last step of its list)
    Offer,          // its child "thing<value>" becomes a pickable item
    WireSpot,       // its child "hitobj<value>" becomes a spot for item use
    ShowChild,      // its child `name` shows (value 1) or hides (0)
    Consume,        // item `value` is used up
    Arm,            // the controller arms the dials of family `value` (a game::dials::FamilyId)
    RoomClipFrame,  // the room's clip `name` goes to frame `value` and stops there
    ShowRoomClip,   // the room's clip `name` shows (value 1) or hides (0)
    AutoZoom,       // the current scene swings to its auto zoom
    HidePageClip,   // the page's clip `name` hides
    PageClipFrame,  // the page's clip `name` (a dotted path) goes to frame `value` and stops
    CompleteLevel,  // the level is done, if this clip still lies in the current scene
};

struct Effect {
    Act act;
    int value = 0;
    std::string name{};
    // < 0: in the frame script itself; else in a one-shot step this many ms later, owned by the
    // clip (it dies with the clip's room). Consecutive effects with one delay share one step.
    double afterMs = -1;
};

using Effects = std::vector<Effect>;
// The frame scripts of a clip: frame -> its steps in order.
using FrameScripts = std::map<int, Effects>;

inline bool stops(const Effects& e) {
    for (const Effect& x : e)
        if (x.act == Act::Stop) return true;
    return false;
}

}  // namespace clips
