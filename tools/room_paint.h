#pragma once
// What a room shows when its level starts, as the content tools measure it: the shapes it paints
// in the scene's coordinates, the bounds of each placed instance, and the targets a player
// touches there (things, spots, switches, dials, the path puzzle's handle).
#include <optional>
#include <vector>

#include "runtime/clip.h"
#include "tools/room_model.h"

namespace rooms {

// Bounds of a shape in its symbol's coordinates, its outline included.
rt::Rect shapeBox(const rt::ShapeDef& sh);

// One shape as painted: where, and which of the room's nodes draws it. A fully transparent
// shape (a touch pad) takes touches like any other but shows nothing: `seen` is false.
struct Painted {
    const rt::ShapeDef* shape;
    rt::Matrix toStage;
    int node;
    bool seen = true;
};

// A text box as painted.
struct PaintedText {
    const rt::TextDef* text;
    rt::Matrix toStage;
    int node;
};

class Paint {
public:
    explicit Paint(const Room& r) : r_(r) {}

    // What the room draws when the level has started, bottom first, in the scene's coordinates.
    // The scene's zoom spots lie over it too, but they hide while zoomed in: a detail under its
    // own zoom spot is touched after zooming in.
    std::vector<Painted> list();
    // The text boxes it shows then (after list()).
    const std::vector<PaintedText>& texts() const { return texts_; }

    static rt::Matrix matrixOf(const rt::ChildDef& def, int parentFrame);

private:
    void room(int id, const rt::Matrix& m, double alpha, std::vector<Painted>& out);

    const Room& r_;
    std::vector<PaintedText> texts_;
};

// Whether a shape shows at all under the opacity `alpha` of its ancestors.
bool shows(const rt::ShapeDef& sh, double alpha);

// The box of everything painted in the subtree of `node` (nothing painted: nullopt): where it
// takes touches, or with `seenOnly` what the player sees of it.
std::optional<rt::Rect> paintedBox(const Tree& t, const std::vector<Painted>& painted, int node, bool seenOnly = false);

enum class TargetKind { Thing, Spot, Switch, Dial, Handle };
const char* targetKindName(TargetKind k);

struct Target {
    int node = -1;   // what the finger touches
    int owner = -1;  // the clip that makes it a target (the spot clip, the lock, the container)
    TargetKind kind = TargetKind::Thing;
};
// What the player touches at the start, each once, in node order.
std::vector<Target> startTargetList(const Room& r);

}  // namespace rooms
