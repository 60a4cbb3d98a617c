/*
 * Combines rectangles and builds, multiplies, inverts and applies 2D affine matrices, giving empty
 * rectangles and singular matrices a defined result.
 */
#include "runtime/geom.h"

#include <algorithm>
#include <numbers>

namespace rt {

Rect Rect::united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    double x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Scales first, then rotates, then moves. A rotation of 90 turns the x axis onto the positive y
// axis.
Matrix Matrix::fromParts(double x, double y, double sx, double sy, double rotationDeg) {
    double r = rotationDeg * std::numbers::pi / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    if (rotationDeg == 0) cs = 1, sn = 0;
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

Matrix Matrix::operator*(const Matrix& o) const {
    return {a * o.a + c * o.b,           b * o.a + d * o.b,           a * o.c + c * o.d,
            b * o.c + d * o.d,           a * o.tx + c * o.ty + tx,    b * o.tx + d * o.ty + ty};
}

Matrix Matrix::inverted() const {
    double det = a * d - b * c;
    // A singular matrix has no inverse; the zero matrix returned here sends every point to (0, 0)
    // instead of dividing by zero.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Matrix::apply(const Rect& r) const {
    // A default rectangle stays default; otherwise it would become an empty one placed at (tx,
    // ty).
    if (r.w <= 0 && r.h <= 0 && r.x == 0 && r.y == 0) return {};
    // Rotation can make any corner the outermost one, so all four are mapped.
    Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.x + r.w, r.y}), apply(Point{r.x, r.y + r.h}),
                  apply(Point{r.x + r.w, r.y + r.h})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Takes the longer of the two mapped unit axes; for a matrix from fromParts these lengths are |sx|
// and |sy|.
double Matrix::maxScale() const {
    return std::max(std::hypot(a, b), std::hypot(c, d));
}

}  // namespace rt
