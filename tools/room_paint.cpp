/*
 * Walks the room's node tree from its root, carrying the parent's matrix and opacity down, and
 * yields a flat list of shapes, bottom first. Text boxes met on the same walk go to a member that
 * each new walk refills. Bounds are first measured in a symbol's own coordinates and reach the
 * scene only through the matrix stored with the painted shape. The list of touch targets does not
 * use the painted list: it is read from the node tree and the clip tables, then sorted and
 * stripped of repeats.
 */
#include "tools/room_paint.h"

#include <algorithm>

#include "clips/doorpuz6.h"
#include "clips/swappzz.h"

namespace rooms {

namespace dials = game::dials;

// The box starts inside out and each added point widens it. The outline is drawn half inside and
// half outside the edge, so half its width is added on every side: x 10, w 20 with a stroke of 4
// gives x 8, w 24.
rt::Rect shapeBox(const rt::ShapeDef& sh) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto add = [&](double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    switch (sh.kind) {
        case rt::ShapeKind::Rect:
        case rt::ShapeKind::RoundRect:
        case rt::ShapeKind::Ellipse: add(sh.x, sh.y), add(sh.x + sh.w, sh.y + sh.h); break;
        case rt::ShapeKind::Polygon:
        case rt::ShapeKind::Line:
            for (const rt::Point& p : sh.points) add(p.x, p.y);
            break;
        case rt::ShapeKind::Path:
            for (const rt::PathCmd& c : sh.path) {
                // Counts the points a command carries, control points included, so a curve's box
                // can be larger than the curve. A 'Q' from (0,0) through (5,10) to (10,0) counts
                // height 10, though the curve itself rises only to 5.
                int n = c.op == 'Q' ? 2 : c.op == 'C' ? 3 : c.op == 'Z' ? 0 : 1;
                for (int i = 0; i < n; ++i) add(c.v[2 * i], c.v[2 * i + 1]);
            }
            break;
    }
    // No point was added, so the limits are still inside out; padding them would give a nonsense
    // box.
    if (x1 < x0) return {};
    double pad = sh.stroke.on ? sh.strokeWidth / 2 : 0;
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

std::vector<Painted> Paint::list() {
    std::vector<Painted> out;
    texts_.clear();
    if (r_.baseImage && !r_.tree.empty()) room(0, matrixOf(*r_.baseImage, 1), rt::placementAt(*r_.baseImage, 1).alpha, out);
    return out;
}

rt::Matrix Paint::matrixOf(const rt::ChildDef& def, int parentFrame) {
    rt::Placement p = rt::placementAt(def, parentFrame);
    return rt::Matrix::fromParts(p.x, p.y, p.scaleX, p.scaleY, p.rotation);
}

bool shows(const rt::ShapeDef& sh, double alpha) {
    // A gradient shows when either of its two colours has some opacity, a flat paint only by its
    // first.
    auto opaque = [](const rt::Paint& p) { return p.on && (p.color.a > 0 || (p.gradient && p.color2.a > 0)); };
    return alpha * sh.alpha > 0 && (opaque(sh.fill) || opaque(sh.stroke));
}

void Paint::room(int id, const rt::Matrix& m, double alpha, std::vector<Painted>& out) {
    const Node& n = r_.tree.at(id);
    if (!n.symbol || !n.startsVisible()) return;
    int frame = n.startFrame();
    // Walks n.children in step with the symbol's child definitions, matching by pointer. It never
    // moves back, so the children must stand in the order of the elements.
    size_t k = 0;
    for (const rt::Element& el : n.symbol->elements) {
        if (const auto* sh = std::get_if<rt::ShapeDef>(&el)) {
            if (sh->span.covers(frame, n.frames())) out.push_back({sh, m, id, shows(*sh, alpha)});
        } else if (const auto* tx = std::get_if<rt::TextDef>(&el)) {
            if (tx->span.covers(frame, n.frames())) texts_.push_back({tx, m, id});
        } else if (const auto* def = std::get_if<rt::ChildDef>(&el)) {
            while (k < n.children.size() && r_.tree.at(n.children[k]).def != def) ++k;
            if (k < n.children.size() && def->span.covers(frame, n.frames()))
                room(n.children[k], m * matrixOf(*def, frame), alpha * rt::placementAt(*def, frame).alpha, out);
        }
    }
}

std::optional<rt::Rect> paintedBox(const Tree& t, const std::vector<Painted>& painted, int node, bool seenOnly) {
    std::optional<rt::Rect> box;
    for (const Painted& p : painted)
        if (t.under(p.node, node) && (p.seen || !seenOnly)) {
            rt::Rect b = p.toStage.apply(shapeBox(*p.shape));
            box = box ? box->united(b) : b;
        }
    return box;
}

const char* targetKindName(TargetKind k) {
    switch (k) {
        case TargetKind::Thing: return "item";
        case TargetKind::Spot: return "spot";
        case TargetKind::Switch: return "switch";
        case TargetKind::Dial: return "dial";
        case TargetKind::Handle: return "handle";
    }
    return "target";
}

namespace {

// "s3", "hitobj4": built by appending, which also keeps GCC 12's -Wrestrict quiet at -O3.
std::string numbered(const char* prefix, int k) {
    std::string name(prefix);
    name += std::to_string(k);
    return name;
}

}  // namespace

std::vector<Target> startTargetList(const Room& r) {
    const Tree& tree = r.tree;
    std::vector<Target> targets;
    for (const Node& n : tree.nodes) {
        // Only offers made on frame 1 count, since this list is for the start of the level.
        for (const Offer& o : offersOf(tree, n))
            if (o.frame == 1 && o.thing >= 0) targets.push_back({o.thing, n.id, TargetKind::Thing});
        if (int spot = spotOf(n))
            if (const Node* h = tree.child(n.id, numbered("hitobj", spot), 1)) targets.push_back({h->id, n.id, TargetKind::Spot});
        if (n.sw)
            if (const Node* zs = tree.child(n.id, "zs", 1)) targets.push_back({zs->id, n.id, TargetKind::Switch});
        if (auto id = armedFamily(n)) {
            const dials::Family& f = dials::family(*id);
            // These dials are looked up from the tree's root, not under n, so the owner is the
            // clip that arms them and need not be their parent.
            for (int i = 1; i <= f.dials.of(r.level); ++i)
                if (const Node* d = tree.find(dialPath(f.dialsIn.of(r.level), i))) targets.push_back({d->id, n.id, TargetKind::Dial});
        }
        if (n.lock || n.kind == Kind::TileSwap)
            for (int k = 1; k <= (n.lock ? n.lock->dials : clips::kTiles); ++k)
                if (const Node* d = tree.child(n.id, numbered("s", k), 1)) targets.push_back({d->id, n.id, TargetKind::Dial});
        if (n.kind == Kind::PathPuzzle)
            if (const Node* t = tree.child(n.id, "tiger", 1)) targets.push_back({t->id, n.id, TargetKind::Handle});
    }
    // The erase below only sees neighbours, so the list must be sorted by node first. The stable
    // sort keeps the first entry pushed for a node, which decides its owner and kind.
    std::stable_sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.node < b.node; });
    targets.erase(std::unique(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.node == b.node; }),
                  targets.end());
    return targets;
}

}  // namespace rooms
