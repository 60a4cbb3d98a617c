#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rt {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    // Smallest rectangle holding both; an empty side is ignored.
    Rect united(const Rect& o) const;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Matrix fromParts(double x, double y, double sx, double sy, double rotationDeg);
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after other: result.apply(p) == this->apply(other.apply(p))
    Matrix operator*(const Matrix& o) const;
    Matrix inverted() const;
    // False for a matrix that squashes everything to a line or a point (a scale of 0).
    bool invertible() const { return a * d - b * c != 0; }
    Rect apply(const Rect& r) const;  // bounds of the transformed rectangle
    // Largest stretch of a unit length; used to flatten curves finely enough at any zoom.
    double maxScale() const;
};

// RGBA, 8 bits a channel, not premultiplied.
struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    static Color rgb(uint32_t rgb, double alpha = 1.0) {
        return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255))};
    }
    bool operator==(const Color&) const = default;
};

}  // namespace rt
