/*
 * Checks each room of a content set for touch and visibility problems, and sorts the findings
 * against a baseline of accepted ones. validateViews runs one Views object over the rooms: each
 * room is painted once, its zoom spots and touch targets are boxed in shared members, and a fixed
 * series of checks reads those members, so the measuring steps must come before the checks. A last
 * pass over all rooms looks for catalogued classes that stand nowhere. The findings then go
 * through triage, which uses a location-free key to split them into known, fresh and stale, and
 * report prints them and turns them into an exit status.
 */
#include "tools/validate_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "door/level_scene.h"
#include "tools/room_paint.h"

namespace rooms {

namespace {

// Classes that can serve in no room, each with the reason; every other class stands in one.
const struct {
    const char* className;
    const char* why;
} kFitsNoRoom[] = {
    {"bcvbnc_1553", "a lock content without a lock: nothing sends it to the frame that offers the key, and its item "
                    "(56) can be had only at level 70, whose briefcase needs the lock"},
};

// Compares whole names, so a class listed here excuses neither a longer name nor a shorter one.
bool fitsNoRoom(const std::string& cls) {
    return std::any_of(std::begin(kFitsNoRoom), std::end(kFitsNoRoom), [&](const auto& f) { return cls == f.className; });
}


namespace dials = game::dials;
namespace items = game::items;

// Slack for shapes that meet at an edge, for outlines and rounding.
constexpr double kSlack = 2;

// Rounds to the nearest whole pixel, halves away from zero: 43.5 prints as 44. Checks that compare
// sizes allow for this, so that a message does not contradict its own limit.
std::string num(double v) {
    return std::to_string(int(std::lround(v)));
}

// `f` scales both sides, which gives the size under a zoom: a 20 by 15 box with f = 2 prints as
// "40 x 30".
std::string size(const rt::Rect& r, double f = 1) {
    return num(r.w * f) + " x " + num(r.h * f);
}

std::string corners(const rt::Rect& r) {
    return num(r.x) + "," + num(r.y) + " .. " + num(r.x + r.w) + "," + num(r.y + r.h);
}

// True when the boxes share more than `slack` on both axes. With the default of 2, boxes spanning
// x 0..10 and 8..20 do not overlap (8 + 2 < 10 fails), while 0..10 and 7..20 do. With slack 0,
// boxes that only touch at an edge still do not overlap.
bool overlap(const rt::Rect& a, const rt::Rect& b, double slack = kSlack) {
    return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h && b.y + slack < a.y + a.h;
}

// `in` may stick out of `out` by up to `slack` on each side and still count as inside.
bool inside(const rt::Rect& in, const rt::Rect& out, double slack = kSlack) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

// Takes no slack, but points on the border count as contained.
bool contains(const rt::Rect& r, rt::Point p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

rt::Point middle(const rt::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Below this opacity a shape is a touch pad, not something the player sees.
constexpr double kSeenAlpha = 0.02;

// Opacity from 0 to 1. A gradient counts as its more opaque colour, so a fade from solid to clear
// is still seen; a paint that is switched off counts as 0 whatever its colour.
double paintAlpha(const rt::Paint& p) {
    if (!p.on) return 0;
    return std::max(p.color.a, p.gradient ? p.color2.a : uint8_t(0)) / 255.0;
}

// Bounds of what a symbol draws on its frame 1 (its placed symbols too), through `m`; with
// `seen`, only the shapes that show at least that opaque, placed alphas counted.
std::optional<rt::Rect> symbolBox(const rt::Library& lib, const rt::Symbol& s, const rt::Matrix& m, double seen = 0,
                                  double alpha = 1, int depth = 0) {
    // Stays empty until something is added, so a symbol that draws nothing gives no box instead of
    // a zero-sized one at the origin.
    std::optional<rt::Rect> box;
    // Bounds the recursion, so a symbol that places itself, directly or through others, still
    // ends.
    if (depth > 16) return box;
    auto add = [&](const rt::Rect& r) { box = box ? box->united(r) : r; };
    for (const rt::Element& el : s.elements) {
        if (const auto* sh = std::get_if<rt::ShapeDef>(&el)) {
            // Fill and stroke are alternatives, so an outline without a fill still shows.
            // Opacities multiply down the nesting: a shape painted at 0.05 inside two placements
            // at 0.5 shows at 0.0125, below kSeenAlpha.
            double shows = alpha * sh->alpha * std::max(paintAlpha(sh->fill), paintAlpha(sh->stroke));
            // With `seen` at 0, fully transparent shapes count as well; this is how a touch pad
            // gets into the touch area but stays out of the visible glyph.
            if (sh->span.covers(1, s.frames) && (seen <= 0 || shows >= seen)) add(m.apply(shapeBox(*sh)));
        } else if (const auto* d = std::get_if<rt::ChildDef>(&el)) {
            const rt::Symbol* child = lib.find(d->symbol);
            double a = alpha * rt::placementAt(*d, 1).alpha;
            // The parent's matrix stands on the left, so the child's placement is applied first
            // and the result lands in the coordinates of the outermost `m`.
            if (child && d->visible && d->span.covers(1, s.frames))
                if (auto b = symbolBox(lib, *child, m * Paint::matrixOf(*d, 1), seen, a, depth + 1)) add(*b);
        }
    }
    return box;
}

// A zoom spot of the level scene: where its magnifier answers, and what its zoom shows of the
// room (in the scene's coordinates at rest).
struct ZoomSpot {
    // The number in the child's name "hitK", counted from 1; it also selects the zoom factor in
    // the level's row.
    int k = 0;
    // Points into the scene's elements and is set for every spot in the list; it supplies the
    // source line for findings.
    const rt::ChildDef* def = nullptr;
    rt::Rect box;    // where a touch starts the zoom
    rt::Rect glyph;  // the magnifier the player sees (a pad around it is transparent)
    rt::Rect view;  // the part of the room the zoom shows
    // Magnification compared with the room at rest, not the raw factor of the row: a row factor of
    // 3 over a rest scale of 1.5 gives 2.
    double factor = 1;
};

// Holds the measurements of one room at a time; room() overwrites them for the next. Checks append
// to the shared findings list and do not change the content.
class Views {
public:
    Views(const Content& c, std::vector<Finding>& out) : c_(c), out_(out) {}

    // The order matters: findSpots needs base_ and restScale_, views needs the picture box, the
    // checks that ask tappedIn need the spots, and the target checks need boxes_ filled. A new
    // check belongs after the data it reads.
    void room(const Room& r) {
        r_ = &r;
        spots_.clear();
        // The checks below use these parts without testing them again, so a room that lacks one is
        // skipped and adds no findings here.
        if (!r.drawn || !r.scene || !r.baseImage || r.tree.empty() || !r.row) return;
        Paint paint(r);
        painted_ = paint.list();
        texts_ = paint.texts();
        base_ = Paint::matrixOf(*r.baseImage, 1);
        // The length that one horizontal unit of the room picture has in the scene, which stays
        // right if the picture is turned.
        restScale_ = std::hypot(base_.a, base_.b);
        // Written as a negation so that NaN is refused along with zero; findSpots divides by this
        // value.
        if (!(restScale_ > 0)) return;
        findSpots();
        pictureBox();
        views();
        revealsInView();
        targets_ = startTargetList(r);
        boxes_.clear();
        // A target that paints nothing keeps an empty entry, so each check has to test the box
        // before using it.
        for (const Target& t : targets_) boxes_[t.node] = paintedBox(tree(), painted_, t.node);
        targetSizes();
        spotSizes();
        biggerThanObject();
        overlaps();
        magnifiers();
        zoomOnto();
        autoZoomAtRest();
        gates();
    }

    // The catalogued classes that stand in no room and no panel.
    void classesNowhere() {
        // Runs once over the whole content, since a class is missing only if no room and no page
        // panel uses it. Rooms that room() skips still count here through their nodes. The
        // findings carry level 0 because they belong to no level.
        std::set<std::string> standing;
        for (const Room& r : c_.rooms)
            for (const Node& n : r.tree.nodes) standing.insert(n.className);
        for (const Node& n : c_.page.nodes) standing.insert(n.className);
        for (const auto& [cls, kind] : catalogued())
            if (!standing.count(cls) && !fitsNoRoom(cls))
                out_.push_back({0, cls, "class-in-room", std::string(kind) + " " + cls + " stands in no room and no panel", ""});
    }

private:
    const Tree& tree() const { return r_->tree; }
    std::string levelName() const { return "level " + std::to_string(r_->level); }

    // Without a node, the finding has an empty subject and points at the room's file; gates and
    // magnifiers use this for records that match nothing in the room.
    void add(const Node* n, const std::string& rule, const std::string& msg) {
        out_.push_back({r_->level, n ? n->label() : "", rule, msg, n ? c_.where(*n) : r_->roomFile});
    }
    // A spot lives in the level scene, not in the room's tree, so its finding points at the scene
    // file and the line of its placement.
    void addSpot(const ZoomSpot& s, const std::string& rule, const std::string& msg) {
        out_.push_back({r_->level, "hit" + std::to_string(s.k), rule, msg,
                        c_.relative(r_->scene->file) + ":" + std::to_string(s.def->line)});
    }

    // Gathers the class names from the separate catalogues. The plain and bare room classes are
    // left out, so classesNowhere does not ask for them.
    static std::vector<std::pair<std::string, const char*>> catalogued() {
        std::vector<std::pair<std::string, const char*>> out;
        for (const clips::RoomLayerRow& r : clips::roomLayerCatalogue())
            if (std::string(r.className) != clips::kPlainRoomClass && std::string(r.className) != clips::kBareRoomClass)
                out.push_back({r.className, "layer"});
        for (const clips::SpotClipRow& r : clips::spotClipCatalogue()) out.push_back({r.className, "spot clip"});
        for (const clips::ContainerRow& r : clips::containerCatalogue()) out.push_back({r.className, "dial container"});
        for (const clips::SwitchRow& r : clips::switchCatalogue()) out.push_back({r.className, "switch"});
        for (const clips::RevealRow& r : clips::revealCatalogue()) out.push_back({r.className, "reveal clip"});
        for (const clips::HolderRow& r : clips::holderCatalogue()) out.push_back({r.className, "holder"});
        for (const clips::BlinkRow& r : clips::blinkCatalogue()) out.push_back({r.className, "blink clip"});
        for (const clips::PanelContentRow& r : clips::panelContentCatalogue()) out.push_back({r.className, "panel content"});
        for (const clips::DoorpuzRow& r : clips::doorpuzCatalogue()) out.push_back({r.className, "dial lock"});
        out.push_back({"doorpuz6", "path puzzle"});
        out.push_back({"swappzz", "tile-swap puzzle"});
        std::sort(out.begin(), out.end());
        // unique drops only neighbouring repeats, which is why the list is sorted first; a class
        // in two catalogues is then reported once.
        out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), out.end());
        return out;
    }

    // Looks up each numbered spot in the scene by name. A number without a matching child is
    // passed over, so spots_ may have gaps and k is not an index into it.
    void findSpots() {
        for (int k = 1; k <= r_->row->spots; ++k) {
            std::string name = "hit" + std::to_string(k);
            for (const rt::Element& el : r_->scene->elements) {
                const auto* d = std::get_if<rt::ChildDef>(&el);
                if (!d || d->name != name) continue;
                const rt::Symbol* sym = c_.lib->find(d->symbol);
                rt::Matrix m = Paint::matrixOf(*d, 1);
                auto box = sym ? symbolBox(*c_.lib, *sym, m) : std::nullopt;
                ZoomSpot s;
                // A spot that draws nothing becomes an empty box at its placement point, which
                // spotSizes then reports as too small.
                s.k = k, s.def = d, s.box = box.value_or(rt::Rect{m.tx, m.ty, 0, 0});
                // Unlike the touch box, the glyph starts from the spot's own placed opacity and
                // keeps only shapes that show. If none does, the whole touch box stands in for it.
                auto glyph = sym ? symbolBox(*c_.lib, *sym, m, kSeenAlpha, d->at.alpha) : std::nullopt;
                s.glyph = glyph.value_or(s.box);
                s.factor = r_->row->factorOf(k) / restScale_;
                // The zoom brings the spot's point to the middle of the view.
                double w = door::kViewWidth / r_->row->factorOf(k), h = door::kViewHeight / r_->row->factorOf(k);
                rt::Point p{m.tx, m.ty};
                // The rectangle is built in the room picture's units and then mapped to the scene.
                // Suppose a view 600 wide, a row factor of 3 and a rest scale of 1.5: the zoom
                // shows 200 picture units, which cover 300 at rest, and 300 times the relative
                // factor 2 fills the 600 again.
                s.view = base_.apply(rt::Rect{p.x - w / 2, p.y - h / 2, w, h});
                // A factor of zero or less gives no usable view, so such a spot is dropped and
                // later checks can rely on a positive factor.
                if (r_->row->factorOf(k) > 0) spots_.push_back(s);
                // The first child with the name wins; a second one is ignored.
                break;
            }
        }
    }

    // The room picture: everything the layer draws.
    void pictureBox() { picture_ = paintedBox(tree(), painted_, 0, true); }

    // Each view must lie within the picture, give or take kSlack. `past` is the worst of the four
    // sides: if the picture ends at x = 600 and the view at 612, with the other sides inside, the
    // message says 12 px.
    void views() {
        if (!picture_) return;
        for (const ZoomSpot& s : spots_) {
            if (inside(s.view, *picture_)) continue;
            const rt::Rect& p = *picture_;
            double past = std::max({p.x - s.view.x, p.y - s.view.y, s.view.x + s.view.w - (p.x + p.w),
                                    s.view.y + s.view.h - (p.y + p.h)});
            addSpot(s, "view", "the zoom of hit" + std::to_string(s.k) + " shows " + corners(s.view) +
                                   ", past the room picture (" + corners(p) + ") by " + num(past) +
                                   " px: the view ends in a dark band");
        }
    }

    // Where a node stands in the scene, its ancestors on their start frames.
    rt::Matrix nodeMatrix(int id) const {
        // Collects the ancestors from the node upwards, then multiplies from the outermost
        // inwards. The root, node 0, is left out because base_ already places it.
        std::vector<int> chain;
        for (int v = id; v > 0; v = tree().at(v).parent) chain.push_back(v);
        rt::Matrix m = base_;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Node& n = tree().at(*it);
            // The placement is taken on the parent's start frame, since a clip may stand elsewhere
            // on the parent's other frames.
            m = m * Paint::matrixOf(*n.def, tree().at(n.parent).startFrame());
        }
        return m;
    }

    // What a solved clip reveals shows inside the view in which it was solved.
    void revealsInView() {
        for (const Node& n : tree().nodes)
            for (const Offer& o : offersOf(tree(), n)) {
                // A thing offered on frame 1 is there from the start, so only later frames count
                // as a reveal; a negative index means that the offer has no thing to show.
                if (o.frame <= 1 || o.thing < 0) continue;
                const Node& thing = tree().at(o.thing);
                auto ownerBox = paintedBox(tree(), painted_, n.id);
                if (!thing.symbol || !thing.def || !ownerBox) continue;
                // Measured from the symbol with the placement it has on the offer's frame, because
                // the painted boxes describe the room at its start.
                auto box = symbolBox(*c_.lib, *thing.symbol, nodeMatrix(n.id) * Paint::matrixOf(*thing.def, o.frame));
                const ZoomSpot* s = tappedIn(*ownerBox);
                // An owner that no zoom shows is solved at rest, where the whole stage is visible.
                rt::Rect view = s ? s->view : rt::Rect{0, 0, door::kViewWidth, door::kViewHeight};
                if (!box || inside(*box, view)) continue;
                add(&thing, "view", thing.name + ", which " + n.label() + " shows on its frame " + std::to_string(o.frame) + " (" +
                                        corners(*box) + "), lies outside the view that solves it, " + viewName(s) + " (" +
                                        corners(view) + "): the player does not see it come");
            }
    }

    // The zoom spot through which a target is tapped: the deepest zoom that shows it whole, else
    // one that shows its middle; none: it is tapped at rest.
    const ZoomSpot* tappedIn(const rt::Rect& box) const {
        // The two passes keep a whole view ahead of a deeper partial one. If x2 and x3 zooms show
        // the box whole and an x4 zoom shows only its middle, the x3 spot is chosen.
        const ZoomSpot* best = nullptr;
        for (const ZoomSpot& s : spots_)
            if (inside(box, s.view) && (!best || s.factor > best->factor)) best = &s;
        if (best) return best;
        for (const ZoomSpot& s : spots_)
            if (contains(s.view, middle(box)) && (!best || s.factor > best->factor)) best = &s;
        return best;
    }

    std::string viewName(const ZoomSpot* s) const {
        if (!s) return "at rest";
        return "zoomed into hit" + std::to_string(s->k) + " (x" + rt::formatNumber(s->factor) + ")";
    }

    std::string targetName(const Target& t) const {
        return std::string(targetKindName(t.kind)) + " " + tree().at(t.node).label();
    }

    // Sizes are judged at the magnification where the target is tapped: 20 px at rest counts as 40
    // px inside a x2 zoom. The added 0.5 accepts a side that would print as kFingerPx after
    // rounding.
    void targetSizes() {
        for (const Target& t : targets_) {
            const auto& box = boxes_[t.node];
            if (!box) continue;
            const ZoomSpot* s = tappedIn(*box);
            double f = s ? s->factor : 1;
            if (box->w * f + 0.5 >= kFingerPx && box->h * f + 0.5 >= kFingerPx) continue;
            add(&tree().at(t.node), "target-size",
                targetName(t) + " is " + size(*box, f) + " px where it is tapped, " + viewName(s) + ": a finger needs " +
                    num(kFingerPx) + " x " + num(kFingerPx));
        }
    }

    // The magnifier is touched before any zoom, so its size is taken unscaled.
    void spotSizes() {
        for (const ZoomSpot& s : spots_)
            if (s.box.w + 0.5 < kFingerPx || s.box.h + 0.5 < kFingerPx)
                addSpot(s, "target-size", "zoom spot hit" + std::to_string(s.k) + " answers on " + size(s.box) +
                                              " px at rest: a finger needs " + num(kFingerPx) + " x " + num(kFingerPx) +
                                              "; let it cover the object it zooms into");
    }

    // A spot answers only on its object: its touch area reaches no further than the spot clip's
    // own drawing.
    void biggerThanObject() {
        constexpr double kBeyond = 12;
        for (const Target& t : targets_) {
            if (t.kind != TargetKind::Spot || !boxes_[t.node]) continue;
            std::optional<rt::Rect> object;
            // The object is the union of the visible shapes under the target's owner, leaving out
            // those of the target itself; otherwise the touch area would be measured against
            // itself and always fit.
            for (const Painted& p : painted_)
                if (p.seen && tree().under(p.node, t.owner) && !tree().under(p.node, t.node)) {
                    rt::Rect b = p.toStage.apply(shapeBox(*p.shape));
                    object = object ? object->united(b) : b;
                }
            // An owner with no other visible drawing gives nothing to compare with.
            if (!object) continue;
            const rt::Rect& b = *boxes_[t.node];
            // A side on which the target stays within the object comes out negative. For an object
            // spanning x 100..200 and a target spanning 95..215 the overhangs are 5 and 15, so 15
            // is compared with kBeyond.
            double beyond = std::max({object->x - b.x, object->y - b.y, b.x + b.w - (object->x + object->w),
                                      b.y + b.h - (object->y + object->h)});
            if (beyond > kBeyond)
                add(&tree().at(t.node), "target-size",
                    targetName(t) + " answers " + num(beyond) + " px beyond its object " + tree().at(t.owner).label() +
                        " (" + corners(b) + " over " + corners(*object) + ")");
        }
    }

    void overlaps() {
        // Visits each pair once, with the finding placed on the later target. Targets nested in
        // one another are exempt, since one covering the other is part of their structure.
        for (size_t i = 0; i < targets_.size(); ++i) {
            const auto& a = boxes_[targets_[i].node];
            if (!a) continue;
            for (size_t j = i + 1; j < targets_.size(); ++j) {
                const auto& b = boxes_[targets_[j].node];
                int ni = targets_[i].node, nj = targets_[j].node;
                if (!b || tree().under(ni, nj) || tree().under(nj, ni) || !overlap(*a, *b)) continue;
                add(&tree().at(nj), "target-overlap",
                    targetName(targets_[j]) + " overlaps " + targetName(targets_[i]) + ": a touch between them is a guess");
            }
        }
        const Node* boy = tree().child(0, "boy_mc", 1);
        // The boy is checked by what he paints, whether or not he is a target; targets that belong
        // to him are exempt.
        auto boyBox = boy ? paintedBox(tree(), painted_, boy->id) : std::nullopt;
        if (boyBox)
            for (const Target& t : targets_)
                if (boxes_[t.node] && overlap(*boyBox, *boxes_[t.node]) && !tree().under(t.node, boy->id))
                    add(&tree().at(t.node), "target-overlap", "boy_mc stands over " + targetName(t));
        for (size_t i = 0; i < spots_.size(); ++i)
            for (size_t j = i + 1; j < spots_.size(); ++j)
                if (overlap(spots_[i].box, spots_[j].box))
                    addSpot(spots_[j], "target-overlap",
                            "the magnifiers of hit" + std::to_string(spots_[j].k) + " and hit" + std::to_string(spots_[i].k) +
                                " overlap");
    }

    // The magnifier hides what lies under it: never a dial, nor a clue that a record
    // `set clueat.N.CLIP "PATH [PATH...]"` places. What it hides is what the player sees of it:
    // a transparent pad over the whole object hides nothing, and it hides itself once zoomed.
    void magnifiers() {
        // Uses the visible glyph and not the touch box, so a wide transparent pad over a dial is
        // accepted.
        for (const ZoomSpot& s : spots_)
            for (const Target& t : targets_)
                if (t.kind == TargetKind::Dial && boxes_[t.node] && overlap(s.glyph, *boxes_[t.node]))
                    addSpot(s, "magnifier", "the magnifier of hit" + std::to_string(s.k) + " lies over " + targetName(t));
        // The closing dot keeps the records of level 12 from matching level 1.
        std::string prefix = "clueat." + std::to_string(r_->level) + ".";
        for (const auto& [key, value] : c_.lib->values) {
            if (key.rfind(prefix, 0) != 0) continue;
            std::istringstream paths(value);
            // One record may name several places, separated by blanks, and each is checked by
            // itself. A path that leads nowhere is reported here once, so gatedClue can pass over
            // it in silence.
            for (std::string path; paths >> path;) {
                const Node* n = tree().find(path, true);
                auto box = n ? paintedBox(tree(), painted_, n->id, true) : std::nullopt;
                if (!n) {
                    add(nullptr, "magnifier", key + " places a clue at " + path + ", which is not in the room");
                    continue;
                }
                for (const ZoomSpot& s : spots_)
                    if (box && overlap(s.glyph, *box))
                        addSpot(s, "magnifier", "the magnifier of hit" + std::to_string(s.k) + " lies over the clue " + path);
            }
        }
    }

    // A zoom shows something to touch or read, and its magnifier stands on it.
    void zoomOnto() {
        constexpr double kDetail = 8;  // the least a mark on a clue measures
        const Node* boy = tree().child(0, "boy_mc", 1);
        // The boy's drawing does not count as something to zoom onto, though a target on him still
        // does, as targets are added without this test.
        auto notBoy = [&](int node) { return !boy || !tree().under(node, boy->id); };
        for (const ZoomSpot& s : spots_) {
            std::vector<rt::Rect> onto;
            auto detail = [&](const rt::Rect& b) {
                // Drawings and texts must fit whole into the view, so a wall that runs past it
                // does not justify a zoom; neither do specks under kDetail on either side.
                if (b.w >= kDetail && b.h >= kDetail && inside(b, s.view)) onto.push_back(b);
            };
            // For a target the middle is enough, and its size is left to targetSizes.
            for (const Target& t : targets_)
                if (boxes_[t.node] && contains(s.view, middle(*boxes_[t.node]))) onto.push_back(*boxes_[t.node]);
            for (const Painted& p : painted_)
                if (p.seen && notBoy(p.node)) detail(p.toStage.apply(shapeBox(*p.shape)));
            for (const PaintedText& t : texts_)
                if (notBoy(t.node)) detail(t.toStage.apply(rt::Rect{t.text->x, t.text->y, t.text->w, t.text->h}));
            if (onto.empty()) {
                addSpot(s, "zoom-onto", "the zoom of hit" + std::to_string(s.k) + " (" + corners(s.view) +
                                            ") shows nothing drawn whole: it zooms onto nothing");
                continue;
            }
            // Slack 0 lets any shared area count. The touch box is used here, so a transparent pad
            // reaching the object satisfies the rule.
            if (std::none_of(onto.begin(), onto.end(), [&](const rt::Rect& b) { return overlap(b, s.box, 0); }))
                addSpot(s, "zoom-onto", "the magnifier of hit" + std::to_string(s.k) + " (" + corners(s.box) +
                                            ") stands beside everything its zoom shows: it covers no object");
        }
    }

    // The targets whose touch calls the auto zoom: at rest a zoom spot must take their touch.
    void autoZoomAtRest() {
        // Collects the owners that can call the auto zoom from three sources (rules and
        // containers, switch frames, socket sets), then requires each of their targets to lie
        // under a zoom spot.
        if (!r_->row->hasAutoZoom()) return;
        std::set<int> callers;
        for (const Node& n : tree().nodes) {
            auto id = armedFamily(n);
            const dials::Rule* rule = id ? ruleAt(*id, r_->level) : nullptr;
            if ((rule && rule->also.autoZoom) ||
                (n.container && n.container->endAction == clips::EndAction::ShowHitplaAndAutoZoom))
                callers.insert(n.id);
            if (n.sw)
                for (const clips::SwitchFrame& f : n.sw->frames)
                    if (f.action == clips::RoomAction::StopAtTwoThenAutoZoom) callers.insert(n.id);
        }
        for (const items::SocketSet& s : items::socketSets()) {
            if (!s.autoZoomFirst) continue;
            // Sockets inside a holder are found by the path "holder.socket", the others by their
            // own name.
            std::string holder = *s.holder ? std::string(s.holder) + "." : "";
            for (const char* k : s.sockets)
                if (const Node* n = tree().find(holder + k); n && n->spot) callers.insert(n->id);
        }
        for (const Target& t : targets_) {
            // Callers are recorded by owner, because the target node that takes the touch can be a
            // different node from the clip that acts.
            if (!callers.count(t.owner) || !boxes_[t.node]) continue;
            rt::Point mid = middle(*boxes_[t.node]);
            // Only the target's middle is tested, against the touch boxes and not the views, since
            // it is the spot that has to catch the touch at rest.
            if (std::any_of(spots_.begin(), spots_.end(), [&](const ZoomSpot& s) { return contains(s.box, mid); })) continue;
            add(&tree().at(t.node), "auto-zoom-rest",
                targetName(t) + " calls the auto zoom and can be touched at rest, which strands the player with no back "
                                "button: let a zoom spot take its touch at rest");
        }
    }

    // --- gate records: set gate.N.CLIP "CONDITION [and CONDITION]: how the clue waits for it"

    // The conditions a rule waits for, as a gate record names them.
    std::set<std::string> conditionsOf(const dials::Rule& rule) const {
        // A set, so that the order in which a record names its conditions does not matter and
        // repeats fall together. The words built here must match those of the gate records
        // exactly, as gates() compares them as strings.
        std::set<std::string> out;
        const dials::Condition& c = rule.condition;
        switch (c.kind) {
            case dials::Cond::None: break;
            case dials::Cond::ItemFlag: out.insert("item " + std::to_string(c.item)); break;
            // The rule says only that it waits for a zoom flag; which spot sets it comes from the
            // level's row.
            case dials::Cond::ZoomFlag: out.insert("zoom " + std::to_string(r_->row->flagSpot)); break;
            case dials::Cond::ClipAtLeast:
            case dials::Cond::ClipExactly2:
            case dials::Cond::OtherContainer:
                for (const std::string& clip : c.clips) out.insert("frame " + clip);
                break;
            case dials::Cond::PanelContent: out.insert("panel " + std::to_string(panelNumber(c.panel))); break;
            case dials::Cond::ItemFlagAndClip:
                out.insert("item " + std::to_string(c.item));
                for (const std::string& clip : c.clips) out.insert("frame " + clip);
                break;
        }
        return out;
    }

    static std::string joined(const std::set<std::string>& s) {
        std::string out;
        for (const std::string& w : s) out += (out.empty() ? "" : " and ") + w;
        return out;
    }

    // Checks both ways: each rule with a condition needs a record that names the same conditions
    // and says how, and each record needs such a rule. Only a record that passes goes on to
    // gatedClue.
    void gates() {
        // From the clip name used in the record keys to the node that carries the rule and its
        // conditions; a rule on the room itself goes under "baseImage".
        std::map<std::string, std::pair<const Node*, std::set<std::string>>> combos;
        for (const Node& n : tree().nodes)
            if (auto id = armedFamily(n))
                if (const dials::Rule* rule = ruleAt(*id, r_->level))
                    combos[rule->container == dials::Box::Room ? "baseImage" : dials::boxName(rule->container)] = {&n, conditionsOf(*rule)};
        std::string prefix = "gate." + std::to_string(r_->level) + ".";
        const auto& values = c_.lib->values;
        for (const auto& [clip, entry] : combos) {
            const auto& [n, want] = entry;
            // An unconditional rule needs no record, but it stays in the map and the second loop
            // reports a record written for it.
            if (want.empty()) continue;
            std::string key = prefix + clip;
            auto it = values.find(key);
            if (it == values.end()) {
                add(n, "gate", "the rule of " + levelName() + " at " + clip + " waits for " + joined(want) +
                                   "; no record " + key + " says how its clue waits for it too");
                continue;
            }
            size_t colon = it->second.find(':');
            std::set<std::string> said;
            // Reads word pairs up to the colon: "item 56 and zoom 2: text" gives "item 56" and
            // "zoom 2". The word between pairs is consumed without being checked. Without a colon
            // the whole value is read.
            std::istringstream words(it->second.substr(0, colon));
            std::string kind, arg, sep;
            while (words >> kind >> arg) {
                said.insert(kind + " " + arg);
                if (!(words >> sep)) break;
            }
            if (said != want)
                add(n, "gate", key + " names " + (said.empty() ? std::string("no condition") : joined(said)) + "; the rule waits for " +
                                   joined(want));
            else if (colon == std::string::npos || it->second.find_first_not_of(' ', colon + 1) == std::string::npos)
                add(n, "gate", key + " says no how: \"" + joined(want) + ": where the clue shows once it holds\"");
            else
                gatedClue(n, clip, want);
        }
        // The other direction finds records left behind when a rule moved or lost its condition.
        for (const auto& [key, value] : values) {
            if (key.rfind(prefix, 0) != 0) continue;
            auto it = combos.find(key.substr(prefix.size()));
            if (it == combos.end() || it->second.second.empty())
                add(nullptr, "gate", key + " gates " + key.substr(prefix.size()) + ", which holds no combination with a condition");
        }
    }

    // Where a clueat record places the clue, what the gate says can be measured: a zoom-flag clue
    // lies in the flag spot's zoom and is too small to read at rest; a clue that waits for an
    // item, a frame or a panel is not shown when the level starts.
    void gatedClue(const Node* n, const std::string& clip, const std::set<std::string>& want) {
        constexpr double kLegiblePx = 6;  // text this high on the stage is read without zooming
        auto at = c_.lib->values.find("clueat." + std::to_string(r_->level) + "." + clip);
        // Without a clueat record there is no place to measure, so the gate's wording is all that
        // is checked.
        if (at == c_.lib->values.end()) return;
        std::istringstream paths(at->second);
        for (std::string path; paths >> path;) {
            const Node* clue = tree().find(path, true);
            if (!clue) continue;  // the magnifier rule names it
            auto box = paintedBox(tree(), painted_, clue->id, true);
            double text = 0;
            // The square root of the determinant is the mean scale of the text's matrix, and
            // turning does not change it. Size 10 under a scale of 0.5 both ways gives 5 px, below
            // kLegiblePx. The largest text under the clue decides.
            for (const PaintedText& t : texts_)
                if (tree().under(t.node, clue->id))
                    text = std::max(text, t.text->size * std::sqrt(std::fabs(t.toStage.a * t.toStage.d - t.toStage.b * t.toStage.c)));
            bool shown = box || text > 0;
            for (const std::string& cond : want) {
                if (cond.rfind("zoom ", 0) == 0) {
                    int k = std::atoi(cond.c_str() + 5);
                    // If the level has no such spot in its list, the position test is skipped, but
                    // the legibility test below still runs.
                    auto spot = std::find_if(spots_.begin(), spots_.end(), [&](const ZoomSpot& s) { return s.k == k; });
                    if (box && spot != spots_.end() && !inside(*box, spot->view))
                        add(n, "gate", "the clue " + path + " (" + corners(*box) + ") lies outside the zoom of hit" +
                                           std::to_string(k) + ", which sets the flag its rule waits for");
                    if (text >= kLegiblePx)
                        add(n, "gate", "the clue " + path + " reads at rest (text " + num(text) +
                                           " px high): it must be legible only in the zoom of hit" + std::to_string(k) +
                                           ", which sets the flag its rule waits for");
                } else if (shown) {
                    add(n, "gate", "the clue " + path + " shows when the level starts, before " + cond +
                                       " holds: the right code would be entered and refused");
                }
            }
        }
    }

    // Borrowed, as is the findings list below, so both must outlive this object.
    const Content& c_;
    std::vector<Finding>& out_;
    // Null until room() is first called; tree() and the reporting helpers for a room need it set.
    const Room* r_ = nullptr;
    std::vector<Painted> painted_;
    std::vector<PaintedText> texts_;
    // Takes the room picture's units to scene coordinates at rest; nodeMatrix and the zoom views
    // start from it.
    rt::Matrix base_;
    double restScale_ = 1;
    std::vector<ZoomSpot> spots_;
    // Empty when the layer paints nothing, and views() then has nothing to compare.
    std::optional<rt::Rect> picture_;
    std::vector<Target> targets_;
    // Keyed by node id. Looking up an id with [] adds an empty entry, which reads the same as a
    // target that paints nothing.
    std::map<int, std::optional<rt::Rect>> boxes_;
};

}  // namespace

// Findings come out in room order, with the classes that stand nowhere at the end.
std::vector<Finding> validateViews(const Content& c) {
    std::vector<Finding> out;
    Views v(c, out);
    for (const Room& r : c.rooms) v.room(r);
    v.classesNowhere();
    return out;
}

namespace {

// A baseline line without the line end and trailing blanks an editor may leave.
std::string knownLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

// Leaves out the file and line, so an accepted finding stays accepted when its place in the source
// shifts. Changed figures in the message do make a new key.
std::string knownKey(const Finding& f) {
    Finding bare = f;
    bare.where.clear();
    return formatFinding(bare);
}

// A file that cannot be opened gives an empty set, so every finding then counts as new. Blank
// lines and lines that start with # are skipped, and repeated lines collapse into one.
std::set<std::string> readKnown(const std::string& path) {
    std::set<std::string> out;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        line = knownLine(line);
        if (!line.empty() && line[0] != '#') out.insert(line);
    }
    return out;
}

// Takes the baseline's text and returns it without the entries that are no longer found. Comments,
// blank lines and the order are kept.
std::string pruneKnown(const std::string& text, const std::set<std::string>& found) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::string bare = knownLine(line);
        // The trimmed form is only for matching; the original line is written back with its
        // trailing characters. The last line gains a line end if it had none.
        if (bare.empty() || bare[0] == '#' || found.count(bare)) out += line + "\n";
    }
    return out;
}

// Findings keep their order within each group. One baseline line accepts every finding with the
// same key. With A and B known and A and C found, A is known, C fresh and B stale.
Triage triage(const std::vector<Finding>& findings, const std::set<std::string>& known) {
    Triage t;
    std::set<std::string> seen;
    for (const Finding& f : findings) {
        std::string key = knownKey(f);
        // Noted for accepted and fresh findings alike, so a baseline line for a missing class is
        // not also called stale while the class is still missing.
        seen.insert(key);
        // A class that stands nowhere is never accepted: it is placed, or named where it fits no room.
        (known.count(key) && f.rule != "class-in-room" ? t.known : t.fresh).push_back(f);
    }
    for (const std::string& k : known)
        if (!seen.count(k)) t.stale.push_back(k);
    return t;
}

// Returns 0 only if nothing is fresh and nothing stale, so an outdated baseline fails the run just
// as a new finding does; known findings are printed but do not fail it.
int report(const Triage& t, std::ostream& out) {
    for (const Finding& f : t.known) out << "known: " << formatFinding(f) << "\n";
    for (const Finding& f : t.fresh) out << formatFinding(f) << "\n";
    for (const std::string& s : t.stale) out << "stale: " << s << " (fixed: remove it from the baseline)\n";
    out << t.fresh.size() << " new findings, " << t.known.size() << " known, " << t.stale.size() << " stale\n";
    return t.fresh.empty() && t.stale.empty() ? 0 : 1;
}

}  // namespace rooms
