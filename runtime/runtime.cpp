/*
 * Builds the display tree from library symbols, runs its clock and feeds it pointer and key input.
 * Each tick moves now_ on, then runs due timers, enter-frame listeners, playing clips and tweens,
 * in that order. Frame scripts are queued with the frame they belong to, and afterHandler drains
 * the queue only while busy_ is 0, so a script does not run in the middle of a build or a
 * callback. Timers, tweens and queued scripts refer to clips by weak pointer, and clipLeftStage
 * drops what belonged to a clip that is gone from the stage.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace rt {

double getProp(const Clip& c, Prop p) {
    switch (p) {
        case Prop::X: return c.x();
        case Prop::Y: return c.y();
        case Prop::ScaleX: return c.scaleX();
        case Prop::ScaleY: return c.scaleY();
        case Prop::Width: return c.width();
        case Prop::Height: return c.height();
        case Prop::Alpha: return c.alpha();
        case Prop::Rotation: return c.rotation();
    }
    // Reached only with a value outside the enum; setProp ignores such a value.
    return 0;
}

void setProp(Clip& c, Prop p, double v) {
    switch (p) {
        case Prop::X: c.setX(v); break;
        case Prop::Y: c.setY(v); break;
        case Prop::ScaleX: c.setScaleX(v); break;
        case Prop::ScaleY: c.setScaleY(v); break;
        case Prop::Width: c.setWidth(v); break;
        case Prop::Height: c.setHeight(v); break;
        case Prop::Alpha: c.setAlpha(v); break;
        case Prop::Rotation: c.setRotation(v); break;
    }
}

// Width drives the x scale and height the y scale, so they compete for the same property.
static int propGroup(Prop p) {
    switch (p) {
        case Prop::Width: return int(Prop::ScaleX);
        case Prop::Height: return int(Prop::ScaleY);
        default: return int(p);
    }
}

// The stage is bound without a symbol and has no parent, so its onStage_ flag is set by hand. The
// raw pointers in byClass_ stay valid because library_ shares ownership of the library.
Runtime::Runtime(std::shared_ptr<const Library> library, const ClassRegistry& registry, Services services)
    : library_(std::move(library)), registry_(registry), services_(services) {
    stage_ = std::make_shared<Clip>();
    stage_->bind(this, nullptr);
    stage_->setName("stage");
    stage_->onStage_ = true;
    for (auto& [name, sym] : library_->symbols)
        if (!sym->className.empty()) byClass_.emplace(sym->className, sym.get());
}

Runtime::~Runtime() {
    // Clips outlive nothing of ours: cut them loose so late destructors do not call back.
    timers_.clear();
    tweens_.clear();
    scriptQueue_.clear();
}

void Runtime::trace(const std::string& line) {
    if (services_.trace) services_.trace->line(line);
}

// Kept in missingNames_ as well as traced, so the name is recorded even when there is no trace
// service.
void Runtime::missingName(const std::string& line) {
    trace(line);
    missingNames_.push_back(line);
}

// Does not return null: a symbol whose class is not registered is reported and becomes a plain
// Clip. Children are built through createChild and create, which come back here, so a whole
// subtree is complete before its root is returned.
ClipPtr Runtime::build(const Symbol& sym) {
    ClipPtr c;
    if (!sym.className.empty()) {
        c = registry_.make(sym.className);
        if (!c) missingName("runtime: no behaviour class " + sym.className + " for symbol " + sym.name);
    }
    if (!c) c = std::make_shared<Clip>();
    c->bind(this, &sym);
    // Holds scripts back while the subtree is half built. Nothing is drained here, so the scripts
    // queued by a build wait for the next drain, such as the one in start.
    Busy busy(this);
    c->frame_ = 1;
    queueScript(*c, 1);  // the parent's script goes before its children's
    // A symbol that gives 0 frames counts as having one.
    int total = std::max(1, sym.frames);
    for (size_t i = 0; i < sym.elements.size(); ++i) {
        auto& el = sym.elements[i];
        ClipPtr k;
        if (auto* def = std::get_if<ChildDef>(&el)) {
            if (def->span.covers(1, total)) k = createChild(*def, 1);
        } else if (auto* t = std::get_if<TextDef>(&el)) {
            if (t->span.covers(1, total)) k = createText(*t);
        }
        // Both numbers in the key are the index of the element, not the child's position. If
        // element 0 is absent on frame 1, element 1 is attached at position 0 with the key {1, 1}.
        if (k) c->attach(k, c->children_.size(), {int(i), long(i)});
    }
    // Comes last so that the behaviour class finds its first-frame children already attached.
    c->construct();
    return c;
}

ClipPtr Runtime::create(const std::string& symbol) {
    const Symbol* sym = library_->find(symbol);
    if (!sym) {
        missingName("runtime: no symbol " + symbol);
        return nullptr;
    }
    return build(*sym);
}

ClipPtr Runtime::createByClass(const std::string& className) {
    auto it = byClass_.find(className);
    if (it == byClass_.end()) {
        missingName("runtime: no symbol has the class " + className);
        return nullptr;
    }
    return build(*it->second);
}

// Returns null when the symbol is unknown, and build then leaves that child out. The placement is
// written straight to the fields rather than through the setters that setProp uses.
ClipPtr Runtime::createChild(const ChildDef& def, int frame) {
    ClipPtr c = create(def.symbol);
    if (!c) return nullptr;
    c->setName(def.name);
    Placement p = placementAt(def, frame);
    c->x_ = p.x, c->y_ = p.y, c->sx_ = p.scaleX, c->sy_ = p.scaleY, c->rot_ = p.rotation, c->alpha_ = p.alpha;
    c->visible_ = def.visible;
    // A start frame takes precedence and def.stopped is then not looked at. If the clip ends up on
    // frame 3, the script that build queued for frame 1 is skipped by drainScripts, because the
    // frames no longer match.
    if (def.startFrame) {
        c->gotoAndStop(*def.startFrame);
    } else if (def.stopped) {
        c->playing_ = false;
    }
    return c;
}

ClipPtr Runtime::createText(const TextDef& def) {
    auto t = std::make_shared<TextField>();
    t->bind(this, nullptr);
    t->setName(def.name);
    t->style = def;
    t->x_ = def.x, t->y_ = def.y;
    t->setText(def.text);
    // Makes pick pass over the field itself until other code enables it.
    t->mouseEnabled = false;
    t->playing_ = false;
    return t;
}

Clip* Runtime::start() {
    ClipPtr r = create(settings().root);
    if (!r) return nullptr;
    root_ = r.get();
    stage_->addChild(r);
    // Drained after the root is added, so the scripts queued while it was built run with it on the
    // stage.
    drainScripts();
    return root_;
}

// --- clock

void Runtime::tick() {
    // Time moves first, so all four steps see the same now_. runEnterFrame must come before
    // advancePlaying because it fills playingClips_. A tween started by a timer in this tick is
    // stepped at time 0 and shows movement from the next tick on.
    now_ += frameMs();
    ++ticks_;
    runTimers();
    runEnterFrame();
    advancePlaying();
    stepTweens();
}

// Runs whole ticks until the time is covered, so it can overshoot: with 40 ms frames, advance(100)
// ticks three times and ends 120 ms later. The small margin prevents an extra tick when the summed
// frame lengths land a hair below the end.
void Runtime::advance(double ms) {
    double end = now_ + ms - 1e-9;
    while (now_ < end) tick();
}

// --- timers

TimerId Runtime::after(double ms, std::function<void()> fn, Clip* owner) {
    // A negative delay counts as 0. Whether there was an owner is stored apart from the weak
    // pointer, since an expired pointer and one that was never set look the same to runTimers.
    Timer t{nextTimer_++, now_ + std::max(0.0, ms), seq_++, std::move(fn), {}, owner != nullptr};
    if (owner) t.owner = owner->weak_from_this();
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

TimerId Runtime::afterUnowned(double ms, std::function<void()> fn) {
    return after(ms, std::move(fn), nullptr);
}

void Runtime::cancel(TimerId id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

// False for a timer whose own callback is running, as runTimers removes it before the call.
bool Runtime::pending(TimerId id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void Runtime::runTimers() {
    uint64_t limit = seq_;  // timers made while this step runs wait for the next tick
    // Sorted by due time, then by creation order for equal times. Ids are kept instead of
    // iterators because a callback may add or cancel timers.
    std::vector<std::pair<std::pair<double, uint64_t>, TimerId>> due;
    for (auto& t : timers_)
        if (t.due <= now_ + 1e-9 && t.seq < limit) due.push_back({{t.due, t.seq}, t.id});
    std::sort(due.begin(), due.end());
    for (auto& [key, id] : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [id = id](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) continue;  // cancelled by an earlier one
        // Taken out before the call, since the callback may change timers_ and invalidate the
        // iterator.
        Timer t = std::move(*it);
        timers_.erase(it);
        if (t.owned && t.owner.expired()) continue;
        {
            Busy busy(this);
            t.fn();
        }
        // Outside the Busy scope, so scripts queued by this callback can run before the next timer
        // does.
        afterHandler();
    }
}

// --- tweens

int64_t Runtime::tween(Clip& clip, double seconds, std::vector<TweenTarget> targets, std::function<void()> onComplete,
                       Clip* owner) {
    // The new tween takes over the properties it shares with running ones on the same clip: a
    // Width tween retires a ScaleX one. The older tween keeps its other properties and still calls
    // its onComplete at its normal end.
    for (auto& tw : tweens_) {
        if (tw.clip.lock().get() != &clip) continue;
        for (auto& p : tw.props)
            for (auto& t : targets)
                if (propGroup(p.prop) == propGroup(t.prop)) p.active = false;
    }
    Tween tw{nextTween_++, clip.weak_from_this(), owner ? owner->weak_from_this() : ClipWeak{}, now_,
             std::max(0.0, seconds * 1000.0), {}, std::move(onComplete)};
    // Starting values are read now, so a takeover continues from where the clip is: if x has
    // reached 30 on its way to 100, a new tween to 0 starts at 30.
    for (auto& t : targets) tw.props.push_back({t.prop, getProp(clip, t.prop), t.value, true});
    tweens_.push_back(std::move(tw));
    return tweens_.back().id;
}

// Also true for a tween whose properties have all been taken over, until its time runs out.
bool Runtime::tweening(const Clip& clip) const {
    for (auto& tw : tweens_)
        if (tw.clip.lock().get() == &clip) return true;
    return false;
}

// A quarter of the way gives about 0.146 and halfway gives 0.5, so from 100 to 200 the value after
// a quarter of the time is about 114.6.
static double ease(double t) {
    // Smooth in and out; lands exactly on 0 and 1.
    return t <= 0 ? 0 : t >= 1 ? 1 : 0.5 - 0.5 * std::cos(t * 3.14159265358979323846);
}

void Runtime::stepTweens() {
    // Completion callbacks can add or remove tweens, so each one is looked up again by id. Tweens
    // started during this loop wait for the next tick.
    std::vector<int64_t> ids;
    for (auto& tw : tweens_) ids.push_back(tw.id);
    for (int64_t id : ids) {
        auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
        if (it == tweens_.end()) continue;
        ClipPtr c = it->clip.lock();
        if (!c) {
            tweens_.erase(it);
            continue;
        }
        // A zero duration goes straight to the end and avoids dividing by zero.
        double t = it->duration <= 0 ? 1 : (now_ - it->start) / it->duration;
        bool end = t >= 1 - 1e-9;  // the clock's sum of frame lengths may fall a hair short
        double e = ease(std::min(t, 1.0));
        for (auto& p : it->props)
            if (p.active) setProp(*c, p.prop, end ? p.to : p.from + (p.to - p.from) * e);
        if (end) {
            // The tween is removed before its callback runs, so the callback can start another on
            // the same clip. The clip is held by c meanwhile.
            auto done = std::move(it->done);
            tweens_.erase(it);
            if (done) {
                {
                    Busy busy(this);
                    done();
                }
                afterHandler();
            }
        }
    }
}

// --- per frame

void Runtime::onEnterFrame(Handler h, Clip* owner) {
    // Registered on the stage, which collect visits first, so these handlers run before the
    // enter-frame listeners of other clips.
    stage_->addEventListener(EventType::EnterFrame, std::move(h), owner);
}

void Runtime::removeEnterFrame(const Handler& h) {
    stage_->removeEventListener(EventType::EnterFrame, h);
}

// One walk of the tree, in its order (a parent before its children), into the subtrees where
// something plays or listens.
static void collect(Clip& c, std::vector<ClipPtr>* listeners, std::vector<ClipPtr>& playing) {
    if (listeners && c.hasEventListener(EventType::EnterFrame)) listeners->push_back(c.self());
    if (c.isPlaying() && c.totalFrames() > 1) playing.push_back(c.self());
    for (auto& k : c.children())
        if (k->activeBelow()) collect(*k, listeners, playing);
}

void Runtime::runEnterFrame() {
    frameListeners_.clear();
    playingClips_.clear();
    collect(*stage_, &frameListeners_, playingClips_);
    uint64_t before = activity_;
    for (auto& c : frameListeners_) {
        // An earlier listener may have taken this clip off the stage.
        if (!c->onStage()) continue;
        Event e{EventType::EnterFrame};
        e.target = c.get();
        c->dispatch(e);
    }
    // The listeners changed what plays (or the tree): the clips to advance are looked up again.
    if (activity_ != before) {
        playingClips_.clear();
        collect(*stage_, nullptr, playingClips_);
    }
    frameListeners_.clear();
}

void Runtime::advancePlaying() {
    std::vector<ClipPtr> playing;
    playing.swap(playingClips_);
    {
        Busy busy(this);  // every clip moves on before any script runs
        for (auto& c : playing) {
            // Checked again because a parent's frame change may have removed or stopped a clip
            // later in the list.
            if (!c->onStage() || !c->isPlaying()) continue;
            // The last frame wraps to the first: of 10 frames, 9 goes to 10 and 10 goes to 1.
            int next = c->currentFrame() >= c->totalFrames() ? 1 : c->currentFrame() + 1;
            c->changeFrame(next);
        }
    }
    afterHandler();
}

// --- scripts

void Runtime::queueScript(Clip& clip, int frame) {
    scriptQueue_.push_back({clip.weak_from_this(), frame});
}

void Runtime::drainScripts() {
    // A script that triggers another drain returns here at once, and the outer loop picks up
    // whatever it queued. Scripts therefore run one after another, in queue order, and do not
    // nest.
    if (draining_) return;
    draining_ = true;
    while (!scriptQueue_.empty()) {
        Queued q = scriptQueue_.front();
        scriptQueue_.pop_front();
        ClipPtr c = q.clip.lock();
        // Skips a clip that is gone or has moved to another frame since its script was queued.
        if (!c || c->currentFrame() != q.frame || !c->hasFrameScript(q.frame)) continue;
        c->runFrameScript(q.frame);
    }
    draining_ = false;
}

void Runtime::afterHandler() {
    if (busy_ == 0) drainScripts();
}

// --- leaving the stage

void Runtime::clipLeftStage(Clip& c) {
    // Only entries whose owner is this live clip match. Timers with an expired owner are left for
    // runTimers to discard.
    std::erase_if(timers_, [&](const Timer& t) { return t.owned && t.owner.lock().get() == &c; });
    // Tweens go whether the clip is the one moved or the owner, and their completion callbacks are
    // not called.
    std::erase_if(tweens_, [&](const Tween& t) {
        Clip* tc = t.clip.lock().get();
        Clip* oc = t.owner.lock().get();
        return tc == &c || oc == &c;
    });
    std::erase_if(scriptQueue_, [&](const Queued& q) { return q.clip.lock().get() == &c; });
    // Matching listeners are copied out first and detached after the walk, so no target is called
    // while the list is being edited. Entries whose owner or target has expired are pruned in the
    // same pass.
    std::vector<OwnedListener> gone;
    std::erase_if(ownedListeners_, [&](const OwnedListener& o) {
        Clip* owner = o.owner.lock().get();
        if (owner == &c) gone.push_back(o);
        return !owner || owner == &c || o.target.expired();
    });
    for (auto& o : gone)
        if (auto t = o.target.lock()) t->removeEventListener(o.type, o.handler);
    if (dragged_.lock().get() == &c) dragged_.reset();
    if (downTarget_.lock().get() == &c) downTarget_.reset();
}

void Runtime::trackOwnedListener(Clip& target, EventType type, const Handler& h, Clip& owner) {
    ownedListeners_.push_back({target.weak_from_this(), type, h, owner.weak_from_this()});
}

// --- input

// Topmost clip taking input at the point. The scale is how much the parent is magnified on the
// stage, so that curves are flattened as finely as they show.
static Clip* pick(Clip& c, Point parentLocal, double scale) {
    if (!c.visible()) return nullptr;
    Matrix m = c.matrix();
    if (!m.invertible()) return nullptr;  // a clip scaled to 0 is nowhere
    // Takes the point from the parent's coordinates to the clip's own: with the clip at x 100 and
    // scale 2, a parent x of 120 becomes 10.
    Point p = m.inverted().apply(parentLocal);
    // Everything below lies inside the clip's bounds: a point outside them needs no shape test.
    if (!c.bounds().contains(p)) return nullptr;
    scale *= stretch(m);
    Clip* found = nullptr;
    // With mouseChildren off, a hit on something a child draws counts as a hit on this clip. With
    // mouseEnabled off, children can still be found.
    c.forEachItemFromTop([&](const ShapeDef* s, Clip* k) {
        if (s) {
            if (c.mouseEnabled && shapeHit(*s, p, scale)) found = &c;
        } else if (c.mouseChildren) {
            found = pick(*k, p, scale);
        } else if (c.mouseEnabled && k->hitsDrawn(p, scale)) {
            found = &c;
        }
        return found != nullptr;
    });
    if (found) return found;
    if (c.mouseEnabled)
        for (auto& l : c.lines())
            if (nearLine(l.points, false, p, strokePad(l.width, scale))) return &c;
    // A text field is hit anywhere in its box, not just on its letters.
    if (auto* t = c.asText(); t && c.mouseEnabled && Rect{0, 0, t->style.w, t->style.h}.contains(p)) return &c;
    return nullptr;
}

Clip* Runtime::hitTarget(Point p) {
    Clip* r = pick(*stage_, p, 1);
    // A hit on the bare stage is reported as null, and dispatchBubbling turns null back into the
    // stage.
    return r == stage_.get() ? nullptr : r;
}

bool Runtime::handCursorAt(Point p) {
    for (Clip* c = hitTarget(p); c; c = c->parent())
        if (c->handCursor) return true;
    return false;
}

// The route from target to stage is fixed with strong references before any handler runs, so
// removing or moving a clip neither frees it nor changes who hears the event. e.target stays the
// first clip throughout.
void Runtime::dispatchBubbling(Event& e, Clip* target) {
    std::vector<ClipPtr> path;
    for (Clip* c = target ? target : stage_.get(); c; c = c->parent()) path.push_back(c->self());
    e.target = path.front().get();
    for (auto& c : path) {
        c->dispatch(e);
        if (e.stopped) break;
    }
    afterHandler();
}

void Runtime::pointerDown(Point p) {
    pointer_ = p;
    Clip* t = hitTarget(p);
    downTarget_ = t ? t->weak_from_this() : ClipWeak{};
    Event e{EventType::PointerDown};
    e.stage = p;
    dispatchBubbling(e, t);
}

void Runtime::pointerUp(Point p) {
    pointer_ = p;
    Clip* t = hitTarget(p);
    ClipPtr down = downTarget_.lock();
    downTarget_.reset();
    // Keeps t alive through the PointerUp handlers, since it is used again below.
    ClipPtr keep = t ? t->self() : nullptr;
    Event e{EventType::PointerUp};
    e.stage = p;
    dispatchBubbling(e, t);
    // A click needs press and release on the same clip, and that clip must still be on the stage
    // after the PointerUp handlers.
    if (t && down.get() == t && t->onStage()) {
        Event c{EventType::Click};
        c.stage = p;
        dispatchBubbling(c, t);
    }
}

void Runtime::pointerMove(Point p) {
    pointer_ = p;
    // The dragged clip moves before the hit test below, so the event goes to what lies under the
    // pointer afterwards.
    if (ClipPtr d = dragged_.lock()) {
        Point local = d->parent() ? d->parent()->globalToLocal(p) : p;
        d->setPosition(local.x - dragOffset_.x, local.y - dragOffset_.y);
    }
    Event e{EventType::PointerMove};
    e.stage = p;
    dispatchBubbling(e, hitTarget(p));
}

// Goes to the stage's listeners alone, with no bubbling path.
void Runtime::dispatchStage(Event& e) {
    e.target = stage_.get();
    stage_->dispatch(e);
    afterHandler();
}

// Returns true when a listener prevented the default action.
bool Runtime::key(Key k) {
    Event e{EventType::KeyDown};
    e.key = k;
    dispatchStage(e);
    return e.defaultPrevented;
}

void Runtime::activate() {
    Event e{EventType::Activate};
    dispatchStage(e);
}

void Runtime::deactivate() {
    Event e{EventType::Deactivate};
    dispatchStage(e);
}

// The offset is kept in the parent's coordinates: grabbed at 130 with the clip at 100 it is 30,
// and a move to 150 puts the clip at 120. With lockCenter it is 0, so the clip's origin jumps to
// the pointer on the next move.
void Runtime::startDrag(Clip& c, bool lockCenter) {
    dragged_ = c.weak_from_this();
    if (lockCenter) {
        dragOffset_ = {0, 0};
    } else {
        Point local = c.parent() ? c.parent()->globalToLocal(pointer_) : pointer_;
        dragOffset_ = {local.x - c.x(), local.y - c.y()};
    }
}

void Runtime::stopDrag() {
    dragged_.reset();
}

}  // namespace rt
