/*
 * Implements a tree of display clips with timelines, events, cached bounds, hit tests and line
 * drawing. Each parent keeps its children and their slots in two lists with matching indexes,
 * where a slot tells which timeline element made the child and at what depth it sits. A frame
 * change adds, removes or moves only the children whose elements require it, and attaching or
 * detaching then updates activity counts, bounds and stage state up and down the tree. Handlers
 * may change the tree while these steps run, so state is set before events go out and checked
 * again afterwards. Changes also mark the runtime dirty, if the clip has one.
 */
#include "runtime/clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/geometry.h"
#include "runtime/runtime.h"

namespace rt {

Clip::Clip() = default;
Clip::~Clip() {
    // Children are shared and may outlive this clip, so their back pointers must not dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

// Null unless this clip currently hangs in the runtime's root tree, so a detached clip has no
// root.
Clip* Clip::root() {
    Clip* r = rt_ ? rt_->root() : nullptr;
    return r && r->contains(this) ? r : nullptr;
}

Clip* Clip::child(const std::string& n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

// Follows child names separated by dots, so "a.b" is child b of child a. An empty part looks for a
// child with an empty name, and a missing step gives null.
Clip* Clip::find(const std::string& path) const {
    const Clip* cur = this;
    size_t pos = 0;
    while (cur && pos <= path.size()) {
        size_t dot = path.find('.', pos);
        std::string part = path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        cur = cur->child(part);
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return const_cast<Clip*>(cur);
}

// A clip contains itself, and null is contained by nothing.
bool Clip::contains(const Clip* c) const {
    for (; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

// Goes after children of equal depth, which exist because addChildAt reuses the depth of the child
// it displaces.
size_t Clip::insertIndexForDepth(long depth) const {
    size_t i = 0;
    while (i < slots_.size() && slots_[i].depth <= depth) ++i;
    return i;
}

// The one way into children_. Null, the clip itself and its ancestors are refused without a word,
// since a cycle would make the walks along parent_ endless.
void Clip::attach(ClipPtr c, size_t index, Slot slot) {
    if (!c || c.get() == this || c->contains(this)) return;
    Runtime::Busy busy(rt_);
    if (Clip* old = c->parent_) {
        // Moving between two parents on the stage is not leaving it: timers and tweens stay.
        if (onStage_ && c->onStage_)
            old->detach(c.get());
        else
            old->removeChild(c.get());
        if (c->parent_) return;  // a removal handler put it somewhere else
    }
    if (!c->rt_) c->rt_ = rt_;
    // Clamped again because taking the clip out of this same parent, or a removal handler, may
    // have shortened the list.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), c);
    slots_.insert(slots_.begin() + long(index), slot);
    // With no parent set, this changes only the clip's own count; addActive then adds the whole
    // subtree's count to the new ancestors once. Setting parent_ first could count the clip twice.
    c->updateActive();  // the runtime sets up new clips' fields directly; still without a parent here
    c->parent_ = this;
    addActive(c->activeCount_);
    markDirty();
    // Comes last so that AddedToStage handlers see the clip fully in place.
    if (onStage_ && !c->onStage_) c->setOnStage(true);
}

void Clip::addChild(ClipPtr c) {
    // Element -1 matches no timeline element, so frame changes never remove or reposition this
    // child.
    attach(std::move(c), children_.size(), {-1, nextDynamicDepth_++});
}

void Clip::addChildAt(ClipPtr c, size_t index) {
    index = std::min(index, children_.size());
    long depth = index < slots_.size() ? slots_[index].depth : nextDynamicDepth_++;
    attach(std::move(c), index, {-1, depth});
}

// Unlinks without events and without touching onStage_. The caller must hold a reference to c,
// since the erase may drop the last one the tree had. The clip keeps its own activity count for
// the next attach.
void Clip::detach(Clip* c) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() != c) continue;
        children_.erase(children_.begin() + long(i));
        slots_.erase(slots_.begin() + long(i));
        c->parent_ = nullptr;
        addActive(-c->activeCount_);
        markDirty();
        return;
    }
}

void Clip::removeChild(Clip* c) {
    if (!c || c->parent_ != this) return;
    ClipPtr keep = c->self();  // alive through the removal events
    Runtime::Busy busy(rt_);
    // The link is cut before the stage events, so a RemovedFromStage handler already sees the clip
    // without a parent.
    detach(c);
    if (c->onStage_) c->setOnStage(false);
}

void Clip::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

// Tells the subtree, children before the clip itself. The flag changes first, so a repeated call
// with the same value from a handler returns at once.
void Clip::setOnStage(bool on) {
    if (onStage_ == on) return;
    onStage_ = on;
    // A copy, because handlers may add or remove children during the loop; it also keeps them
    // alive.
    auto kids = children_;
    for (auto& c : kids) {
        if (onStage_ != on) return;  // a handler below took this clip back off (or on)
        if (c->parent_ == this) c->setOnStage(on);  // skip those a handler moved away
    }
    if (onStage_ != on) return;
    if (!on && rt_) rt_->clipLeftStage(*this);
    if (hasEventListener(on ? EventType::AddedToStage : EventType::RemovedFromStage)) {
        Event e{on ? EventType::AddedToStage : EventType::RemovedFromStage};
        e.target = this;
        dispatch(e);
    }
}

// A clip is active while it plays more than one frame or listens for EnterFrame. Only a change of
// that state is counted, so this may be called freely.
void Clip::updateActive() {
    bool now = (playing_ && totalFrames() > 1) || hasEventListener(EventType::EnterFrame);
    if (now != active_) active_ = now, addActive(now ? 1 : -1);
}

// activeCount_ covers the clip and everything below it, so a subtree with 3 active clips adds 3 to
// each ancestor. That tells whether a branch has work without walking it.
void Clip::addActive(int delta) {
    if (delta == 0) return;
    for (Clip* c = this; c; c = c->parent_) c->activeCount_ += delta;
    if (rt_) rt_->activityChanged();
}

void Clip::markDirty() {
    // A clip's bounds hold only while its parent's do (computing one computes the other), so
    // the walk up stops at the first clip that already lost them.
    for (Clip* c = this; c && c->boundsValid_; c = c->parent_) c->boundsValid_ = false;
    if (rt_) rt_->setDirty();
}

// --- timeline

int Clip::totalFrames() const {
    return symbol_ ? std::max(1, symbol_->frames) : 1;
}

std::optional<std::string> Clip::frameLabel() const {
    if (symbol_)
        for (auto& [label, f] : symbol_->labels)
            if (f == frame_) return label;
    return std::nullopt;
}

// Takes the last label at or before the current frame. With labels on frames 1 and 10, frame 7
// gives the first and frame 12 the second, while frameLabel() gives none on either.
std::optional<std::string> Clip::currentLabel() const {
    if (!symbol_) return std::nullopt;
    int best = 0;
    std::optional<std::string> out;
    for (auto& [label, f] : symbol_->labels)
        if (f <= frame_ && f > best) best = f, out = label;
    return out;
}

// Zero means not found, which is unambiguous because changeFrame keeps frames at 1 or above.
int Clip::frameOf(const std::string& label) const {
    if (!symbol_) return 0;
    auto it = symbol_->labels.find(label);
    return it == symbol_->labels.end() ? 0 : it->second;
}

void Clip::gotoAndStop(int f) {
    playing_ = false;
    // Done apart from changeFrame, which returns early when the frame stays the same although
    // playing_ may have changed.
    updateActive();
    changeFrame(f);
}

void Clip::gotoAndPlay(int f) {
    playing_ = true;
    updateActive();
    changeFrame(f);
}

void Clip::gotoAndStop(const std::string& label) {
    int f = frameOf(label);
    if (f == 0) {
        // An unknown label is reported and leaves both the frame and the playing state as they
        // were.
        if (rt_) rt_->missingName("runtime: " + name_ + " has no frame label " + label);
        return;
    }
    gotoAndStop(f);
}

void Clip::gotoAndPlay(const std::string& label) {
    int f = frameOf(label);
    if (f == 0) {
        if (rt_) rt_->missingName("runtime: " + name_ + " has no frame label " + label);
        return;
    }
    gotoAndPlay(f);
}

// An empty function removes the frame's script.
void Clip::addFrameScript(int frame, std::function<void()> script) {
    if (script)
        scripts_[frame] = std::move(script);
    else
        scripts_.erase(frame);
}

void Clip::runFrameScript(int frame) {
    auto it = scripts_.find(frame);
    if (it == scripts_.end()) return;
    auto fn = it->second;  // the script may replace itself
    fn();
}

Placement placementAt(const ChildDef& def, int frame) {
    // Before the first key the element's base placement holds; after the last key, that key's
    // placement stays.
    if (def.keys.empty() || frame < def.keys.front().frame) return def.at;
    for (size_t i = 0; i + 1 < def.keys.size(); ++i) {
        auto& a = def.keys[i];
        auto& b = def.keys[i + 1];
        if (frame >= a.frame && frame <= b.frame) {
            // With keys on frames 1 and 5 and x going from 0 to 100, frame 2 gives t = 0.25 and x
            // = 25. Rotation is blended as a plain number, so 170 to -170 passes through 0.
            double t = double(frame - a.frame) / double(b.frame - a.frame);
            auto lerp = [t](double u, double v) { return u + (v - u) * t; };
            return {lerp(a.at.x, b.at.x),           lerp(a.at.y, b.at.y),           lerp(a.at.scaleX, b.at.scaleX),
                    lerp(a.at.scaleY, b.at.scaleY), lerp(a.at.rotation, b.at.rotation), lerp(a.at.alpha, b.at.alpha)};
        }
    }
    return def.keys.back().at;
}

static void place(Clip& c, const Placement& p) {
    c.setX(p.x), c.setY(p.y), c.setScaleX(p.scaleX), c.setScaleY(p.scaleY), c.setRotation(p.rotation);
    c.setAlpha(p.alpha);
}

void Clip::applyKeys(Clip& c, const ChildDef& def, int frame) {
    // Children without keys are left alone, so a position set by code survives frame changes.
    if (!def.keys.empty()) place(c, placementAt(def, frame));
}

// Moves to a frame held within 1 and totalFrames() and brings the timeline children in line with
// it. Going to the current frame does nothing, so its script is not queued again.
void Clip::changeFrame(int f) {
    f = std::clamp(f, 1, totalFrames());
    if (f == frame_) return;
    Runtime::Busy busy(rt_);  // removal handlers below must not run the new frame's script yet
    int old = frame_;
    frame_ = f;
    markDirty();
    if (rt_) rt_->queueScript(*this, f);
    if (!symbol_) return;
    int total = totalFrames();
    for (size_t i = 0; i < symbol_->elements.size(); ++i) {
        auto& el = symbol_->elements[i];
        // Shapes have no clip of their own; displayList() picks them by frame.
        if (std::holds_alternative<ShapeDef>(el)) continue;
        const FrameSpan& span =
            std::holds_alternative<ChildDef>(el) ? std::get<ChildDef>(el).span : std::get<TextDef>(el).span;
        bool inOld = span.covers(old, total), inNew = span.covers(f, total);
        // An element present in both frames keeps its clip, with all its state, and only its keyed
        // placement is refreshed.
        if (inOld == inNew) {
            if (inNew)
                if (auto* def = std::get_if<ChildDef>(&el); def && !def->keys.empty())
                    for (size_t k = 0; k < slots_.size(); ++k)
                        if (slots_[k].element == int(i)) applyKeys(*children_[k], *def, f);
            continue;
        }
        if (inOld) {
            for (size_t k = 0; k < slots_.size(); ++k)
                if (slots_[k].element == int(i)) {
                    removeChild(children_[k].get());
                    // Handlers run by the removal may have changed slots_, so the scan must not go
                    // on.
                    break;
                }
            continue;
        }
        ClipPtr c;
        if (auto* def = std::get_if<ChildDef>(&el)) {
            c = rt_ ? rt_->createChild(*def, f) : nullptr;
        } else {
            c = rt_ ? rt_->createText(std::get<TextDef>(el)) : nullptr;
        }
        // The element index doubles as depth, so an element that returns lands between its
        // neighbours: number 2 goes after 1 and before 4.
        if (c) attach(c, insertIndexForDepth(long(i)), {int(i), long(i)});
    }
}

// --- display properties

void Clip::setX(double v) {
    // An unchanged value costs nothing: cached bounds survive and no redraw is asked for. The
    // other setters follow the same pattern.
    if (x_ != v) x_ = v, markDirty();
}
void Clip::setY(double v) {
    if (y_ != v) y_ = v, markDirty();
}
void Clip::setScaleX(double v) {
    if (sx_ != v) sx_ = v, markDirty();
}
void Clip::setScaleY(double v) {
    if (sy_ != v) sy_ = v, markDirty();
}
void Clip::setRotation(double v) {
    if (rot_ != v) rot_ = v, markDirty();
}
void Clip::setAlpha(double v) {
    if (alpha_ != v) alpha_ = v, markDirty();
}
void Clip::setVisible(bool v) {
    if (visible_ != v) visible_ = v, markDirty();
}

Matrix Clip::matrix() const {
    return Matrix::fromParts(x_, y_, sx_, sy_, rot_);
}

Matrix Clip::globalMatrix() const {
    Matrix m = matrix();
    // Each parent's matrix goes on the left, so a point passes through the clip's own placement
    // first and the topmost one last.
    for (const Clip* p = parent_; p; p = p->parent_) m = p->matrix() * m;
    return m;
}

// The box in the clip's own coordinates, cached until markDirty(). It asks each child for its box
// too, so valid bounds here mean valid bounds below. Invisible children count as well.
Rect Clip::ownBounds() const {
    if (boundsValid_) return bounds_;
    Rect r;
    bool any = false;
    auto add = [&](Rect b) {
        if (b.w < 0 || b.h < 0) return;
        if (!any) r = b, any = true;
        else {
            double x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
            double x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
            r = {x0, y0, x1 - x0, y1 - y0};
        }
    };
    forEachShape([&](const ShapeDef& s) { add(shapeBounds(s)); });
    if (auto* t = const_cast<Clip*>(this)->asText()) add({0, 0, t->style.w, t->style.h});
    for (auto& l : lines_) {
        double pad = strokePad(l.width);
        // Each point becomes a square widened by the stroke's padding, and their union covers the
        // line.
        for (auto& p : l.points) add({p.x - pad, p.y - pad, 2 * pad, 2 * pad});
    }
    for (auto& c : children_) {
        Rect b = c->ownBounds();
        // An empty, childless clip would otherwise stretch the box to its position.
        if (b.w == 0 && b.h == 0 && b.x == 0 && b.y == 0 && c->children_.empty()) continue;
        add(c->matrix().apply(b));
    }
    bounds_ = r, boundsValid_ = true;
    return r;
}

Rect Clip::bounds(const Clip* space) const {
    Rect own = ownBounds();
    if (!space || space == this) return own;
    // Goes up to the common outer space and back down into the given one; a null space means the
    // clip's own coordinates.
    Matrix m = space->globalMatrix().inverted() * globalMatrix();
    return m.apply(own);
}

// Rotation left out, so that setWidth(width()) changes nothing on a turned clip too.
double Clip::width() const {
    return ownBounds().w * std::abs(sx_);
}
double Clip::height() const {
    return ownBounds().h * std::abs(sy_);
}
void Clip::setWidth(double w) {
    double own = ownBounds().w;
    // Keeps a mirrored clip mirrored: own width 50 and scale -1 set to width 100 gives -2. A clip
    // with no width is left alone, since no scale could give it one.
    if (own > 0) setScaleX(std::signbit(sx_) ? -w / own : w / own);
}
void Clip::setHeight(double h) {
    double own = ownBounds().h;
    if (own > 0) setScaleY(std::signbit(sy_) ? -h / own : h / own);
}

// Compares the upright boxes in outer coordinates, so turned or round clips can meet here without
// their drawings touching.
bool Clip::hitTestObject(const Clip& other) const {
    Rect a = Matrix(globalMatrix()).apply(ownBounds());
    Rect b = Matrix(other.globalMatrix()).apply(other.ownBounds());
    return a.intersects(b);
}

// --- hit testing by shapes

bool Clip::hitsOwn(Point local, double scale) const {
    bool hit = false;
    forEachItemFromTop([&](const ShapeDef* s, Clip*) { return hit = s && shapeHit(*s, local, scale); });
    if (hit) return true;
    for (auto& l : lines_)
        if (nearLine(l.points, false, local, strokePad(l.width, scale))) return true;
    if (auto* t = const_cast<Clip*>(this)->asText(); t && Rect{0, 0, t->style.w, t->style.h}.contains(local)) return true;
    return false;
}

bool Clip::hitsDrawn(Point parentLocal, double scale) const {
    if (!visible_) return false;
    Matrix m = matrix();
    // A clip scaled to zero has no inverse matrix and nothing to hit.
    if (!m.invertible()) return false;
    Point p = m.inverted().apply(parentLocal);
    if (!ownBounds().contains(p)) return false;
    // Collects the stretch of every level on the way down, so the stroke test below knows the
    // scale from this clip's units to the outer ones.
    scale *= stretch(m);
    if (hitsOwn(p, scale)) return true;
    for (auto& k : children_)
        if (k->hitsDrawn(p, scale)) return true;
    return false;
}

// Starts in the parent's coordinates, which is what hitsDrawn() expects. Ancestors' visibility is
// not looked at, only that of this clip and those below.
bool Clip::hitTestPoint(Point stage) const {
    Point parentLocal = parent_ ? parent_->globalToLocal(stage) : stage;
    return hitsDrawn(parentLocal, parent_ ? stretch(parent_->globalMatrix()) : 1);
}

Point Clip::mouse() const {
    return rt_ ? globalToLocal(rt_->pointer()) : Point{};
}

// Merges the current frame's shapes with the children in drawing order, bottom first. With shapes
// at elements 0 and 2 and a child at depth 1, the child comes between them.
std::vector<Clip::Item> Clip::displayList() const {
    std::vector<Item> out;
    size_t k = 0;
    if (symbol_) {
        int total = totalFrames();
        for (size_t i = 0; i < symbol_->elements.size(); ++i) {
            auto* s = std::get_if<ShapeDef>(&symbol_->elements[i]);
            if (!s || !s->span.covers(frame_, total)) continue;
            while (k < children_.size() && slots_[k].depth < long(i)) out.push_back({nullptr, children_[k++].get()});
            out.push_back({s, nullptr});
        }
    }
    while (k < children_.size()) out.push_back({nullptr, children_[k++].get()});
    return out;
}

// --- input

void Clip::addEventListener(EventType type, Handler h, Clip* owner) {
    // The same handler for the same event is kept once, whatever owner comes with the second call.
    for (auto& l : listeners_)
        if (l.type == type && l.handler.same(h)) return;
    // The flag is stored apart from the weak pointer because a listener without an owner and one
    // whose owner died both look expired.
    Listener l{type, std::move(h), {}, owner != nullptr};
    if (owner) {
        l.owner = owner->weak_from_this();
        if (rt_ && owner != this) rt_->trackOwnedListener(*this, type, l.handler, *owner);
    }
    listeners_.push_back(std::move(l));
    // An EnterFrame listener makes even a one-frame clip active; removing the last one takes that
    // back.
    if (type == EventType::EnterFrame) updateActive();
}

void Clip::removeEventListener(EventType type, const Handler& h) {
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].type == type && listeners_[i].handler.same(h)) {
            listeners_.erase(listeners_.begin() + long(i));
            if (type == EventType::EnterFrame) updateActive();
            return;
        }
}

bool Clip::hasEventListener(EventType type) const {
    for (auto& l : listeners_)
        if (l.type == type) return true;
    return false;
}

size_t Clip::listenerCount(EventType type) const {
    size_t n = 0;
    for (auto& l : listeners_) n += l.type == type;
    return n;
}

// False once the owner is gone, although the entry may still be in the list, where
// hasEventListener() and listenerCount() count it.
bool Clip::listening(EventType type, const Handler& h) const {
    for (auto& l : listeners_)
        if (l.type == type && l.handler.same(h)) return !(l.owned && l.owner.expired());
    return false;
}

void Clip::dispatch(Event& e) {
    // Listeners added meanwhile wait for the next event; those removed meanwhile are skipped,
    // since what they would call may be gone. The copies keep a handler that removes itself alive.
    std::vector<Handler> snapshot;
    for (auto& l : listeners_)
        if (l.type == e.type) snapshot.push_back(l.handler);
    if (snapshot.empty()) return;
    // A handler may drop the last reference to this clip, and the loop still needs it. Locking
    // gives null instead of throwing if no shared pointer owns the clip.
    ClipPtr keep = weak_from_this().lock();
    for (auto& h : snapshot) {
        if (!listening(e.type, h)) continue;
        e.currentTarget = this;
        {
            // The inner block ends the busy state before afterHandler() is called, so the two do
            // not overlap at this level.
            Runtime::Busy busy(rt_);
            h.fn(e);
        }
        if (rt_) rt_->afterHandler();
    }
}

// --- filters and drawing

void Clip::setFilters(std::vector<Glow> f) {
    filters_ = std::move(f);
    markDirty();
}

// A new style or a move starts a new line at the pen; a move alone draws nothing.
void Clip::lineStyle(double width, Color color) {
    penWidth_ = width, penColor_ = color, penDown_ = false;
}

void Clip::moveTo(double x, double y) {
    pen_ = {x, y};
    penDown_ = false;
}

// After moveTo(0, 0), the calls lineTo(10, 0) and lineTo(10, 5) make one line of three points. Its
// width and colour are fixed when it starts.
void Clip::lineTo(double x, double y) {
    if (!penDown_) lines_.push_back({{pen_}, penWidth_, penColor_}), penDown_ = true;
    pen_ = {x, y};
    lines_.back().points.push_back(pen_);
    markDirty();
}

void Clip::clearGraphics() {
    lines_.clear();
    // Must go with the clearing of lines_, or the next lineTo() would use back() on an empty list.
    penDown_ = false;
    pen_ = {};
    penWidth_ = 1, penColor_ = {};
    markDirty();
}

void TextField::setText(std::string t) {
    // Setting the same text again asks for no redraw.
    if (t != text_) text_ = std::move(t), markDirty();
}

}  // namespace rt
