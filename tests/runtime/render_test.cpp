/*
 * Tests drawing from the bottom up: how Raster fills and blends pixels, which contours
 * shapeContours and strokeContours produce for it, and how renderStage walks a tree of clips and
 * paints them. Many checks paint black on white, so that cov can turn a pixel back into a covered
 * fraction and compare it with an area worked out by plain geometry. Coordinates name pixel edges:
 * pixel (5, 7) is the square from (5, 7) to (6, 8), with its centre at (5.5, 7.5). Tree tests get
 * a new stage and raster from the RenderTree fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/clip.h"
#include "runtime/render/raster.h"
#include "runtime/render/renderer.h"

namespace rt {
namespace {

using Contours = std::vector<std::vector<Point>>;
constexpr double kPi = std::numbers::pi;
const Color kWhite{255, 255, 255, 255};
const Color kBlack{0, 0, 0, 255};

Paint solid(Color c) {
    Paint p;
    // on has to be set, since a Paint without it paints nothing. The other fields keep their
    // defaults, so the colour is flat until a test turns the gradient on.
    p.on = true, p.color = c;
    return p;
}

std::vector<Point> box(double x0, double y0, double x1, double y1) {
    // The corner order gives a positive result in area() below. Listing the corners backwards
    // flips the sign, which the winding test uses to cut a hole.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Black drawn on white: how much of the pixel is covered, 0..1.
double cov(const Raster& r, int x, int y) {
    // Pixels are 0xAARRGGBB, so this reads blue: 255 on bare white gives 0, and 0 under full black
    // gives 1. Values come in steps of 1/255, and other colours than black on white give no
    // meaningful coverage.
    return 1 - (r.at(x, y) & 0xFF) / 255.0;
}

double totalCov(const Raster& r) {
    double s = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) s += cov(r, x, y);
    return s;
}

int fullPixels(const Raster& r) {
    int n = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) n += r.at(x, y) == 0xFF000000u;
    // Counts exact opaque black only, so a pixel that is one step lighter is left out.
    return n;
}

double area(const std::vector<Point>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // The index wraps so that the last point joins the first. An empty contour never enters
        // the loop, so there is no remainder by zero and the area is 0.
        const Point &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

double totalArea(const Contours& cs) {
    double a = 0;
    // Areas are added with their signs: contours that run in opposite directions cancel, and
    // overlapping ones in the same direction count twice.
    for (auto& c : cs) a += area(c);
    return a;
}

Raster blackOn(int w, int h, const Contours& cs, double alpha = 1) {
    // Each call starts from a new white raster, so the coverage read back belongs to this one
    // fill.
    Raster r(w, h);
    r.clear(kWhite);
    r.fill(cs, solid(kBlack), alpha);
    return r;
}

// --- fill coverage

TEST(RasterFill, IntegerRectFillsExactlyItsPixels) {
    // The right and bottom edges are exclusive: x from 5 to 15 covers pixels 5 to 14, and y from 7
    // to 17 covers rows 7 to 16, 10 by 10 in all.
    Raster r = blackOn(30, 30, {box(5, 7, 15, 17)});
    EXPECT_EQ(fullPixels(r), 100);
    EXPECT_DOUBLE_EQ(totalCov(r), 100);
    EXPECT_EQ(r.at(5, 7), 0xFF000000u);
    EXPECT_EQ(r.at(14, 16), 0xFF000000u);
    EXPECT_EQ(r.at(15, 16), 0xFFFFFFFFu);
    EXPECT_EQ(r.at(4, 7), 0xFFFFFFFFu);
}

struct OffsetCase {
    const char* name;
    double dx, dy;
    // A shift of 0.5 along one axis leaves 9 of 10 columns or rows full, 9 * 10 = 90. Along both
    // axes 9 * 9 = 81 stay full.
    int fullPixels;
    double cornerCoverage;  // of the pixel at the rect's top-left corner
};

class RasterOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(RasterOffset, HalfPixelEdgesAreHalfCovered) {
    auto c = GetParam();
    Raster r = blackOn(30, 30, {box(5 + c.dx, 5 + c.dy, 15 + c.dx, 15 + c.dy)});
    EXPECT_EQ(fullPixels(r), c.fullPixels);
    // Moving the square must not change its total: with dx 0.5 there are 90 full pixels and 20
    // half ones, again 100. The tolerance is for rounding each edge pixel to 8 bits.
    EXPECT_NEAR(totalCov(r), 100, 0.2);
    EXPECT_NEAR(cov(r, 5, 5), c.cornerCoverage, 1 / 255.0);
    // Only a shifted axis has half-covered edges. With dx 0, column 5 is full and column 15 is
    // empty, so these checks would not hold.
    if (c.dx > 0) {
        EXPECT_NEAR(cov(r, 5, 10), 0.5, 1 / 255.0);
        EXPECT_NEAR(cov(r, 15, 10), 0.5, 1 / 255.0);
    }
    if (c.dy > 0) {
        EXPECT_NEAR(cov(r, 10, 5), 0.5, 1 / 255.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterOffset,
                         testing::Values(OffsetCase{"Horizontal", 0.5, 0, 90, 0.5},
                                         OffsetCase{"Vertical", 0, 0.5, 90, 0.5},
                                         OffsetCase{"Both", 0.5, 0.5, 81, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Coverage is the exact area, whatever the slope: the pixels add up to the polygon's area.
struct AreaCase {
    const char* name;
    // The points must lie inside the 64 by 64 raster. A part outside would be missing from the
    // coverage but still count in the area.
    std::vector<Point> poly;
};

class RasterArea : public testing::TestWithParam<AreaCase> {};

TEST_P(RasterArea, CoverageSumsToArea) {
    auto& c = GetParam();
    Raster r = blackOn(64, 64, {c.poly});
    // The expected value comes from the corner points alone, independent of the raster code. fabs
    // is needed because the CounterClockwise row has a negative area, while coverage has no sign.
    EXPECT_NEAR(totalCov(r), std::fabs(area(c.poly)), 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterArea,
    testing::Values(AreaCase{"Triangle", {{3.3, 4.1}, {50.7, 10.2}, {20.1, 55.9}}},
                    AreaCase{"ThinSliver", {{2, 2}, {60, 3}, {60, 3.4}}},
                    AreaCase{"RotatedSquare", {{32, 5.5}, {58.5, 32}, {32, 58.5}, {5.5, 32}}},
                    AreaCase{"CounterClockwise", {{10.25, 10.75}, {10.25, 40.5}, {45.6, 40.5}, {45.6, 10.75}}},
                    AreaCase{"Steep", {{30, 1}, {31, 63}, {29.5, 63}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterFill, ConcavePolygonLeavesItsNotchEmpty) {
    // A "U": two arms joined at the bottom.
    Raster r = blackOn(40, 40, {{{5, 5}, {15, 5}, {15, 25}, {25, 25}, {25, 5}, {35, 5}, {35, 35}, {5, 35}}});
    EXPECT_EQ(cov(r, 20, 10), 0);  // notch
    EXPECT_EQ(cov(r, 10, 10), 1);  // left arm
    EXPECT_EQ(cov(r, 30, 10), 1);  // right arm
    EXPECT_EQ(cov(r, 20, 30), 1);  // base
    // The outer square is 30 by 30 and the notch, x 15 to 25 and y 5 to 25, takes 10 * 20 away.
    EXPECT_DOUBLE_EQ(totalCov(r), 900 - 200);
}

TEST(RasterFill, NonZeroWinding) {
    auto outer = box(5, 5, 35, 35);
    auto inner = box(15, 15, 25, 25);
    // The same square walked backwards winds by -1. Inside the outer box that gives 1 - 1 = 0,
    // which non-zero winding leaves empty.
    auto reversed = std::vector<Point>(inner.rbegin(), inner.rend());

    Raster hole = blackOn(40, 40, {outer, reversed});
    EXPECT_EQ(cov(hole, 20, 20), 0);
    EXPECT_EQ(cov(hole, 10, 20), 1);
    EXPECT_DOUBLE_EQ(totalCov(hole), 900 - 100);

    // Same direction: winding 2 inside, still filled, and not darker than elsewhere.
    Raster twice = blackOn(40, 40, {outer, inner});
    EXPECT_EQ(cov(twice, 20, 20), 1);
    EXPECT_DOUBLE_EQ(totalCov(twice), 900);

    // A five-pointed star drawn in one stroke: its centre winds twice and is filled.
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144 degrees and so skips one tip. Five steps make 720 degrees, two
        // full turns around the centre, which gives it winding 2; an even-odd rule would leave it
        // empty.
        double t = -kPi / 2 + i * 4 * kPi / 5;
        star.push_back({20 + 18 * std::cos(t), 20 + 18 * std::sin(t)});
    }
    Raster s = blackOn(40, 40, {star});
    EXPECT_EQ(cov(s, 20, 20), 1);
}

TEST(RasterFill, AlphaBlendsOverTheBackground) {
    Raster r(10, 10);
    r.clear({0, 0, 255, 255});
    r.fill({box(0, 0, 10, 10)}, solid({255, 0, 0, 128}), 1.0);
    uint32_t p = r.at(3, 3);
    EXPECT_EQ(p >> 24, 0xFFu);
    // Alpha 128 is 128/255, about 0.502, so red becomes 128 and the blue below keeps 127. The
    // result stays opaque because the background was.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(int(p & 0xFF), 127, 1);
    r.fill({box(0, 0, 10, 10)}, solid({0, 255, 0, 255}), 0.0);  // nothing at alpha 0
    EXPECT_EQ(r.at(3, 3), p);
}

TEST(RasterFill, GradientRunsFromEndpointToEndpoint) {
    Raster r(101, 4);
    r.clear(kWhite);
    Paint p = solid({255, 0, 0, 255});
    p.gradient = true, p.color2 = {0, 0, 255, 255};
    // The colour is taken at pixel centres, so ends at 20.5 and 80.5 fall exactly on pixels 20 and
    // 80. That is why those two can be compared for equality, while pixel 50, halfway, gets a
    // tolerance.
    p.from = {20.5, 0}, p.to = {80.5, 0};
    r.fill({box(0, 0, 101, 4)}, p, 1.0);
    EXPECT_EQ(r.at(0, 1), 0xFFFF0000u);   // before `from`: the first colour
    EXPECT_EQ(r.at(20, 1), 0xFFFF0000u);  // at `from`
    EXPECT_EQ(r.at(80, 1), 0xFF0000FFu);  // at `to`
    EXPECT_EQ(r.at(100, 1), 0xFF0000FFu);
    uint32_t mid = r.at(50, 1);
    EXPECT_NEAR(int((mid >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int(mid & 0xFF), 128, 2);

    // The colours' own alpha fades along too.
    Raster f(101, 1);
    f.clear(kWhite);
    Paint fade = solid({0, 0, 0, 255});
    // The colour stays black and only its alpha runs from 255 to 0, so coverage falls from 1 at
    // pixel 0 through one half at pixel 50 to 0 at pixel 100.
    fade.gradient = true, fade.color2 = {0, 0, 0, 0}, fade.from = {0.5, 0}, fade.to = {100.5, 0};
    f.fill({box(0, 0, 101, 1)}, fade, 1.0);
    EXPECT_NEAR(cov(f, 0, 0), 1, 0.01);
    EXPECT_NEAR(cov(f, 50, 0), 0.5, 0.01);
    EXPECT_NEAR(cov(f, 100, 0), 0, 0.01);
}

// --- clipping to the raster

struct ClipCase {
    const char* name;
    Contours shape;
    // Covered area within the 40 by 30 raster of the test, not of the whole shape.
    double expectedCoverage;
};

class RasterClipping : public testing::TestWithParam<ClipCase> {};

TEST_P(RasterClipping, DrawsOnlyTheVisiblePart) {
    auto& c = GetParam();
    Raster r = blackOn(40, 30, c.shape);
    EXPECT_NEAR(totalCov(r), c.expectedCoverage, 0.5);
    // Checks that every pixel is still opaque. ASSERT stops at the first bad one instead of
    // reporting up to 1200.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(r.at(x, y) >> 24, 0xFFu);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Expected values are the visible parts: OverLeftEdge keeps x 0 to 5 over 10 rows, which is 50,
// and OverTopAndBottom keeps 10 columns over all 30 rows. The huge diagonal leaves the pixels
// below y = x, a triangle of 30 * 30 / 2. Dropping the NaN or infinite points leaves the corners
// of a 10 by 10 square, 100. Contours of zero, one or two points enclose nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterClipping,
    testing::Values(ClipCase{"OverLeftEdge", {box(-50, 0, 5, 10)}, 50},
                    ClipCase{"OverRightEdge", {box(35, 0, 400, 10)}, 50},
                    ClipCase{"OverTopAndBottom", {box(0, -100, 10, 1000)}, 300},
                    ClipCase{"HugeCoversAll", {box(-1e30, -1e30, 1e30, 1e30)}, 1200},
                    ClipCase{"HugeDiagonalHalf", {{{-1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}}}, 30 * 30 / 2.0},
                    ClipCase{"EntirelyLeft", {box(-100, 0, -10, 30)}, 0},
                    ClipCase{"EntirelyRight", {box(50, 0, 60, 30)}, 0},
                    ClipCase{"EntirelyBelow", {box(0, 40, 40, 60)}, 0},
                    ClipCase{"NaNPointsSkipped", {{{0, 0}, {10, 0}, {kNaN, 5}, {10, 10}, {0, 10}}}, 100},
                    ClipCase{"InfinitePointsSkipped", {{{0, 0}, {kInf, 0}, {10, 0}, {10, 10}, {0, -kInf}, {0, 10}}}, 100},
                    ClipCase{"DegenerateContours", {{}, {{1, 1}}, {{1, 1}, {5, 5}}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterFill, EmptyRasterIgnoresFills) {
    Raster r(0, 0);
    r.fill({box(0, 0, 10, 10)}, solid(kBlack), 1);
    // The temporary vector lives until the end of this statement, so the pointer is valid during
    // the call.
    r.blendMask(0, 0, 1, 1, std::vector<uint8_t>{255}.data(), 1, kBlack, 1);
    r.resize(3, 2);
    r.clear(kWhite);
    // (2, 1) is the last pixel of the 3 by 2 raster, so this also shows that resize made room for
    // both rows.
    EXPECT_EQ(r.at(2, 1), 0xFFFFFFFFu);
}

// --- masks

TEST(RasterMask, BlendsCoverageAndClipsToTheRaster) {
    Raster r(4, 4);
    r.clear(kWhite);
    // 3x3 mask at (-1, 2): only its right 2 columns and top 2 rows land.
    std::vector<uint8_t> m = {255, 255, 128, 0, 255, 255, 9, 9, 9, 9, 9, 9};
    // The row length is 4 bytes but the mask is 3 wide, so the fourth byte of each row is padding.
    // With x = -1, mask column 1 lands on pixel 0 and column 2 on pixel 1; the third row would
    // fall on y = 4 and is cut off.
    r.blendMask(-1, 2, 3, 3, m.data(), 4, kBlack, 1.0);
    EXPECT_EQ(cov(r, 0, 2), 1);
    EXPECT_NEAR(cov(r, 1, 2), 128 / 255.0, 1 / 255.0);
    EXPECT_NEAR(cov(r, 0, 3), 1, 1e-9);
    EXPECT_NEAR(cov(r, 1, 3), 9 / 255.0, 1 / 255.0);
    EXPECT_EQ(cov(r, 2, 2), 0);
    EXPECT_EQ(cov(r, 0, 1), 0);

    r.clear(kWhite);
    uint8_t full = 255;
    // Mask value, colour alpha and the extra alpha multiply. A full mask gives 0.5 here through
    // the extra alpha, and 64/255 below through the colour.
    r.blendMask(3, 3, 1, 1, &full, 1, {0, 0, 0, 255}, 0.5);
    EXPECT_NEAR(cov(r, 3, 3), 0.5, 1 / 255.0);
    r.blendMask(0, 0, 1, 1, &full, 1, {0, 0, 0, 64}, 1.0);
    EXPECT_NEAR(cov(r, 0, 0), 64 / 255.0, 1 / 255.0);
}

// --- outlines

ShapeDef rectShape(ShapeKind k, double x, double y, double w, double h, double radius = 0) {
    ShapeDef s;
    // Rectangles, rounded rectangles and ellipses share this box; for an ellipse it is the
    // bounding box. The radius matters only to the rounded kind.
    s.kind = k, s.x = x, s.y = y, s.w = w, s.h = h, s.radius = radius;
    s.fill = solid(kBlack);
    return s;
}

PathCmd cmd(char op, std::initializer_list<double> v) {
    PathCmd c;
    c.op = op;
    int i = 0;
    // Nothing checks the length, so the list must fit into v. The longest used here is the six
    // numbers of C.
    for (double x : v) c.v[i++] = x;
    return c;
}

struct OutlineCase {
    const char* name;
    ShapeDef shape;
    Matrix m;
    size_t contours;
    // Contours of opposite direction cancel in this sum, so it matches the drawn area only when
    // the contours do not cut holes.
    double area;  // total signed area, absolute value
    double tolerance;
};

class ShapeOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(ShapeOutline, HasTheExpectedContoursAndArea) {
    auto& c = GetParam();
    Contours cs = shapeContours(c.shape, c.m);
    // Asserted first, so that a wrong number of contours is reported as such and not as a wrong
    // area.
    ASSERT_EQ(cs.size(), c.contours);
    EXPECT_NEAR(std::fabs(totalArea(cs)), c.area, c.tolerance);
}

ShapeDef pathShape(std::vector<PathCmd> path) {
    ShapeDef s;
    s.kind = ShapeKind::Path, s.path = std::move(path), s.fill = solid(kBlack);
    return s;
}

ShapeDef pointsShape(ShapeKind k, std::vector<Point> pts) {
    ShapeDef s;
    // The fill is switched on for lines too. The LineHasNoFill row relies on this: it expects no
    // contours although the paint asks for a fill.
    s.kind = k, s.points = std::move(pts), s.fill = solid(kBlack);
    return s;
}

// A matrix scales areas by the product of its two scales; moving and rotating change nothing, so
// RectScaled is 50 * 2 * 3 = 300. RoundRect loses (4 - pi) * 25 at its corners. Clamped to radius
// 10, the stadium is a 20 by 20 middle plus a full circle of pi * 100. PathTwoSubpaths adds a
// square of 100 and a triangle of 10. Curved rows allow a small share of the area, because
// straight pieces only approximate the curve.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOutline,
    testing::Values(
        OutlineCase{"Rect", rectShape(ShapeKind::Rect, 1, 2, 10, 5), {}, 1, 50, 1e-9},
        OutlineCase{"RectScaled", rectShape(ShapeKind::Rect, 1, 2, 10, 5), Matrix::fromParts(7, 3, 2, 3, 30), 1, 300, 1e-6},
        OutlineCase{"RoundRect", rectShape(ShapeKind::RoundRect, 0, 0, 40, 20, 5), Matrix::fromParts(0, 0, 10, 10, 0), 1,
                    100 * (800 - (4 - kPi) * 25), 100 * 800 * 0.002},
        // The radius is clamped to half the smaller side: a stadium.
        OutlineCase{"RoundRectClamped", rectShape(ShapeKind::RoundRect, 0, 0, 40, 20, 1000),
                    Matrix::fromParts(0, 0, 10, 10, 0), 1, 100 * (400 + kPi * 100), 100 * 714 * 0.002},
        OutlineCase{"EllipseZoomed", rectShape(ShapeKind::Ellipse, 0, 0, 100, 60), Matrix::fromParts(0, 0, 13, 13, 0), 1,
                    kPi * 50 * 30 * 169, kPi * 50 * 30 * 169 * 0.005},
        OutlineCase{"Polygon", pointsShape(ShapeKind::Polygon, {{0, 0}, {4, 0}, {0, 3}}), {}, 1, 6, 1e-9},
        OutlineCase{"LineHasNoFill", pointsShape(ShapeKind::Line, {{0, 0}, {4, 0}, {0, 3}}), {}, 0, 0, 0},
        OutlineCase{"PathTwoSubpaths",
                    pathShape({cmd('M', {0, 0}), cmd('L', {10, 0}), cmd('L', {10, 10}), cmd('L', {0, 10}), cmd('Z', {}),
                               cmd('M', {20, 0}), cmd('L', {25, 0}), cmd('L', {25, 4}), cmd('Z', {})}),
                    {}, 2, 110, 1e-9},
        // Left open, it is still filled as if closed.
        OutlineCase{"PathUnclosed", pathShape({cmd('M', {0, 0}), cmd('L', {10, 0}), cmd('L', {10, 10})}), {}, 1, 50, 1e-9},
        // Quadratic from (0,0) over (10,20) to (20,0): area under it is 2/3 * 20 * 10.
        OutlineCase{"PathQuad", pathShape({cmd('M', {0, 0}), cmd('Q', {10, 20, 20, 0}), cmd('Z', {})}),
                    Matrix::fromParts(0, 0, 10, 10, 0), 1, 100 * 2.0 / 3 * 200, 100 * 133 * 0.005},
        // A cubic with both control points at height k over a base w: area 0.6 * k * w.
        OutlineCase{"PathCubic", pathShape({cmd('M', {0, 0}), cmd('C', {0, 16, 20, 16, 20, 0}), cmd('Z', {})}),
                    Matrix::fromParts(0, 0, 10, 10, 0), 1, 100 * 0.6 * 16 * 20, 100 * 192 * 0.005}),
    [](const auto& info) { return std::string(info.param.name); });

// The flattened outline stays within a fraction of a device pixel of the true curve, and uses
// few points when the curve is small on screen.
TEST(ShapeOutlineFlattening, CircleIsWithinTolerance) {
    // The box is centred on the origin, so a point's distance from the origin is its radius.
    auto s = rectShape(ShapeKind::Ellipse, -10, -10, 20, 20);
    for (double zoom : {1.0, 13.0}) {
        Contours cs = shapeContours(s, Matrix::fromParts(0, 0, zoom, zoom, 0));
        ASSERT_EQ(cs.size(), 1u);
        auto& p = cs[0];
        double r = 10 * zoom;
        for (size_t i = 0; i < p.size(); ++i) {
            Point a = p[i], b = p[(i + 1) % p.size()];
            EXPECT_NEAR(std::hypot(a.x, a.y), r, 1e-6);
            // A chord strays furthest from the circle at its middle. The limit is 0.25 device
            // pixels at both zooms, so the point count has to grow with the zoom: evenly spaced,
            // 15 points are enough for radius 10, but radius 130 needs 51.
            EXPECT_LT(r - std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2), 0.25) << "zoom " << zoom;
        }
        if (zoom == 1) {
            EXPECT_LT(p.size(), 40u);
        }
    }
}

TEST(ShapeOutlineFlattening, CubicIsWithinTolerance) {
    // Quarter circle as a cubic, zoomed: every flattened point lies near radius 130.
    const double k = 0.5522847498 * 10;
    auto s = pathShape({cmd('M', {10, 0}), cmd('C', {10, k, k, 10, 0, 10}), cmd('L', {0, 0}), cmd('Z', {})});
    Contours cs = shapeContours(s, Matrix::fromParts(0, 0, 13, 13, 0));
    ASSERT_EQ(cs.size(), 1u);
    auto& p = cs[0];
    ASSERT_GT(p.size(), 10u);
    // The last point is the origin, where the path's straight sides meet. Stopping two short of
    // the end leaves out the pieces that touch it, whose middles lie far from radius 130.
    for (size_t i = 0; i + 2 < p.size(); ++i) {
        Point mid{(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2};
        EXPECT_NEAR(std::hypot(mid.x, mid.y), 130, 0.3) << i;
    }
}

TEST(ShapeOutlineFlattening, ZoomedEllipseRastersToItsArea) {
    // Zoomed by 13, the ellipse spans x 26 to 286 and y 39 to 221, so it fits this raster and no
    // area is lost at the edges.
    Raster r(400, 300);
    r.clear(kWhite);
    auto s = rectShape(ShapeKind::Ellipse, 2, 3, 20, 14);
    r.fill(shapeContours(s, Matrix::fromParts(0, 0, 13, 13, 0)), solid(kBlack), 1);
    // Half the width and half the height give the radii 10 and 7, and the zoom adds the factor 13
    // * 13 = 169.
    double expected = kPi * 10 * 7 * 169;
    EXPECT_NEAR(totalCov(r), expected, expected * 0.005);
}

// --- strokes

TEST(Stroke, LineCoversItsWidth) {
    // Width 4 puts 2 on either side of y = 20, which fills rows 18 to 21. The caps end at x = 8,
    // so pixel 8 is partly covered and pixel 7 is empty.
    Raster r = blackOn(60, 40, strokeContours({{10, 20}, {50, 20}}, false, 4));
    for (int y = 18; y < 22; ++y) EXPECT_EQ(cov(r, 30, y), 1) << y;
    EXPECT_EQ(cov(r, 30, 17), 0);
    EXPECT_EQ(cov(r, 30, 22), 0);
    // Round caps reach half the width beyond the ends.
    EXPECT_GT(cov(r, 8, 20), 0.7);
    EXPECT_EQ(cov(r, 7, 20), 0);
    // The straight part is 40 * 4, and the two half-round caps of radius 2 add up to one circle,
    // pi * 4.
    EXPECT_NEAR(totalCov(r), 40 * 4 + kPi * 4, 1.5);
}

TEST(Stroke, OverlappingPiecesDoNotDarkenTheirUnion) {
    // Half transparent: a pixel covered by a segment, its join and a cap is no darker than one
    // covered by a single segment.
    std::vector<Point> zigzag{{5, 30}, {20, 5}, {35, 30}, {50, 5}};
    // All pieces go into one fill, where non-zero winding counts an overlap once. Filled one by
    // one, two pieces at alpha 0.5 would cover 0.75 where they overlap.
    Raster r = blackOn(60, 40, strokeContours(zigzag, false, 6), 0.5);
    double join = cov(r, 20, 7);
    double segment = cov(r, 12, 17);
    EXPECT_NEAR(segment, 0.5, 0.01);
    EXPECT_NEAR(join, 0.5, 0.01);
    EXPECT_NEAR(cov(r, 5, 30), 0.5, 0.01);  // cap
}

TEST(Stroke, ClosedOutlineHasNoGapAtTheStart) {
    // With closed set to true the last point is joined to the first. The band around the edges
    // reaches from 8 to 12 on the top and left sides.
    auto cs = strokeContours(box(10, 10, 30, 30), true, 4);
    Raster r = blackOn(40, 40, cs);
    // The outer corner at the start vertex is rounded, not missing.
    EXPECT_GT(cov(r, 9, 9), 0.5);
    EXPECT_EQ(cov(r, 20, 20), 0);  // inside stays empty
    EXPECT_EQ(cov(r, 20, 8), 1);
    EXPECT_EQ(cov(r, 8, 20), 1);
}

TEST(Stroke, DegenerateInput) {
    EXPECT_TRUE(strokeContours({}, false, 3).empty());
    EXPECT_TRUE(strokeContours({{0, 0}, {5, 5}}, false, 0).empty());
    // A NaN point is dropped, so nothing is left to stroke.
    EXPECT_TRUE(strokeContours({{kNaN, 0}}, false, 2).empty());
    // A single point is a dot.
    auto dot = strokeContours({{10, 10}, {10, 10}}, false, 4);
    // Half the width is the radius, 2, so the area is pi * 4. Overlapping pieces would count twice
    // in totalArea, so the dot has to come out as about one circle.
    EXPECT_NEAR(std::fabs(totalArea(dot)), kPi * 4, 1.5);
}

// --- the display tree

class RecordingText : public TextPainter {
public:
    void draw(Raster&, const TextField& field, const Matrix& m, double alpha) override {
        // Records the call and leaves the raster untouched. The text is kept as a string, so the
        // record can be read after drawing.
        calls.push_back({field.text(), m, alpha});
    }
    struct Call {
        std::string text;
        Matrix m;
        double alpha;
    };
    std::vector<Call> calls;
};

class RenderTree : public testing::Test {
protected:
    // A symbol holding the given shapes; its instances are plain clips.
    ClipPtr clipOf(std::vector<ShapeDef> shapes) {
        auto sym = std::make_shared<Symbol>();
        for (auto& s : shapes) sym->elements.push_back(s);
        // The clip is bound to a raw pointer, so the fixture keeps the symbol alive here. Without
        // this line the symbol would be gone when clipOf returns.
        symbols.push_back(sym);
        auto c = std::make_shared<Clip>();
        c->bind(nullptr, sym.get());
        return c;
    }
    ShapeDef square(double x, double y, double size, Color c) {
        auto s = rectShape(ShapeKind::Rect, x, y, size, size);
        s.fill = solid(c);
        return s;
    }
    // Declared before stage, and members are destroyed in reverse order, so the symbols outlive
    // the clips that hang on the stage.
    std::vector<std::shared_ptr<Symbol>> symbols;
    Raster out{100, 80};
    ClipPtr stage = std::make_shared<Clip>();
};

TEST_F(RenderTree, ClearsAndDrawsChildrenWithTheirTransforms) {
    auto a = clipOf({square(0, 0, 10, kBlack)});
    a->setPosition(20, 10);
    a->setScaleX(2);
    stage->addChild(a);
    // The last argument is the background, which fills the raster before drawing. The clip's own
    // scale doubles x and this device matrix doubles y.
    RenderStats st = renderStage(*stage, out, Matrix::fromParts(0, 0, 1, 2, 0), nullptr, {0, 0, 255, 255});
    EXPECT_EQ(out.at(0, 0), 0xFF0000FFu);
    // Stage (20,10)-(40,20), stretched vertically by the device matrix to y 20..40.
    EXPECT_EQ(out.at(20, 20), 0xFF000000u);
    EXPECT_EQ(out.at(39, 39), 0xFF000000u);
    EXPECT_EQ(out.at(40, 30), 0xFF0000FFu);
    EXPECT_EQ(out.at(30, 19), 0xFF0000FFu);
    EXPECT_EQ(st.shapes, 1);
    // The stage itself counts as a clip, which makes two with its single child.
    EXPECT_EQ(st.clips, 2);
}

TEST_F(RenderTree, ShapesAndChildrenDrawInDisplayOrder) {
    auto under = clipOf({square(0, 0, 20, {255, 0, 0, 255})});
    auto over = clipOf({square(10, 10, 20, {0, 255, 0, 255})});
    stage->addChild(under);
    stage->addChild(over);
    renderStage(*stage, out, {}, nullptr, kWhite);
    EXPECT_EQ(out.at(5, 5), 0xFFFF0000u);
    // Both squares cover (15, 15). The child added last is drawn last and wins.
    EXPECT_EQ(out.at(15, 15), 0xFF00FF00u);
}

TEST_F(RenderTree, AlphaMultipliesAndInvisibleSubtreesAreSkipped) {
    auto s = square(0, 0, 10, kBlack);
    s.alpha = 0.5;
    auto parent = clipOf({});
    auto child = clipOf({s});
    parent->setAlpha(0.5);
    parent->addChild(child);
    auto hidden = clipOf({square(50, 50, 10, kBlack)});
    hidden->setVisible(false);
    stage->addChild(parent);
    stage->addChild(hidden);
    RenderStats st = renderStage(*stage, out, {}, nullptr, kWhite);
    // The shape's 0.5 and its parent's 0.5 multiply to 0.25.
    EXPECT_NEAR(cov(out, 5, 5), 0.25, 1 / 255.0);
    EXPECT_EQ(cov(out, 55, 55), 0);
    // The shape under the hidden clip is not counted, so its subtree is skipped and not merely
    // painted without effect.
    EXPECT_EQ(st.shapes, 1);
}

// A near-clear fill is a touch pad: not painted, so it leaves no faint box over the art; the
// limit is the shape's own opacity, so a fading clip still paints its shapes.
TEST_F(RenderTree, TouchPadFillsAreNotPainted) {
    auto pad = square(0, 0, 10, kBlack);
    // 0.01 is below the limit and 0.02 is above it, so these two values hold the limit between
    // them.
    pad.alpha = 0.01;
    auto faint = square(20, 0, 10, kBlack);
    faint.alpha = 0.02;
    auto fading = clipOf({square(40, 0, 10, kBlack)});
    // The square itself is opaque and only its clip is at 0.01. That is about 2.6 of 255 steps,
    // enough for the check below to see a change on white.
    fading->setAlpha(0.01);
    stage->addChild(clipOf({pad, faint}));
    stage->addChild(fading);
    renderStage(*stage, out, {}, nullptr, kWhite);
    EXPECT_EQ(out.at(5, 5), 0xFFFFFFFFu);
    EXPECT_GT(cov(out, 25, 5), 0);
    EXPECT_GT(cov(out, 45, 5), 0);
}

// A touch pad: a white shape at alpha 0 over a dark one changes no pixel and costs no shape.
TEST_F(RenderTree, FullyTransparentShapesAreSkipped) {
    auto pad = square(0, 0, 20, kWhite);
    pad.alpha = 0;
    stage->addChild(clipOf({square(0, 0, 20, kBlack), pad}));
    RenderStats st = renderStage(*stage, out, {}, nullptr, kWhite);
    EXPECT_EQ(out.at(5, 5), 0xFF000000u);
    EXPECT_EQ(st.shapes, 1);
}

TEST_F(RenderTree, StrokesScaleWithTheMatrix) {
    auto s = pointsShape(ShapeKind::Line, {{10, 10}, {40, 10}});
    // pointsShape switches a fill on; clearing it leaves the stroke as the only paint.
    s.fill = {};
    s.stroke = solid(kBlack);
    s.strokeWidth = 2;
    auto c = clipOf({s});
    c->setScaleX(2), c->setScaleY(2);
    stage->addChild(c);
    renderStage(*stage, out, {}, nullptr, kWhite);
    // Width 2 at scale 2: rows 18..21 around y = 20.
    for (int y = 18; y < 22; ++y) EXPECT_EQ(cov(out, 50, y), 1) << y;
    EXPECT_EQ(cov(out, 50, 17), 0);
    EXPECT_EQ(cov(out, 50, 22), 0);
}

TEST_F(RenderTree, GradientFollowsTheShape) {
    auto s = rectShape(ShapeKind::Rect, 0, 0, 10, 10);
    s.fill.gradient = true, s.fill.color = {255, 0, 0, 255}, s.fill.color2 = {0, 0, 255, 255};
    // The gradient is given in the shape's own coordinates. Moved to 50 and stretched by 4 it
    // spans x 50 to 90, so pixel 50 is 0.5 / 40 of the way along and pixel 89 is 39.5 / 40. The
    // ends are therefore only nearly pure colours, which the limits below allow for.
    s.fill.from = {0, 0}, s.fill.to = {10, 0};
    auto c = clipOf({s});
    c->setPosition(50, 0);
    c->setScaleX(4);
    stage->addChild(c);
    renderStage(*stage, out, {}, nullptr, kWhite);
    uint32_t left = out.at(50, 5), right = out.at(89, 5), mid = out.at(70, 5);
    EXPECT_GT((left >> 16) & 0xFF, 245u);
    EXPECT_LT(left & 0xFF, 10u);
    EXPECT_LT((right >> 16) & 0xFF, 10u);
    EXPECT_GT(right & 0xFF, 245u);
    EXPECT_NEAR(int((mid >> 16) & 0xFF), 128, 8);
}

TEST_F(RenderTree, CodeLinesDrawUnderTheShapes) {
    auto c = clipOf({square(30, 0, 20, {0, 255, 0, 255})});
    // Width 4 around y = 10 covers rows 8 to 11. The line runs from x 10 to 60 and the square
    // covers x 30 to 50, so the line must show on both sides of it.
    c->lineStyle(4, {255, 0, 0, 255});
    c->moveTo(10, 10);
    c->lineTo(60, 10);
    stage->addChild(c);
    renderStage(*stage, out, {}, nullptr, kWhite);
    EXPECT_EQ(out.at(20, 10), 0xFFFF0000u);
    EXPECT_EQ(out.at(40, 10), 0xFF00FF00u);  // the square covers the line
    EXPECT_EQ(out.at(55, 10), 0xFFFF0000u);
}

TEST_F(RenderTree, TextFieldsGoToThePainter) {
    auto parent = clipOf({});
    parent->setPosition(10, 20);
    parent->setAlpha(0.5);
    auto field = std::make_shared<TextField>();
    field->style.w = 50, field->style.h = 20;
    field->setText("hello");
    field->setPosition(5, 0);
    parent->addChild(field);
    stage->addChild(parent);
    RecordingText text;
    RenderStats st = renderStage(*stage, out, Matrix::fromParts(0, 0, 2, 2, 0), &text, kWhite);
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0].text, "hello");
    // The positions add up to (10 + 5, 20 + 0) = (15, 20), and the device matrix doubles that to
    // (30, 40). The painter gets the finished matrix and alpha and need not know the parents.
    EXPECT_DOUBLE_EQ(text.calls[0].m.tx, 30);
    EXPECT_DOUBLE_EQ(text.calls[0].m.ty, 40);
    EXPECT_DOUBLE_EQ(text.calls[0].m.a, 2);
    EXPECT_DOUBLE_EQ(text.calls[0].alpha, 0.5);
    EXPECT_EQ(st.texts, 1);
    // Without a painter the text is skipped.
    EXPECT_EQ(renderStage(*stage, out, {}, nullptr, kWhite).texts, 0);
}

TEST_F(RenderTree, SubtreesOffTheRasterAreCulled) {
    auto far = clipOf({square(0, 0, 10, kBlack)});
    far->setPosition(5000, 0);
    auto near = clipOf({square(0, 0, 10, kBlack)});
    stage->addChild(far);
    stage->addChild(near);
    // Zoomed 13x around the near square: the far one is way off.
    RenderStats st = renderStage(*stage, out, Matrix::fromParts(-20, -20, 13, 13, 0), nullptr, kWhite);
    // The far clip is missing from the count, so it is dropped before it is visited and not after
    // its shapes were tried.
    EXPECT_EQ(st.clips, 2);  // stage and near
    EXPECT_EQ(st.shapes, 1);
    EXPECT_EQ(cov(out, 50, 50), 1);
}

TEST_F(RenderTree, GlowDrawsAHaloAroundTheClip) {
    auto item = clipOf({square(0, 0, 20, kBlack)});
    item->setPosition(40, 30);
    stage->addChild(item);
    renderStage(*stage, out, {}, nullptr, kWhite);
    // The item covers x 40 to 60 and y 30 to 50, so this pixel lies outside it. White here shows
    // that colour found beside the item later comes from the glow.
    EXPECT_EQ(out.at(37, 40), 0xFFFFFFFFu);

    Glow g;
    g.color = 0xFF0000, g.blurX = g.blurY = 8, g.strength = 2;
    item->setFilters({g});
    renderStage(*stage, out, {}, nullptr, kWhite);
    // One and four pixels left of the item's edge. Red over white keeps the red channel at 255 and
    // lowers blue, so less blue means a stronger halo.
    uint32_t near = out.at(39, 40), farther = out.at(36, 40);
    EXPECT_EQ((near >> 16) & 0xFF, 0xFFu);
    EXPECT_LT(near & 0xFF, 0x80u);  // strongly red next to the edge
    EXPECT_GT(farther & 0xFF, near & 0xFF);  // fading out
    EXPECT_EQ(out.at(20, 40), 0xFFFFFFFFu);  // gone well away from it
    EXPECT_EQ(out.at(50, 40), 0xFF000000u);  // the clip draws over its halo
}

}  // namespace
}  // namespace rt
