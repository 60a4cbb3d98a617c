// One geometry for drawing, touching and bounds: a touch lands where the shape is drawn, at any
// zoom; strokes pad bounds and touches alike; bounds follow every change under a clip.
#include <gtest/gtest.h>

#include "hand_content.h"
#include "runtime/geometry.h"
#include "runtime/render/renderer.h"

namespace {

using namespace handmade;

struct AgreeCase {
    std::string name;
    rt::ShapeDef shape;
    double scale;
    friend void PrintTo(const AgreeCase& c, std::ostream* os) { *os << c.name; }
};

rt::ShapeDef stroked(rt::ShapeDef s, double width, bool fill) {
    s.fill.on = fill;
    s.stroke.on = true, s.strokeWidth = width;
    return s;
}

rt::ShapeDef kind(rt::ShapeDef s, rt::ShapeKind k, double radius = 0) {
    s.kind = k, s.radius = radius;
    return s;
}

rt::ShapeDef polyline(std::vector<rt::Point> pts, rt::ShapeKind k) {
    rt::ShapeDef s;
    s.kind = k, s.points = std::move(pts);
    s.fill.on = k == rt::ShapeKind::Polygon;
    s.stroke.on = k == rt::ShapeKind::Line, s.strokeWidth = 3;
    return s;
}

rt::ShapeDef curvyPath() {
    rt::ShapeDef s;
    s.kind = rt::ShapeKind::Path;
    s.path = {{'M', {2, 20}}, {'Q', {20, -10, 38, 20}}, {'C', {30, 40, 10, 40, 2, 20}}, {'Z', {}}};
    s.fill.on = true;
    return s;
}

class HitsWhereDrawn : public RuntimeTest, public ::testing::WithParamInterface<AgreeCase> {};

// Every pixel the shape covers fully takes the touch at its centre; every pixel it leaves
// blank does not. Only pixels on the anti-aliased edge may go either way.
TEST_P(HitsWhereDrawn, TouchesLandOnFullyDrawnPixelsAndMissBlankOnes) {
    const AgreeCase& c = GetParam();
    content.symbol("s").elements.push_back(c.shape);
    rt::Clip* clip = add("s", "s", nullptr, 3, 3);
    clip->setScaleX(c.scale), clip->setScaleY(c.scale);
    int size = int(48 * c.scale) + 8;
    rt::Raster r(size, size);
    rt::renderStage(rt().stage(), r, {}, nullptr, {255, 255, 255, 255});
    int full = 0, blank = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t px = r.at(x, y);
            bool hit = rt().hitTarget({x + 0.5, y + 0.5}) == clip;
            if (px == 0xFF000000u) {
                ++full;
                EXPECT_TRUE(hit) << x << "," << y;
            } else if (px == 0xFFFFFFFFu) {
                ++blank;
                EXPECT_FALSE(hit) << x << "," << y;
            }
        }
    EXPECT_GT(full, 10);
    EXPECT_GT(blank, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HitsWhereDrawn,
    ::testing::Values(AgreeCase{"Ellipse", ellipse(0, 0, 40, 24), 1}, AgreeCase{"EllipseZoomed", ellipse(0, 0, 40, 24), 7},
                      AgreeCase{"RoundRect", kind(box(0, 0, 40, 30), rt::ShapeKind::RoundRect, 12), 1},
                      AgreeCase{"RoundRectZoomed", kind(box(0, 0, 40, 30), rt::ShapeKind::RoundRect, 12), 5},
                      AgreeCase{"StrokedRect", stroked(box(4, 4, 30, 30), 4, false), 1},
                      AgreeCase{"StrokedEllipseZoomed", stroked(ellipse(4, 4, 30, 20), 3, false), 4},
                      AgreeCase{"ThinStroke", stroked(box(4, 4, 30, 30), 0.5, false), 4},
                      AgreeCase{"Polygon", polyline({{0, 0}, {40, 10}, {10, 40}}, rt::ShapeKind::Polygon), 1},
                      AgreeCase{"Line", polyline({{2, 2}, {40, 30}, {10, 40}}, rt::ShapeKind::Line), 2},
                      AgreeCase{"CurvedPath", curvyPath(), 1}, AgreeCase{"CurvedPathZoomed", curvyPath(), 6}),
    ByName{});

TEST(ShapeGeometry, AStrokePadsBoundsAndTouchesByHalfItsWidthAndAtLeastHalfAUnit) {
    for (double w : {0.5, 1.0, 6.0}) {
        rt::ShapeDef s = stroked(box(10, 10, 20, 20), w, false);
        double pad = std::max(w, 1.0) / 2;  // at scale 1
        rt::Rect b = rt::shapeBounds(s);
        EXPECT_DOUBLE_EQ(b.x, 10 - pad) << w;
        EXPECT_DOUBLE_EQ(b.w, 20 + 2 * pad) << w;
        EXPECT_TRUE(rt::shapeHit(s, {10 - pad + 0.01, 20})) << w;
        EXPECT_FALSE(rt::shapeHit(s, {10 - pad - 0.01, 20})) << w;
        EXPECT_FALSE(rt::shapeHit(s, {20, 20})) << w;  // a stroke alone leaves the middle free
    }
    EXPECT_EQ(rt::strokePad(box(0, 0, 1, 1)), 0);  // no stroke, no pad
}

TEST(ShapeGeometry, ACopyOfAShapeKeepsNothingOfTheOriginalsGeometry) {
    rt::ShapeDef s = box(0, 0, 10, 10);
    EXPECT_TRUE(rt::shapeHit(s, {5, 5}));
    rt::ShapeDef moved = s;
    moved.x = 100;
    EXPECT_FALSE(rt::shapeHit(moved, {5, 5}));
    EXPECT_TRUE(rt::shapeHit(moved, {105, 5}));
    EXPECT_DOUBLE_EQ(rt::shapeBounds(moved).x, 100);
}

class BoundsTest : public RuntimeTest {};

// Bounds are kept between changes; each kind of change under a clip shows in them at once.
TEST_F(BoundsTest, BoundsFollowEveryChangeUnderAClip) {
    rt::Symbol& two = content.symbol("two", 2);
    two.elements.push_back(box(0, 0, 10, 10));
    two.elements.push_back(box(0, 0, 50, 10, {2, 2}));
    rt::Clip* p = add("sq", "p");
    rt::Clip* k = add("two", "k", p, 20, 0);
    k->stop();
    auto width = [&] { return p->bounds().w; };
    EXPECT_DOUBLE_EQ(width(), 100);
    k->setX(200);  // a child moves
    EXPECT_DOUBLE_EQ(width(), 210);
    k->gotoAndStop(2);  // a child's frame shows more
    EXPECT_DOUBLE_EQ(width(), 250);
    k->setScaleX(2);
    EXPECT_DOUBLE_EQ(width(), 300);
    rt::Clip* g = add("sq", "g", k, 0, 0);  // a grandchild comes
    g->setX(400);
    EXPECT_DOUBLE_EQ(width(), 200 + 2 * 500);
    k->removeChild(g);  // and goes
    EXPECT_DOUBLE_EQ(width(), 300);
    k->lineStyle(1, {});  // lines drawn by code
    k->moveTo(0, 0);
    k->lineTo(300, 0);
    EXPECT_DOUBLE_EQ(width(), 200 + 2 * 300.5);
    k->clearGraphics();
    p->removeChild(k);
    EXPECT_DOUBLE_EQ(width(), 100);
}

}  // namespace
