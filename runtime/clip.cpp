#include "runtime/clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/runtime.h"

namespace rt {

Clip::Clip() = default;
Clip::~Clip() {
    for (auto& c : children_) c->parent_ = nullptr;
}

Clip* Clip::root() {
    Clip* r = rt_ ? rt_->root() : nullptr;
    return r && r->contains(this) ? r : nullptr;
}

Clip* Clip::child(const std::string& n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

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

bool Clip::contains(const Clip* c) const {
    for (; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

size_t Clip::insertIndexForDepth(long depth) const {
    size_t i = 0;
    while (i < slots_.size() && slots_[i].depth <= depth) ++i;
    return i;
}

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
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + long(index), c);
    slots_.insert(slots_.begin() + long(index), slot);
    c->parent_ = this;
    markDirty();
    if (onStage_ && !c->onStage_) c->setOnStage(true);
}

void Clip::addChild(ClipPtr c) {
    attach(std::move(c), children_.size(), {-1, nextDynamicDepth_++});
}

void Clip::addChildAt(ClipPtr c, size_t index) {
    index = std::min(index, children_.size());
    long depth = index < slots_.size() ? slots_[index].depth : nextDynamicDepth_++;
    attach(std::move(c), index, {-1, depth});
}

void Clip::detach(Clip* c) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() != c) continue;
        children_.erase(children_.begin() + long(i));
        slots_.erase(slots_.begin() + long(i));
        c->parent_ = nullptr;
        markDirty();
        return;
    }
}

void Clip::removeChild(Clip* c) {
    if (!c || c->parent_ != this) return;
    ClipPtr keep = c->self();  // alive through the removal events
    Runtime::Busy busy(rt_);
    detach(c);
    if (c->onStage_) c->setOnStage(false);
}

void Clip::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Clip::setOnStage(bool on) {
    if (onStage_ == on) return;
    onStage_ = on;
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

void Clip::markDirty() {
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

std::optional<std::string> Clip::currentLabel() const {
    if (!symbol_) return std::nullopt;
    int best = 0;
    std::optional<std::string> out;
    for (auto& [label, f] : symbol_->labels)
        if (f <= frame_ && f > best) best = f, out = label;
    return out;
}

int Clip::frameOf(const std::string& label) const {
    if (!symbol_) return 0;
    auto it = symbol_->labels.find(label);
    return it == symbol_->labels.end() ? 0 : it->second;
}

void Clip::gotoAndStop(int f) {
    playing_ = false;
    changeFrame(f);
}

void Clip::gotoAndPlay(int f) {
    playing_ = true;
    changeFrame(f);
}

void Clip::gotoAndStop(const std::string& label) {
    int f = frameOf(label);
    if (f == 0) {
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
    if (def.keys.empty() || frame < def.keys.front().frame) return def.at;
    for (size_t i = 0; i + 1 < def.keys.size(); ++i) {
        auto& a = def.keys[i];
        auto& b = def.keys[i + 1];
        if (frame >= a.frame && frame <= b.frame) {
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
    if (!def.keys.empty()) place(c, placementAt(def, frame));
}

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
        if (std::holds_alternative<ShapeDef>(el)) continue;
        const FrameSpan& span =
            std::holds_alternative<ChildDef>(el) ? std::get<ChildDef>(el).span : std::get<TextDef>(el).span;
        bool inOld = span.covers(old, total), inNew = span.covers(f, total);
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
        if (c) attach(c, insertIndexForDepth(long(i)), {int(i), long(i)});
    }
}

// --- display properties

void Clip::setX(double v) {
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
    for (const Clip* p = parent_; p; p = p->parent_) m = p->matrix() * m;
    return m;
}

static Rect shapeBounds(const ShapeDef& s) {
    double pad = s.stroke.on ? s.strokeWidth / 2 : 0;
    Rect r;
    switch (s.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundRect:
        case ShapeKind::Ellipse:
            r = {s.x, s.y, s.w, s.h};
            break;
        case ShapeKind::Polygon:
        case ShapeKind::Line: {
            if (s.points.empty()) return {};
            double x0 = s.points[0].x, x1 = x0, y0 = s.points[0].y, y1 = y0;
            for (auto& p : s.points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            r = {x0, y0, x1 - x0, y1 - y0};
            break;
        }
        case ShapeKind::Path: {
            bool first = true;
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            for (auto& c : s.path) {
                int n = c.op == 'M' || c.op == 'L' ? 1 : c.op == 'Q' ? 2 : c.op == 'C' ? 3 : 0;
                for (int k = 0; k < n; ++k) {
                    double px = c.v[2 * k], py = c.v[2 * k + 1];
                    if (first) x0 = x1 = px, y0 = y1 = py, first = false;
                    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                }
            }
            if (first) return {};
            r = {x0, y0, x1 - x0, y1 - y0};
            break;
        }
    }
    return {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
}

Rect Clip::ownBounds() const {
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
        ShapeDef s;
        s.kind = ShapeKind::Line, s.points = l.points, s.stroke.on = true, s.strokeWidth = l.width;
        add(shapeBounds(s));
    }
    for (auto& c : children_) {
        Rect b = c->ownBounds();
        if (b.w == 0 && b.h == 0 && b.x == 0 && b.y == 0 && c->children_.empty()) continue;
        add(c->matrix().apply(b));
    }
    return r;
}

Rect Clip::bounds(const Clip* space) const {
    Rect own = ownBounds();
    if (!space || space == this) return own;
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
    if (own > 0) setScaleX(std::signbit(sx_) ? -w / own : w / own);
}
void Clip::setHeight(double h) {
    double own = ownBounds().h;
    if (own > 0) setScaleY(std::signbit(sy_) ? -h / own : h / own);
}

bool Clip::hitTestObject(const Clip& other) const {
    Rect a = Matrix(globalMatrix()).apply(ownBounds());
    Rect b = Matrix(other.globalMatrix()).apply(other.ownBounds());
    return a.intersects(b);
}

// --- hit testing by shapes

namespace {

void flattenPath(const std::vector<PathCmd>& path, std::vector<std::vector<Point>>& out) {
    Point cur, start;
    for (auto& c : path) {
        switch (c.op) {
            case 'M':
                out.push_back({});
                cur = start = {c.v[0], c.v[1]};
                out.back().push_back(cur);
                break;
            case 'L':
                if (out.empty()) out.push_back({cur});
                cur = {c.v[0], c.v[1]};
                out.back().push_back(cur);
                break;
            case 'Q':
            case 'C': {
                if (out.empty()) out.push_back({cur});
                Point p0 = cur;
                for (int i = 1; i <= 12; ++i) {
                    double t = i / 12.0, u = 1 - t;
                    Point p;
                    if (c.op == 'Q') {
                        p = {u * u * p0.x + 2 * u * t * c.v[0] + t * t * c.v[2],
                             u * u * p0.y + 2 * u * t * c.v[1] + t * t * c.v[3]};
                    } else {
                        p = {u * u * u * p0.x + 3 * u * u * t * c.v[0] + 3 * u * t * t * c.v[2] + t * t * t * c.v[4],
                             u * u * u * p0.y + 3 * u * u * t * c.v[1] + 3 * u * t * t * c.v[3] + t * t * t * c.v[5]};
                    }
                    out.back().push_back(p);
                }
                cur = out.back().back();
                break;
            }
            case 'Z':
                cur = start;
                break;
        }
    }
}

std::vector<std::vector<Point>> outline(const ShapeDef& s) {
    std::vector<std::vector<Point>> out;
    switch (s.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundRect:
            out.push_back({{s.x, s.y}, {s.x + s.w, s.y}, {s.x + s.w, s.y + s.h}, {s.x, s.y + s.h}});
            break;
        case ShapeKind::Ellipse: {
            std::vector<Point> e;
            for (int i = 0; i < 48; ++i) {
                double a = i * 2 * std::numbers::pi / 48;
                e.push_back({s.x + s.w / 2 + s.w / 2 * std::cos(a), s.y + s.h / 2 + s.h / 2 * std::sin(a)});
            }
            out.push_back(std::move(e));
            break;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Line:
            out.push_back(s.points);
            break;
        case ShapeKind::Path:
            flattenPath(s.path, out);
            break;
    }
    return out;
}

int winding(const std::vector<std::vector<Point>>& contours, Point p) {
    int w = 0;
    for (auto& c : contours) {
        size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
            Point a = c[i], b = c[(i + 1) % n];
            if (a.y <= p.y) {
                if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++w;
            } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                --w;
            }
        }
    }
    return w;
}

double segDist(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool nearLine(const std::vector<Point>& pts, bool closed, Point p, double half) {
    size_t n = pts.size();
    if (n == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y) <= half;
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
        if (segDist(p, pts[i], pts[(i + 1) % n]) <= half) return true;
    return false;
}

}  // namespace

// Signed distance from a rounded rectangle's outline: negative inside.
static double roundRectDistance(const ShapeDef& s, Point p) {
    double x0 = std::min(s.x, s.x + s.w), x1 = std::max(s.x, s.x + s.w);
    double y0 = std::min(s.y, s.y + s.h), y1 = std::max(s.y, s.y + s.h);
    double r = std::clamp(s.radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
    double qx = std::abs(p.x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r);
    double qy = std::abs(p.y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

bool shapeHit(const ShapeDef& s, Point local) {
    // A fully transparent shape still takes touches: invisible hotspots and blockers are drawn so.
    if (s.kind == ShapeKind::RoundRect && s.radius > 0) {
        // The cut corners take no touches.
        double pad = s.stroke.on ? s.strokeWidth / 2 : 0;
        double d = roundRectDistance(s, local);
        if (s.fill.on) return d <= pad;
        return s.stroke.on && std::abs(d) <= pad;
    }
    if (s.kind == ShapeKind::Rect || s.kind == ShapeKind::RoundRect) {
        double pad = s.stroke.on ? s.strokeWidth / 2 : 0;
        Rect r{s.x - pad, s.y - pad, s.w + 2 * pad, s.h + 2 * pad};
        if (!r.contains(local)) return false;
        if (s.fill.on) return true;
        Rect inner{s.x + pad, s.y + pad, s.w - 2 * pad, s.h - 2 * pad};
        return !inner.contains(local);
    }
    auto contours = outline(s);
    bool closed = s.kind != ShapeKind::Line;
    if (s.fill.on && closed && winding(contours, local) != 0) return true;
    if (s.stroke.on || s.kind == ShapeKind::Line) {
        double half = std::max(s.strokeWidth / 2, 0.5);
        for (auto& c : contours)
            if (nearLine(c, closed, local, half)) return true;
    }
    return false;
}

static bool anyShapeHit(const Clip& c, Point parentLocal) {
    if (!c.visible() || !c.matrix().invertible()) return false;
    Point p = c.matrix().inverted().apply(parentLocal);
    bool hit = false;
    c.forEachShape([&](const ShapeDef& s) { hit = hit || shapeHit(s, p); });
    if (hit) return true;
    if (auto* t = const_cast<Clip&>(c).asText(); t && Rect{0, 0, t->style.w, t->style.h}.contains(p)) return true;
    for (auto& l : c.lines())
        if (nearLine(l.points, false, p, std::max(l.width / 2, 0.5))) return true;
    for (auto& k : c.children())
        if (anyShapeHit(*k, p)) return true;
    return false;
}

bool Clip::hitTestPoint(Point stage) const {
    Point parentLocal = parent_ ? parent_->globalToLocal(stage) : stage;
    return anyShapeHit(*this, parentLocal);
}

Point Clip::mouse() const {
    return rt_ ? globalToLocal(rt_->pointer()) : Point{};
}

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
    for (auto& l : listeners_)
        if (l.type == type && l.handler.same(h)) return;
    Listener l{type, std::move(h), {}, owner != nullptr};
    if (owner) {
        l.owner = owner->weak_from_this();
        if (rt_ && owner != this) rt_->trackOwnedListener(*this, type, l.handler, *owner);
    }
    listeners_.push_back(std::move(l));
}

void Clip::removeEventListener(EventType type, const Handler& h) {
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].type == type && listeners_[i].handler.same(h)) {
            listeners_.erase(listeners_.begin() + long(i));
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
    ClipPtr keep = weak_from_this().lock();
    for (auto& h : snapshot) {
        if (!listening(e.type, h)) continue;
        e.currentTarget = this;
        {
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

void Clip::lineTo(double x, double y) {
    if (!penDown_) lines_.push_back({{pen_}, penWidth_, penColor_}), penDown_ = true;
    pen_ = {x, y};
    lines_.back().points.push_back(pen_);
    markDirty();
}

void Clip::clearGraphics() {
    lines_.clear();
    penDown_ = false;
    pen_ = {};
    penWidth_ = 1, penColor_ = {};
    markDirty();
}

void TextField::setText(std::string t) {
    if (t != text_) text_ = std::move(t), markDirty();
}

}  // namespace rt
