/*
 * Turns shapes into polylines and answers bounds and hit questions about them. Drawing and hit
 * testing share outlinesOf, which picks the number of segments from the size after the transform,
 * so a zoomed curve gets more points. Bounds and hit-test outlines are computed on first request
 * and kept in the shape's geometry cache, with nothing here to refresh them, so a shape must not
 * change once it has been asked. A hit test goes from cheap to costly: bounds first, then the
 * fill, then the distance to the stroke.
 */
#include "runtime/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

struct ShapeGeometry {
    // Needed as a separate flag because a shape without points also has a valid cached answer, a
    // rectangle of size -1.
    bool hasBounds = false;
    Rect bounds;
    // Outlines in the shape's own coordinates, flattened for a scale (a power of two).
    std::vector<std::pair<double, std::vector<Outline>>> flat;
};

ShapeGeometry& GeometryCache::of(const ShapeDef&) const {
    if (!geom_) geom_ = std::make_shared<ShapeGeometry>();
    return *geom_;
}

namespace {

constexpr double kPi = std::numbers::pi;
// Bounds the memory one curve or arc can take; once this cap is reached, the flattening tolerance
// is no longer guaranteed.
constexpr int kMaxSteps = 8192;

// Points of the ellipse arc around centre (cx, cy), local coordinates, mapped to device.
void arc(std::vector<Point>& out, const Matrix& m, double cx, double cy, double rx, double ry, double from,
         double to, int steps) {
    // Both ends are included, so n steps add n + 1 points.
    for (int i = 0; i <= steps; ++i) {
        double t = from + (to - from) * i / steps;
        out.push_back(m.apply(Point{cx + rx * std::cos(t), cy + ry * std::sin(t)}));
    }
}

// `bend` bounds how far the curve strays from a single chord. Cutting it into n equal parts
// divides that by n squared, hence the root: a bend of 100 tolerances takes 10 steps. A straight
// curve gives 0, which the clamp raises to 1.
int curveSteps(double bend) {
    double n = std::ceil(std::sqrt(bend / kFlatTolerance));
    return std::clamp(std::isfinite(n) ? int(n) : 1, 1, kMaxSteps);
}


// Curves are flattened after the transform (affine maps keep Béziers Béziers), so the
// tolerance holds in device pixels whatever the zoom.
void quadTo(std::vector<Point>& out, Point p1, Point p2) {
    // The curve starts at the last point already in `out`, which must therefore not be empty. It
    // is copied because push_back may move the storage.
    Point p0 = out.back();
    // A quadratic is farthest from its chord at t = 1/2, by a quarter of this length. For (0,0),
    // (50,100), (100,0) that is 200 / 4 = 50, the height of the curve's peak.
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
    // The second derivative is at most 6 times the larger of d1 and d2, and the chord error at
    // most an eighth of that, which gives 0.75.
    int n = curveSteps(0.75 * std::max(d1, d2));
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

// Splits a path into outlines at each 'M' and 'Z'. `pen` and `start` stay in symbol coordinates
// while `cur` holds mapped points, so the matrix is applied once to each point.
std::vector<Outline> pathOutlines(const std::vector<PathCmd>& path, const Matrix& m) {
    std::vector<Outline> out;
    Outline cur;
    Point start, pen;
    auto flush = [&](bool closed) {
        if (cur.pts.size() >= 2) cur.closed = closed, out.push_back(std::move(cur));
        // Clears the moved-from outline, and also drops a lone point, such as an 'M' directly
        // followed by another 'M'.
        cur = {};
    };
    auto begin = [&] {
        // Starts an outline when a drawing command comes without an 'M' before it. After "M 0 0 L
        // 10 0 Z", an "L 5 5" draws from (0, 0), since 'Z' put the pen back at the start.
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

std::vector<Outline> outlinesOf(const ShapeDef& s, const Matrix& m) {
    std::vector<Outline> out;
    switch (s.kind) {
        case ShapeKind::Rect:
            out.push_back({{m.apply(Point{s.x, s.y}), m.apply(Point{s.x + s.w, s.y}),
                            m.apply(Point{s.x + s.w, s.y + s.h}), m.apply(Point{s.x, s.y + s.h})},
                           true});
            break;
        case ShapeKind::RoundRect: {
            // A negative width or height is turned round here, so that the corner centres below
            // fall inside the rectangle.
            double x0 = std::min(s.x, s.x + s.w), x1 = std::max(s.x, s.x + s.w);
            double y0 = std::min(s.y, s.y + s.h), y1 = std::max(s.y, s.y + s.h);
            // The radius is limited to half the shorter side: a 100 by 20 rectangle with radius 30
            // gets 10.
            double r = std::clamp(s.radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
            if (!(r > 0)) {
                // Without a radius the arcs would only pile up equal points at each corner. The
                // copy has kind Rect, so this call goes no deeper.
                ShapeDef plain = s;
                plain.kind = ShapeKind::Rect;
                return outlinesOf(plain, m);
            }
            int n = arcSteps(r * stretch(m), kPi / 2, 1);
            Outline o;
            // The quarter arcs run top right, bottom right, bottom left, top left. The straight
            // sides need no points of their own: they join the end of one arc to the start of the
            // next.
            arc(o.pts, m, x1 - r, y0 + r, r, r, -kPi / 2, 0, n);
            arc(o.pts, m, x1 - r, y1 - r, r, r, 0, kPi / 2, n);
            arc(o.pts, m, x0 + r, y1 - r, r, r, kPi / 2, kPi, n);
            arc(o.pts, m, x0 + r, y0 + r, r, r, kPi, 3 * kPi / 2, n);
            out.push_back(std::move(o));
            break;
        }
        case ShapeKind::Ellipse: {
            double rx = s.w / 2, ry = s.h / 2;
            // The larger radius sets the step count for the whole ellipse, and at least 8 segments
            // keep a tiny one round.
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

}  // namespace

// The longest a unit vector can become in any direction, which is the larger singular value of the
// matrix. For scales 3 and 2, s = 13 and det = 6, so the inner root is 5 and the result is sqrt(18
// / 2) = 3. The max guards against rounding just below zero when both scales are equal.
double stretch(const Matrix& m) {
    double s = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    double det = m.a * m.d - m.b * m.c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

int arcSteps(double r, double angle, int least) {
    if (!(r > 0) || !std::isfinite(r)) return least;
    // A chord over the angle `step` lies r * (1 - cos(step / 2)) from its arc; setting that equal
    // to the tolerance gives this cosine. With r at 100 tolerances it is 0.99, the step about
    // 0.283 radians, and a full circle takes 23 steps.
    double cosHalf = 1 - kFlatTolerance / r;
    // At a radius of half the tolerance or less the cosine leaves the range of acos, and a single
    // step may span the full turn.
    double step = cosHalf <= -1 ? 2 * kPi : 2 * std::acos(cosHalf);
    double n = std::ceil(std::fabs(angle) / step);
    return std::clamp(std::isfinite(n) ? int(n) : least, least, kMaxSteps);
}

std::vector<Outline> flatten(const ShapeDef& s, const Matrix& m) {
    return outlinesOf(s, m);
}

// Contours to fill: a Line has none, and outlines of fewer than 3 points enclose no area.
// winding() skips the same ones, so hits agree with what is filled.
std::vector<std::vector<Point>> shapeContours(const ShapeDef& s, const Matrix& m) {
    std::vector<std::vector<Point>> out;
    if (s.kind == ShapeKind::Line) return out;
    for (auto& o : outlinesOf(s, m))
        if (o.pts.size() >= 3) out.push_back(std::move(o.pts));
    return out;
}

// Half the stroke's width, with the width raised to at least 1 / scale units so that thin lines
// can still be hit. Width 0 at scale 4 gives 0.125; scales below 1 count as 1.
double strokePad(double width, double scale) {
    return std::max(width, 1 / std::max(scale, 1.0)) / 2;
}

double strokePad(const ShapeDef& s, double scale) {
    return s.stroke.on ? strokePad(s.strokeWidth, scale) : 0;
}

Rect shapeBounds(const ShapeDef& s) {
    ShapeGeometry& g = s.geometry.of(s);
    if (g.hasBounds) return g.bounds;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    switch (s.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundRect:
        case ShapeKind::Ellipse:
            // Two opposite corners are enough, and since add() takes minima and maxima, a negative
            // width or height works too.
            add(s.x, s.y), add(s.x + s.w, s.y + s.h);
            break;
        case ShapeKind::Polygon:
        case ShapeKind::Line:
            for (auto& p : s.points) add(p.x, p.y);
            break;
        case ShapeKind::Path:
            // Control points included: the curve lies within their hull.
            for (auto& c : s.path) {
                // Number of points the command carries in `v`; 'Z' and unknown commands carry
                // none, so their zeros do not stretch the bounds.
                int n = c.op == 'M' || c.op == 'L' ? 1 : c.op == 'Q' ? 2 : c.op == 'C' ? 3 : 0;
                for (int k = 0; k < n; ++k) add(c.v[2 * k], c.v[2 * k + 1]);
            }
            break;
    }
    double pad = strokePad(s);
    // x0 stays above x1 only if no point was added. The size of -1 then marks the result as having
    // no extent, unlike a real shape of width 0, and shapeHit refuses it.
    g.bounds = x0 > x1 ? Rect{0, 0, -1, -1} : Rect{x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    g.hasBounds = true;
    return g.bounds;
}

namespace {

// Nonzero winding number of p, counting the edges at greater x that cross its height, with the
// sign of their direction. All contours share one sum, so a hole wound against its surrounding
// outline brings it back to 0, while one wound the same way gives 2 and stays filled.
int winding(const std::vector<Outline>& contours, Point p) {
    int w = 0;
    for (auto& o : contours) {
        const std::vector<Point>& c = o.pts;
        size_t n = c.size();
        if (n < 3) continue;  // drawn fills skip these too
        for (size_t i = 0; i < n; ++i) {
            Point a = c[i], b = c[i + 1 == n ? 0 : i + 1];
            // The range is half open, a.y <= p.y < b.y, so a vertex shared by two edges is not
            // counted twice and a horizontal edge never counts.
            if (a.y <= p.y) {
                if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++w;
            } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                --w;
            }
        }
    }
    return w;
}

double segDist2(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    // Clamping t makes the nearer end count beyond the segment: for p (5,3) and a segment from
    // (0,0) to (4,0), t is 1 and the squared distance 1 + 9 = 10. Equal end points give t = 0,
    // avoiding a division by zero.
    double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
    double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// The outlines for hit tests at `scale`: flattened once per power of two of the scale, as
// finely as the renderer flattens them on a screen that magnifies them that much.
const std::vector<Outline>& hitOutlines(const ShapeDef& s, double scale) {
    // Rounds the scale up to a power of two between 1 and 2^20, so that a gradual zoom reuses a
    // few cached sets: 3 uses 4, and 0.5 uses 1. An infinite or NaN scale also uses 1.
    double bucket = 1;
    if (std::isfinite(scale))
        while (bucket < scale && bucket < 1 << 20) bucket *= 2;
    ShapeGeometry& g = s.geometry.of(s);
    for (auto& [b, o] : g.flat)
        if (b == bucket) return o;
    // Flattened at the enlarged size and then divided back, so the points are in the shape's own
    // coordinates but as fine as the zoom needs.
    std::vector<Outline> o = outlinesOf(s, Matrix{bucket, 0, 0, bucket, 0, 0});
    for (auto& l : o)
        for (auto& p : l.pts) p.x /= bucket, p.y /= bucket;
    // Adding a set can move those already in `flat`, so a reference returned earlier for this
    // shape must not be used after a call with another scale.
    g.flat.emplace_back(bucket, std::move(o));
    return g.flat.back().second;
}

}  // namespace

bool nearLine(const std::vector<Point>& pts, bool closed, Point p, double half) {
    size_t n = pts.size();
    if (n == 0) return false;
    double h2 = half * half;
    if (n == 1) return segDist2(p, pts[0], pts[0]) <= h2;
    // A closed outline has one more segment, from the last point back to the first: 4 points make
    // 4 segments when closed and 3 when open.
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
        if (segDist2(p, pts[i], pts[i + 1 == n ? 0 : i + 1]) <= h2) return true;
    return false;
}

bool shapeHit(const ShapeDef& s, Point local, double scale) {
    // A fully transparent shape still takes touches: invisible hotspots and blockers are drawn so.
    bool fills = s.fill.on && s.kind != ShapeKind::Line;
    // A Line's fill does not count, so a Line without a stroke is never hit.
    if (!fills && !s.stroke.on) return false;
    Rect b = shapeBounds(s);
    if (!(b.w >= 0) || !b.contains(local)) return false;
    const std::vector<Outline>& lines = hitOutlines(s, scale);
    if (fills && winding(lines, local) != 0) return true;
    if (s.stroke.on) {
        // The stroke reaches `half` to either side of the outline, so this also catches points
        // just outside the fill.
        double half = strokePad(s, scale);
        for (auto& l : lines)
            if (nearLine(l.pts, l.closed, local, half)) return true;
    }
    return false;
}

}  // namespace rt
