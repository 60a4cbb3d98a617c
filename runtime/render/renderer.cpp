#include "runtime/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

namespace {

using Contours = std::vector<std::vector<Point>>;
constexpr double kPi = std::numbers::pi;
// Largest distance, in device pixels, between a curve and the polygon drawn for it.
constexpr double kTolerance = 0.2;
constexpr int kMaxSteps = 8192;
constexpr double kPadAlpha = 0.02;  // a fill this clear is a touch pad, never painted

// An outline before it is filled or stroked: open lines and unclosed subpaths stay open.
struct Outline {
    std::vector<Point> pts;
    bool closed = true;
};

// How far the matrix stretches a vector at most (largest singular value of the linear part);
// unlike maxScale() this also holds for skews made by nested rotations and scales.
double stretch(const Matrix& m) {
    double s = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    double det = m.a * m.d - m.b * m.c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

// Steps for an arc of `angle` radians and device radius r, keeping the chord within tolerance.
int arcSteps(double r, double angle, int least) {
    if (!(r > 0) || !std::isfinite(r)) return least;
    double cosHalf = 1 - kTolerance / r;
    double step = cosHalf <= -1 ? 2 * kPi : 2 * std::acos(cosHalf);
    double n = std::ceil(std::fabs(angle) / step);
    return std::clamp(std::isfinite(n) ? int(n) : least, least, kMaxSteps);
}

// Points of the ellipse arc around centre (cx, cy), local coordinates, mapped to device.
void arc(std::vector<Point>& out, const Matrix& m, double cx, double cy, double rx, double ry, double from,
         double to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        double t = from + (to - from) * i / steps;
        out.push_back(m.apply(Point{cx + rx * std::cos(t), cy + ry * std::sin(t)}));
    }
}

int curveSteps(double bend) {
    double n = std::ceil(std::sqrt(bend / kTolerance));
    return std::clamp(std::isfinite(n) ? int(n) : 1, 1, kMaxSteps);
}

double dist(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Curves are flattened after the transform (affine maps keep Béziers Béziers), so the
// tolerance holds in device pixels whatever the zoom.
void quadTo(std::vector<Point>& out, Point p1, Point p2) {
    Point p0 = out.back();
    double bend = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y) / 4;
    int n = curveSteps(bend);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
}

void cubicTo(std::vector<Point>& out, Point p1, Point p2, Point p3) {
    Point p0 = out.back();
    double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
    int n = curveSteps(0.75 * std::max(d1, d2));
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

std::vector<Outline> pathOutlines(const std::vector<PathCmd>& path, const Matrix& m) {
    std::vector<Outline> out;
    Outline cur;
    Point start, pen;
    auto flush = [&](bool closed) {
        if (cur.pts.size() >= 2) cur.closed = closed, out.push_back(std::move(cur));
        cur = {};
    };
    auto begin = [&] {
        if (cur.pts.empty()) cur.pts.push_back(m.apply(pen)), start = pen;
    };
    for (auto& c : path) {
        switch (c.op) {
            case 'M':
                flush(false);
                pen = start = {c.v[0], c.v[1]};
                cur.pts.push_back(m.apply(pen));
                break;
            case 'L':
                begin();
                pen = {c.v[0], c.v[1]};
                cur.pts.push_back(m.apply(pen));
                break;
            case 'Q':
                begin();
                quadTo(cur.pts, m.apply(Point{c.v[0], c.v[1]}), m.apply(Point{c.v[2], c.v[3]}));
                pen = {c.v[2], c.v[3]};
                break;
            case 'C':
                begin();
                cubicTo(cur.pts, m.apply(Point{c.v[0], c.v[1]}), m.apply(Point{c.v[2], c.v[3]}),
                        m.apply(Point{c.v[4], c.v[5]}));
                pen = {c.v[4], c.v[5]};
                break;
            case 'Z':
                flush(true);
                pen = start;
                break;
            default:
                break;
        }
    }
    flush(false);
    return out;
}

std::vector<Outline> outlines(const ShapeDef& s, const Matrix& m) {
    std::vector<Outline> out;
    switch (s.kind) {
        case ShapeKind::Rect:
            out.push_back({{m.apply(Point{s.x, s.y}), m.apply(Point{s.x + s.w, s.y}),
                            m.apply(Point{s.x + s.w, s.y + s.h}), m.apply(Point{s.x, s.y + s.h})},
                           true});
            break;
        case ShapeKind::RoundRect: {
            double x0 = std::min(s.x, s.x + s.w), x1 = std::max(s.x, s.x + s.w);
            double y0 = std::min(s.y, s.y + s.h), y1 = std::max(s.y, s.y + s.h);
            double r = std::clamp(s.radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
            if (!(r > 0)) {
                ShapeDef plain = s;
                plain.kind = ShapeKind::Rect;
                return outlines(plain, m);
            }
            int n = arcSteps(r * stretch(m), kPi / 2, 1);
            Outline o;
            arc(o.pts, m, x1 - r, y0 + r, r, r, -kPi / 2, 0, n);
            arc(o.pts, m, x1 - r, y1 - r, r, r, 0, kPi / 2, n);
            arc(o.pts, m, x0 + r, y1 - r, r, r, kPi / 2, kPi, n);
            arc(o.pts, m, x0 + r, y0 + r, r, r, kPi, 3 * kPi / 2, n);
            out.push_back(std::move(o));
            break;
        }
        case ShapeKind::Ellipse: {
            double rx = s.w / 2, ry = s.h / 2;
            int n = arcSteps(std::max(std::fabs(rx), std::fabs(ry)) * stretch(m), 2 * kPi, 8);
            Outline o;
            arc(o.pts, m, s.x + rx, s.y + ry, rx, ry, 0, 2 * kPi, n);
            o.pts.pop_back();  // the end repeats the start
            out.push_back(std::move(o));
            break;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Line: {
            Outline o;
            o.closed = s.kind == ShapeKind::Polygon;
            for (auto& p : s.points) o.pts.push_back(m.apply(p));
            out.push_back(std::move(o));
            break;
        }
        case ShapeKind::Path:
            out = pathOutlines(s.path, m);
            break;
    }
    return out;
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

// Local bounds of a shape, stroke included; cheap enough to cull before flattening.
Rect localBounds(const ShapeDef& s) {
    double pad = s.stroke.on ? std::max(s.strokeWidth, 1.0) / 2 : 0;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    switch (s.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundRect:
        case ShapeKind::Ellipse:
            add(s.x, s.y), add(s.x + s.w, s.y + s.h);
            break;
        case ShapeKind::Polygon:
        case ShapeKind::Line:
            for (auto& p : s.points) add(p.x, p.y);
            break;
        case ShapeKind::Path:
            for (auto& c : s.path) {
                int n = c.op == 'M' || c.op == 'L' ? 1 : c.op == 'Q' ? 2 : c.op == 'C' ? 3 : 0;
                for (int k = 0; k < n; ++k) add(c.v[2 * k], c.v[2 * k + 1]);
            }
            break;
    }
    if (x0 > x1) return {0, 0, -1, -1};
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

struct Walk {
    Raster& out;
    TextPainter* text;
    RenderStats stats;
    double W, H;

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
        Rect b = localBounds(s);
        if (b.w < 0 || !touches(inflate(m.apply(b), 2), W, H)) return;
        std::vector<Outline> lines = outlines(s, m);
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

        if (!drawsNothing)
            for (auto& g : c.filters()) glow(g, dev, m, alpha);

        if (TextField* t = c.asText()) {
            if (text) text->draw(out, *t, m, alpha), ++stats.texts;
            return;
        }

        for (auto& l : c.lines()) {
            Outline o{{}, false};
            for (auto& p : l.points) o.pts.push_back(m.apply(p));
            Paint p;
            p.on = true, p.color = l.color;
            stroke({o}, p, l.width, scale, alpha);
        }
        for (auto& item : c.displayList()) {
            if (item.shape) shape(*item.shape, m, alpha, scale);
            else if (item.child) clip(*item.child, m, alpha);
        }
    }
};

}  // namespace

std::vector<std::vector<Point>> shapeContours(const ShapeDef& s, const Matrix& m) {
    Contours out;
    if (s.kind == ShapeKind::Line) return out;
    for (auto& o : outlines(s, m))
        if (o.pts.size() >= 3) out.push_back(std::move(o.pts));
    return out;
}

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

RenderStats renderStage(const Clip& stage, Raster& out, const Matrix& stageToDevice, TextPainter* text,
                        Color background) {
    out.clear(background);
    Walk walk{out, text, {}, double(out.width()), double(out.height())};
    // The walk only reads the tree; asText() and displayList() hand out non-const pointers.
    walk.clip(const_cast<Clip&>(stage), stageToDevice, 1.0);
    return walk.stats;
}

}  // namespace rt
