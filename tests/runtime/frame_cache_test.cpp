// Drawing less for the same pixels: frames drawn through a frame cache redraw only where
// something changed, and what an opaque rectangle covers is skipped; either way every pixel
// comes out as a whole frame drawn afresh would have it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "hand_content.h"
#include "runtime/render/renderer.h"

namespace {

using namespace handmade;

struct Change {
    std::string name;
    std::function<void(rt::Clip& root)> apply;
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

rt::ShapeDef tinted(rt::ShapeDef s, uint8_t r, uint8_t g, uint8_t b, double alpha = 1) {
    s.fill.color = {r, g, b, 255};
    s.alpha = alpha;
    return s;
}

class FrameCacheTest : public RuntimeTest, public ::testing::WithParamInterface<Change> {
protected:
    FrameCacheTest() {
        content.symbol("red").elements.push_back(tinted(box(0, 0, 60, 40), 200, 20, 20));
        content.symbol("blue").elements.push_back(tinted(ellipse(0, 0, 50, 50), 20, 20, 200, 0.6));
        rt::Symbol& two = content.symbol("two", 2);
        two.elements.push_back(tinted(box(0, 0, 30, 30), 20, 160, 20));
        two.elements.push_back(tinted(box(10, 10, 30, 30, {2, 2}), 200, 200, 20));
    }
    void SetUp() override {
        add("red", "a", nullptr, 10, 10);
        add("blue", "b", nullptr, 40, 20);
        rt::Clip* g = add("red", "g", nullptr, 100, 60);
        add("two", "t", g, 5, 5)->stop();
    }
    rt::Raster draw(rt::FrameCache* cache) {
        if (cache) {
            rt::renderStage(rt().stage(), cached, {}, nullptr, {255, 255, 255, 255}, *cache);
            return cached;
        }
        rt::Raster r(200, 140);
        rt::renderStage(rt().stage(), r, {}, nullptr, {255, 255, 255, 255});
        return r;
    }
    rt::Raster cached{200, 140};
};

TEST_P(FrameCacheTest, AChangedFrameIsDrawnOnlyWhereItChangedAndExactlyAsAWholeOne) {
    rt::FrameCache cache;
    draw(&cache);
    EXPECT_DOUBLE_EQ(cache.changed.w * cache.changed.h, 200 * 140);  // the first frame is whole
    draw(&cache);
    EXPECT_TRUE(cache.changed.empty());  // nothing changed, nothing drawn
    GetParam().apply(root());
    rt::Raster got = draw(&cache), want = draw(nullptr);
    EXPECT_EQ(std::memcmp(got.pixels(), want.pixels(), 200 * 140 * 4), 0);
    EXPECT_FALSE(cache.changed.empty());
    EXPECT_LT(cache.changed.w * cache.changed.h, 200 * 140 / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameCacheTest,
    ::testing::Values(
        Change{"Moved", [](rt::Clip& r) { r.child("b")->setX(45); }},
        Change{"Hidden", [](rt::Clip& r) { r.child("b")->setVisible(false); }},
        Change{"Faded", [](rt::Clip& r) { r.child("a")->setAlpha(0.5); }},
        Change{"BroughtToTheTop", [](rt::Clip& r) { r.addChild(r.child("a")->self()); }},
        Change{"Removed", [](rt::Clip& r) { r.removeChild(r.child("a")); }},
        Change{"FrameOfAChild", [](rt::Clip& r) { r.find("g.t")->gotoAndStop(2); }},
        Change{"Glowing", [](rt::Clip& r) { r.child("a")->setFilters({rt::Glow{}}); }},
        Change{"LinesDrawn", [](rt::Clip& r) {
                   rt::Clip* a = r.child("a");
                   a->lineStyle(2, {0, 0, 0, 255});
                   a->moveTo(5, 5);
                   a->lineTo(50, 30);
               }}),
    ByName{});

}  // namespace

namespace {

using namespace handmade;

class CoverTest : public RuntimeTest {};

// What an opaque upright rectangle covers entirely is not drawn; a faded or turned cover, or a
// shape reaching out from under it, is drawn as usual.
TEST_F(CoverTest, ShapesWhollyUnderAnOpaqueRectangleAreNotDrawn) {
    content.symbol("small").elements.push_back(tinted(ellipse(0, 0, 20, 20), 20, 20, 200));
    content.symbol("cover").elements.push_back(tinted(box(0, 0, 100, 100), 90, 90, 90));
    add("small", "under1", nullptr, 20, 20);
    add("small", "under2", nullptr, 50, 40);
    add("small", "sticksOut", nullptr, 95, 50);
    rt::Clip* cover = add("cover", "cover", nullptr, 10, 10);
    auto draw = [&] {
        rt::Raster r(200, 140);
        return rt::renderStage(rt().stage(), r, {}, nullptr, {255, 255, 255, 255}).shapes;
    };
    EXPECT_EQ(draw(), 2);  // the cover and the one reaching out
    cover->setAlpha(0.99);
    EXPECT_EQ(draw(), 4);
    cover->setAlpha(1);
    cover->setRotation(1);
    EXPECT_EQ(draw(), 4);
}

}  // namespace
