#pragma once
// The one geometry of shapes: how each kind is flattened into outlines, its bounds with the
// stroke, and whether a point touches it. Drawing, hit tests and bounds all use these, so what
// takes a touch is what is drawn.
#include <memory>
#include <vector>

#include "runtime/content.h"
#include "runtime/geom.h"

namespace rt {

// Largest distance, in device pixels, between a curve and the polygon drawn for it.
inline constexpr double kFlatTolerance = 0.2;

// An outline before it is filled or stroked: open lines and unclosed subpaths stay open.
struct Outline {
    std::vector<Point> pts;
    bool closed = true;
};

// How far the matrix stretches a vector at most (largest singular value of the linear part);
// unlike maxScale() this also holds for skews made by nested rotations and scales.
double stretch(const Matrix& m);
// Steps for an arc of `angle` radians and device radius r, keeping the chord within tolerance.
int arcSteps(double r, double angle, int least);

// The shape's outlines mapped by m, curves flattened after the transform (affine maps keep
// Béziers Béziers) so that the tolerance holds in device pixels at any zoom.
std::vector<Outline> flatten(const ShapeDef& s, const Matrix& m);
// Outline of a shape as closed contours in device pixels, curves flattened for the given matrix.
std::vector<std::vector<Point>> shapeContours(const ShapeDef& s, const Matrix& m);

// Half the width a stroke takes beyond the outline, in the shape's units, where the shape is
// magnified `scale` times: the renderer draws a stroke at least one pixel wide (thinner ones
// fainter), so it never pads less than half a pixel, nor less than half a unit when zoomed out.
// 0 without a stroke.
double strokePad(const ShapeDef& s, double scale = 1);
double strokePad(double width, double scale = 1);
// Bounds of the shape in its own coordinates, stroke included (the pad at scale 1, which holds
// the pad at every scale); {0, 0, -1, -1} when it has no point.
Rect shapeBounds(const ShapeDef& s);

// The point (in the shape's own coordinates) lies on the filled area or the stroke. `scale` is
// how much the shape is magnified on screen: curves are flattened as finely as they are drawn
// there, and each flattening is kept with the shape for the next test at that scale.
bool shapeHit(const ShapeDef& s, Point local, double scale = 1);
// The point lies within `half` of the polyline (closing it when `closed`).
bool nearLine(const std::vector<Point>& pts, bool closed, Point p, double half);

}  // namespace rt
