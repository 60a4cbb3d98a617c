#include "runtime/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace rt {

namespace {

using Contours = std::vector<std::vector<Point>>;
constexpr double kPi = std::numbers::pi;
constexpr double kPadAlpha = 0.02;  // a fill this clear is a touch pad, never painted

double dist(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
double signedArea(const std::vector<Point>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Point &u = p[i], &v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Every piece of a stroke winds the same way, so where pieces overlap the winding only grows
// and the non-zero fill shows their union.
void addPiece(Contours& out, std::vector<Point> piece) {
    if (signedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
    out.push_back(std::move(piece));
}

void disc(Contours& out, Point c, double r) {
    int n = arcSteps(r, 2 * kPi, 8);
    std::vector<Point> p;
    p.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    addPiece(out, std::move(p));
}

// Round join: the wedge between the two segments' outer corners, around the shared vertex.
void join(Contours& out, Point v, Point din, Point dout, double hw) {
    double cross = din.x * dout.y - din.y * dout.x;
    double dot = din.x * dout.x + din.y * dout.y;
    double turn = std::atan2(cross, dot);
    if (std::fabs(turn) * hw < 0.02) return;  // the gap is far below a pixel
    // The outer side is opposite to the turn.
    double side = turn > 0 ? -1 : 1;
    double a0 = std::atan2(din.x * side, -din.y * side);  // angle of the outer normal of din
    double sweep = turn;  // normals turn with the segments
    int n = arcSteps(hw, sweep, 1);
    std::vector<Point> p{v};
    for (int i = 0; i <= n; ++i) {
        double t = a0 + sweep * i / n;
        p.push_back({v.x + hw * std::cos(t), v.y + hw * std::sin(t)});
    }
    addPiece(out, std::move(p));
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool touches(const Rect& r, double W, double H) {
    return r.x <= W && r.y <= H && r.x + r.w >= 0 && r.y + r.h >= 0;
}

Rect inflate(const Rect& r, double by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// One thing drawn, as the frame cache compares it between frames: the same thing drawn the same
// way paints the same pixels, all of them inside `dev`.
struct Op {
    enum Kind { Shape, Glow, Text, Lines } kind;
    const void* clip;
    const void* item;
    Matrix m;
    double alpha, scale;
    uint64_t extra;  // what else decides the pixels: glow, text style, drawn lines
    std::string text;
    Rect dev;
    Rect solid{};  // whole pixels it paints in one opaque colour, whatever lies under them
    bool same(const Op& o) const {
        return kind == o.kind && clip == o.clip && item == o.item && m.a == o.m.a && m.b == o.m.b && m.c == o.m.c &&
               m.d == o.m.d && m.tx == o.m.tx && m.ty == o.m.ty && alpha == o.alpha && scale == o.scale &&
               extra == o.extra && text == o.text;
    }
};

uint64_t mix(uint64_t h, double v) {
    uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

using OpKey = std::pair<const void*, const void*>;
struct OpKeyHash {
    size_t operator()(const OpKey& k) const {
        return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
    }
};
using OpSet = std::unordered_set<OpKey, OpKeyHash>;

// An opaque rectangle, upright on the device, filled in opaque colours (one, or a gradient
// between two) with nothing faded: the pixels wholly inside it come out in its colours alone.
Rect solidInterior(const ShapeDef& s, const Matrix& m, double alpha) {
    bool opaque = s.fill.color.a == 255 && (!s.fill.gradient || s.fill.color2.a == 255);
    if (s.kind != ShapeKind::Rect || !s.fill.on || !opaque || alpha != 1) return {};
    if (m.b != 0 || m.c != 0) return {};
    Rect d = m.apply(Rect{s.x, s.y, s.w, s.h});
    double x0 = std::ceil(d.x), y0 = std::ceil(d.y), x1 = std::floor(d.x + d.w), y1 = std::floor(d.y + d.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const Rect& r, const Rect& in) {
    return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
}

// What a later opaque rectangle paints over entirely: drawing it changes no pixel.
OpSet coveredOps(const std::vector<Op>& ops) {
    OpSet out;
    std::vector<Rect> covers;  // the largest opaque interiors above, a few
    for (size_t i = ops.size(); i-- > 0;) {
        const Op& op = ops[i];
        bool hidden = false;
        for (auto& c : covers)
            if (inside(op.dev, c)) {
                hidden = true;
                break;
            }
        if (hidden) {
            out.insert({op.clip, op.item});
            continue;
        }
        if (op.solid.empty()) continue;
        if (covers.size() < 8) {
            covers.push_back(op.solid);
        } else {
            auto small = std::min_element(covers.begin(), covers.end(),
                                          [](const Rect& a, const Rect& b) { return a.w * a.h < b.w * b.h; });
            if (small->w * small->h < op.solid.w * op.solid.h) *small = op.solid;
        }
    }
    return out;
}

struct Walk {
    Raster& out;
    TextPainter* text;
    RenderStats stats;
    double W, H;
    // Only what touches this device rectangle is drawn (all of the raster by default).
    Rect view{0, 0, W, H};
    // When set, the walk notes what it would draw instead of drawing it.
    std::vector<Op>* record = nullptr;
    // What not to draw, since something opaque covers it.
    const OpSet* covered = nullptr;
    bool hidden(const void* item) const { return covered && covered->count({clipNow, item}); }

    bool seen(const Rect& r) const {
        return r.x <= view.x + view.w && r.y <= view.y + view.h && r.x + r.w >= view.x && r.y + r.h >= view.y;
    }

    // Content strokes are scaled with the area stretch; thinner than a pixel becomes a
    // pixel-wide line that is fainter, which reads the same and does not flicker.
    void stroke(const std::vector<Outline>& lines, const Paint& paint, double width, double scale, double alpha) {
        double w = width * scale;
        if (!(width > 0)) w = 1;  // hairline
        else if (w < 1) alpha *= w, w = 1;
        Contours all;
        for (auto& l : lines) {
            Contours c = strokeContours(l.pts, l.closed, w);
            for (auto& p : c) all.push_back(std::move(p));
        }
        if (!all.empty()) out.fill(all, paint, alpha);
    }

    void shape(const ShapeDef& s, const Matrix& m, double alpha, double scale) {
        // A near-clear fill is a touch pad (items, zoom spots, switches): it takes touches but is
        // not painted, or it would leave a faint box over the art behind it.
        if (s.alpha < kPadAlpha && !s.stroke.on) return;
        alpha *= s.alpha;
        if (!(alpha > 0) || (!s.fill.on && !s.stroke.on)) return;
        Rect b = shapeBounds(s);
        if (b.w < 0) return;
        Rect dev = inflate(m.apply(b), 2);
        if (!touches(dev, W, H) || !seen(dev)) return;
        if (record) {
            record->push_back({Op::Shape, clipNow, &s, m, alpha, scale, 0, {}, dev, solidInterior(s, m, alpha)});
            return;
        }
        if (hidden(&s)) return;
        std::vector<Outline> lines = flatten(s, m);
        if (s.fill.on && s.kind != ShapeKind::Line) {
            Contours fills;
            for (auto& l : lines)
                if (l.pts.size() >= 3) fills.push_back(l.pts);
            Paint p = s.fill;
            p.from = m.apply(p.from), p.to = m.apply(p.to);
            out.fill(fills, p, alpha);
        }
        if (s.stroke.on) {
            Paint p = s.stroke;
            p.from = m.apply(p.from), p.to = m.apply(p.to);
            stroke(lines, p, s.strokeWidth, scale, alpha);
        }
        ++stats.shapes;
    }

    // A soft rounded rectangle of the glow colour behind the clip's bounds. The clip's real
    // silhouette is not traced, and inner and knockout glows are drawn as outer ones.
    void glow(const Glow& g, const Rect& dev, const Matrix& m, double alpha) {
        double q = std::sqrt(std::max(1, g.quality));
        double ex = std::max(1.0, g.blurX / 2 * q * std::hypot(m.a, m.b));
        double ey = std::max(1.0, g.blurY / 2 * q * std::hypot(m.c, m.d));
        double cx = dev.x + dev.w / 2, cy = dev.y + dev.h / 2, hx = dev.w / 2, hy = dev.h / 2;
        int x0 = std::max(0, int(std::floor(dev.x - ex))), y0 = std::max(0, int(std::floor(dev.y - ey)));
        int x1 = std::min(out.width(), int(std::ceil(dev.x + dev.w + ex)));
        int y1 = std::min(out.height(), int(std::ceil(dev.y + dev.h + ey)));
        if (x1 <= x0 || y1 <= y0) return;
        Rect area{double(x0), double(y0), double(x1 - x0), double(y1 - y0)};
        if (!seen(area)) return;
        if (record) {
            uint64_t h = 1469598103934665603ull;
            for (double v : {double(g.color), g.alpha, g.blurX, g.blurY, g.strength, double(g.quality), dev.x, dev.y,
                             dev.w, dev.h})
                h = mix(h, v);
            record->push_back({Op::Glow, clipNow, &g, m, alpha, 0, h, {}, area});
            return;
        }
        if (hidden(&g)) return;
        int mw = x1 - x0, mh = y1 - y0;
        std::vector<uint8_t> mask(size_t(mw) * size_t(mh));
        double strength = std::max(0.0, g.strength);
        for (int y = 0; y < mh; ++y) {
            double uy = (std::fabs(y0 + y + 0.5 - cy) - hy) / ey;
            for (int x = 0; x < mw; ++x) {
                double ux = (std::fabs(x0 + x + 0.5 - cx) - hx) / ex;
                // Distance to the rectangle measured in blur extents: -1 well inside, +1 faded out.
                double d = ux > 0 || uy > 0 ? std::hypot(std::max(ux, 0.0), std::max(uy, 0.0)) : std::max(ux, uy);
                double t = std::clamp((1 - d) / 2, 0.0, 1.0);
                double v = std::min(1.0, t * t * (3 - 2 * t) * strength);
                mask[size_t(y) * size_t(mw) + size_t(x)] = uint8_t(std::lround(v * 255));
            }
        }
        out.blendMask(x0, y0, mw, mh, mask.data(), mw, Color::rgb(g.color), std::clamp(g.alpha, 0.0, 1.0) * alpha);
    }

    void clip(Clip& c, const Matrix& parent, double parentAlpha) {
        if (!c.visible()) return;
        double alpha = parentAlpha * c.alpha();
        if (!(alpha > 0)) return;
        Matrix m = parent * c.matrix();
        double det = m.a * m.d - m.b * m.c;
        if (det == 0 || !std::isfinite(det)) return;
        double scale = std::sqrt(std::fabs(det));

        Rect own = c.bounds();
        bool drawsNothing = own.w == 0 && own.h == 0 && own.x == 0 && own.y == 0;
        Rect dev = m.apply(own);
        if (!drawsNothing) {
            double margin = 2 + 4 * stretch(m);  // strokes of code lines, joins, rounding
            for (auto& g : c.filters())
                margin += std::max(g.blurX, g.blurY) * std::sqrt(std::max(1, g.quality)) * stretch(m);
            if (!touches(inflate(dev, margin), W, H)) return;
        }
        ++stats.clips;
        clipNow = &c;

        if (!drawsNothing)
            for (auto& g : c.filters()) glow(g, dev, m, alpha);

        if (TextField* t = c.asText()) {
            if (!text) return;
            // Text stays inside its box.
            Rect box = inflate(m.apply(Rect{0, 0, t->style.w, t->style.h}), 2);
            if (!seen(box)) return;
            if (record) {
                const TextDef& st = t->style;
                uint64_t h = 1469598103934665603ull;
                for (double v : {st.w, st.h, st.size, double(st.align), double(st.bold),
                                 double(uint32_t(st.color.r) << 24 | st.color.g << 16 | st.color.b << 8 | st.color.a)})
                    h = mix(h, v);
                record->push_back({Op::Text, &c, nullptr, m, alpha, 0, h, t->text(), box});
                return;
            }
            if (hidden(nullptr)) return;
            text->draw(out, *t, m, alpha), ++stats.texts;
            return;
        }

        if (record && !c.lines().empty()) {
            uint64_t h = 1469598103934665603ull;
            for (auto& l : c.lines()) {
                h = mix(mix(h, l.width), double(uint32_t(l.color.r) << 24 | l.color.g << 16 | l.color.b << 8 | l.color.a));
                for (auto& p : l.points) h = mix(mix(h, p.x), p.y);
            }
            double margin = 2 + 4 * stretch(m);
            record->push_back({Op::Lines, &c, nullptr, m, alpha, scale, h, {}, inflate(dev, margin)});
        }
        if (!record && !hidden(nullptr))
        for (auto& l : c.lines()) {
            Outline o{{}, false};
            for (auto& p : l.points) o.pts.push_back(m.apply(p));
            Paint p;
            p.on = true, p.color = l.color;
            stroke({o}, p, l.width, scale, alpha);
        }
        for (auto& item : c.displayList()) {
            if (item.shape) clipNow = &c, shape(*item.shape, m, alpha, scale);
            else if (item.child) clip(*item.child, m, alpha);
        }
    }
    const Clip* clipNow = nullptr;
};

// Where two frames' lists of what is drawn differ: what came, went or changed, and what moved
// over or under the rest (an unchanged thing whose order against the others changed).
Rect damage(const std::vector<Op>& before, const std::vector<Op>& now) {
    Rect d;
    auto add = [&](const Rect& r) { d = d.empty() ? r : d.united(r); };
    auto key = [](const Op& o) { return OpKey{o.clip, o.item}; };
    // Most frames change a few things in place: the common start and end of the two lists pair
    // up by position (a thing has one place in a list, so it cannot also be in the middle).
    size_t nb = before.size(), nn = now.size(), head = 0, tail = 0;
    while (head < nb && head < nn && key(before[head]) == key(now[head])) ++head;
    while (tail < nb - head && tail < nn - head && key(before[nb - 1 - tail]) == key(now[nn - 1 - tail])) ++tail;
    auto pair = [&](const Op& was, const Op& is) {
        if (!is.same(was)) add(was.dev), add(is.dev);
    };
    for (size_t i = 0; i < head; ++i) pair(before[i], now[i]);
    for (size_t i = 0; i < tail; ++i) pair(before[nb - 1 - i], now[nn - 1 - i]);
    // The middle, by key.
    std::unordered_map<OpKey, size_t, OpKeyHash> at;
    at.reserve(nb - head - tail);
    for (size_t i = head; i < nb - tail; ++i) at.emplace(key(before[i]), i);
    std::vector<bool> kept(nb, false);
    size_t highest = 0;
    bool any = false;
    for (size_t j = head; j < nn - tail; ++j) {
        const Op& op = now[j];
        auto it = at.find(key(op));
        if (it == at.end() || kept[it->second]) {
            add(op.dev);
            continue;
        }
        size_t i = it->second;
        kept[i] = true;
        if (!op.same(before[i]) || (any && i < highest)) {
            add(op.dev), add(before[i].dev);
            continue;
        }
        highest = std::max(highest, i), any = true;
    }
    for (size_t i = head; i < nb - tail; ++i)
        if (!kept[i]) add(before[i].dev);
    return d;
}

}  // namespace

std::vector<std::vector<Point>> strokeContours(const std::vector<Point>& line, bool closed, double width) {
    Contours out;
    double hw = width / 2;
    if (!(hw > 0) || !std::isfinite(hw)) return out;
    std::vector<Point> p;
    for (auto& q : line)
        if (finite(q) && (p.empty() || dist(p.back(), q) > 1e-9)) p.push_back(q);
    if (closed && p.size() > 1 && dist(p.front(), p.back()) <= 1e-9) p.pop_back();
    if (p.empty()) return out;
    if (p.size() == 1) {
        disc(out, p[0], hw);
        return out;
    }
    if (p.size() == 2) closed = false;
    size_t n = p.size(), segs = closed ? n : n - 1;
    auto dir = [&](size_t i) {
        Point a = p[i], b = p[(i + 1) % n];
        double len = dist(a, b);
        return Point{(b.x - a.x) / len, (b.y - a.y) / len};
    };
    for (size_t i = 0; i < segs; ++i) {
        Point a = p[i], b = p[(i + 1) % n], d = dir(i);
        Point nrm{-d.y * hw, d.x * hw};
        addPiece(out, {{a.x + nrm.x, a.y + nrm.y}, {b.x + nrm.x, b.y + nrm.y}, {b.x - nrm.x, b.y - nrm.y},
                       {a.x - nrm.x, a.y - nrm.y}});
    }
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        join(out, p[i], dir((i + segs - 1) % segs), dir(i), hw);
    if (!closed) disc(out, p.front(), hw), disc(out, p.back(), hw);
    return out;
}

struct FrameCache::State {
    std::vector<Op> ops, scratch;
    const Raster* raster = nullptr;
    int w = 0, h = 0;
    Matrix m;
    Color background;
    TextPainter* text = nullptr;
    bool valid = false;
};

FrameCache::FrameCache() : s_(std::make_unique<State>()) {}
FrameCache::~FrameCache() = default;

void FrameCache::invalidate() {
    s_->valid = false;
}

RenderStats renderStage(const Clip& stage, Raster& out, const Matrix& stageToDevice, TextPainter* text, Color background,
                        FrameCache& cache) {
    FrameCache::State& st = *cache.s_;
    Clip& root = const_cast<Clip&>(stage);
    Walk rec{out, text, {}, double(out.width()), double(out.height())};
    st.scratch.clear();
    rec.record = &st.scratch;
    rec.clip(root, stageToDevice, 1.0);
    const Matrix& m = stageToDevice;
    bool same = st.valid && st.raster == &out && st.w == out.width() && st.h == out.height() && st.m.a == m.a &&
                st.m.b == m.b && st.m.c == m.c && st.m.d == m.d && st.m.tx == m.tx && st.m.ty == m.ty &&
                st.background == background && st.text == text;
    Rect d = same ? damage(st.ops, st.scratch) : Rect{0, 0, double(out.width()), double(out.height())};
    std::swap(st.ops, st.scratch);
    st.valid = true, st.raster = &out, st.w = out.width(), st.h = out.height(), st.m = m, st.background = background;
    st.text = text;
    int x0 = std::max(0, int(std::floor(d.x))), y0 = std::max(0, int(std::floor(d.y)));
    int x1 = std::min(out.width(), int(std::ceil(d.x + d.w))), y1 = std::min(out.height(), int(std::ceil(d.y + d.h)));
    if (d.empty() || x1 <= x0 || y1 <= y0) {
        cache.changed = {};
        return {};
    }
    cache.changed = {double(x0), double(y0), double(x1 - x0), double(y1 - y0)};
    out.setClip(x0, y0, x1, y1);
    out.clearClip(background);
    OpSet covered = coveredOps(st.ops);
    Walk walk{out, text, {}, double(out.width()), double(out.height())};
    walk.view = cache.changed;
    walk.covered = &covered;
    walk.clip(root, stageToDevice, 1.0);
    out.resetClip();
    return walk.stats;
}

RenderStats renderStage(const Clip& stage, Raster& out, const Matrix& stageToDevice, TextPainter* text,
                        Color background) {
    // The walk only reads the tree; asText() and displayList() hand out non-const pointers.
    Clip& root = const_cast<Clip&>(stage);
    std::vector<Op> ops;
    Walk rec{out, text, {}, double(out.width()), double(out.height())};
    rec.record = &ops;
    rec.clip(root, stageToDevice, 1.0);
    OpSet covered = coveredOps(ops);
    out.clear(background);
    Walk walk{out, text, {}, double(out.width()), double(out.height())};
    walk.covered = &covered;
    walk.clip(root, stageToDevice, 1.0);
    return walk.stats;
}

}  // namespace rt
