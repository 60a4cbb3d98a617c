// The display tree: parents and paths, transforms and bounds, hit tests, drawing, filters, text.
#include <gtest/gtest.h>

#include <cmath>

#include "hand_content.h"

namespace {

using namespace handmade;
using Strings = std::vector<std::string>;

// Joins the child names in `children()` order, lowest in the stack first, so one string comparison
// checks both membership and order. The comma goes in once `out` holds something; a clip without
// children gives an empty string.
std::string names(const rt::Clip& c) {
    std::string out;
    for (auto& k : c.children()) out += (out.empty() ? "" : ",") + k->name();
    return out;
}

// The tolerance is absolute. These rectangles are results of matrix products and inverses, so
// exact comparison could fail on rounding alone.
void expectRect(const rt::Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.w, w, 1e-9);
    EXPECT_NEAR(r.h, h, 1e-9);
}

class ClipTest : public RuntimeTest {
protected:
    // Symbols go into `content` here, before `rt()` builds the runtime on first use. "disc" fills
    // the same 100 x 100 box as "sq" but leaves its corners blank, which tells box tests from
    // shape tests; "empty" draws nothing.
    ClipTest() {
        content.symbol("empty");
        content.symbol("disc").elements.push_back(ellipse(0, 0, 100, 100));
    }
};

// --- the tree

TEST_F(ClipTest, ChildrenAreFoundByNameAndByPath) {
    rt::Clip* a = add("sq", "a");
    rt::Clip* b = add("sq", "b", a);
    rt::Clip* c = add("sq", "c", b);
    EXPECT_EQ(root().child("a"), a);
    EXPECT_EQ(root().child("b"), nullptr);  // not a grandchild
    EXPECT_EQ(root().find("a.b.c"), c);
    EXPECT_EQ(a->find("b"), b);
    // A path fails as a whole: here the middle name is missing, and in the next line the name
    // after the last clip is.
    EXPECT_EQ(root().find("a.x.c"), nullptr);
    EXPECT_EQ(root().find("a.b.c.d"), nullptr);

    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(a->parent(), &root());
    EXPECT_EQ(root().parent(), &rt().stage());
    EXPECT_EQ(c->root(), &root());
    EXPECT_TRUE(root().contains(c));
    EXPECT_FALSE(c->contains(a));
    EXPECT_TRUE(c->onStage());
}

TEST_F(ClipTest, AClipOffTheStageHasNoRoot) {
    rt::ClipPtr loose = rt().create("sq");
    rt::ClipPtr inner = rt().create("sq");
    loose->addChild(inner);
    // Starts the runtime, so a main timeline exists. The null roots below then come from the clips
    // being detached, not from there being no root yet.
    root();
    EXPECT_EQ(loose->root(), nullptr);
    EXPECT_EQ(inner->root(), nullptr);
    root().addChild(loose);
    // Only `loose` was attached, yet `inner` has a root as well: the answer depends on the chain
    // of parents, not on the clip that was added.
    EXPECT_EQ(inner->root(), &root());
}

TEST_F(ClipTest, ChildrenAreAddedRemovedAndOrdered) {
    rt::Clip* p = add("sq", "p");
    rt::Clip* x = add("sq", "x", p);
    add("sq", "y", p);
    rt::ClipPtr z = rt().create("sq");
    z->setName("z");
    // Index 0 is the bottom of the stack. `add` would have put the clip on top, so this one is
    // made by hand.
    p->addChildAt(z, 0);
    EXPECT_EQ(names(*p), "z,x,y");
    p->addChild(z);  // again: moves to the top
    EXPECT_EQ(names(*p), "x,y,z");

    // Holds a reference across the removal, so `x` can still be read once the parent has let go of
    // it.
    rt::ClipPtr keep = x->self();
    p->removeChild(x);
    EXPECT_EQ(names(*p), "y,z");
    EXPECT_EQ(x->parent(), nullptr);
    EXPECT_FALSE(x->onStage());
    z->removeFromParent();
    EXPECT_EQ(names(*p), "y");
    p->removeChild(x);  // no longer its child: nothing happens

    // A clip cannot go under itself.
    rt::Clip* q = add("sq", "q", p);
    // `q` is already under `p`, so this would close the loop p > q > p. The call is refused
    // without side effects: `p` stays under the root and `q` gains no child.
    q->addChild(p->self());
    EXPECT_EQ(p->parent(), &root());
    EXPECT_EQ(q->children().size(), 0u);
}

// --- display properties and geometry

TEST_F(ClipTest, DisplayPropertiesReadBackAsSet) {
    rt::Clip* c = add("sq", "c");
    c->setPosition(5, -7);
    c->setScaleX(2), c->setScaleY(0.5);
    c->setRotation(30);
    c->setAlpha(0.25);
    c->setVisible(false);
    EXPECT_EQ(c->x(), 5);
    EXPECT_EQ(c->y(), -7);
    EXPECT_EQ(c->scaleX(), 2);
    EXPECT_EQ(c->scaleY(), 0.5);
    EXPECT_EQ(c->rotation(), 30);
    EXPECT_EQ(c->alpha(), 0.25);
    EXPECT_FALSE(c->visible());
}

TEST_F(ClipTest, WidthAndHeightAreTheBoundsTimesTheScale) {
    rt::Clip* c = add("sq", "c", nullptr, 40, 40);
    add("sq", "k", c, 50, 20);  // bounds 0,0 .. 150,120
    EXPECT_DOUBLE_EQ(c->width(), 150);
    EXPECT_DOUBLE_EQ(c->height(), 120);
    // Size is the unscaled bounds times the scale: 150 * 2 = 300 and 120 * 0.5 = 60. The clip's
    // own position of 40,40 plays no part.
    c->setScaleX(2), c->setScaleY(0.5);
    EXPECT_DOUBLE_EQ(c->width(), 300);
    EXPECT_DOUBLE_EQ(c->height(), 60);

    // Setting a size solves for the scale from the unscaled bounds, whatever the scale was before:
    // 75 / 150 = 0.5 and 240 / 120 = 2.
    c->setWidth(75);
    c->setHeight(240);
    EXPECT_DOUBLE_EQ(c->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(c->scaleY(), 2);

    // Turning a clip leaves its size alone, so setting it back changes nothing.
    c->setRotation(45);
    EXPECT_DOUBLE_EQ(c->width(), 75);
    c->setWidth(c->width());
    EXPECT_DOUBLE_EQ(c->scaleX(), 0.5);

    // A mirrored clip stays mirrored.
    c->setScaleX(-1);
    EXPECT_DOUBLE_EQ(c->width(), 150);
    c->setWidth(300);
    EXPECT_DOUBLE_EQ(c->scaleX(), -2);

    // Nothing drawn: no size, and no scale can give it one.
    rt::Clip* e = add("empty", "e");
    EXPECT_EQ(e->width(), 0);
    // The unscaled width is 0, so 10 / 0 has no answer; the scale must stay at 1 rather than
    // become infinite.
    e->setWidth(10);
    EXPECT_EQ(e->scaleX(), 1);
}

TEST_F(ClipTest, TheMatrixMapsBetweenAClipAndTheStage) {
    rt::Clip* c = add("sq", "c", nullptr, 10, 20);
    c->setScaleX(2), c->setScaleY(2);
    c->setRotation(90);
    rt::Matrix m = c->matrix();
    // For scale 2 and 90 degrees, a = 2 cos 90 = 0, b = 2 sin 90 = 2, c = -2 and d = 0. The cosine
    // is not exactly 0 in floating point, hence the tolerance; the offsets are the position itself
    // and compare exactly.
    EXPECT_NEAR(m.a, 0, 1e-12);
    EXPECT_NEAR(m.b, 2, 1e-12);
    EXPECT_NEAR(m.c, -2, 1e-12);
    EXPECT_NEAR(m.d, 0, 1e-12);
    EXPECT_EQ(m.tx, 10);
    EXPECT_EQ(m.ty, 20);

    root().setPosition(100, 0);
    rt::Clip* k = add("sq", "k", c, 5, 0);
    rt::Point g = k->localToGlobal({0, 0});
    EXPECT_NEAR(g.x, 110, 1e-9);  // 100 + 10, then 5 turned down and doubled
    EXPECT_NEAR(g.y, 30, 1e-9);
    rt::Point back = k->globalToLocal(g);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The origin alone would mostly test the offsets. A point away from it also takes the turn and
    // the scale through the inverse and back.
    rt::Point q = k->globalToLocal({123, 45});
    rt::Point there = k->localToGlobal(q);
    EXPECT_NEAR(there.x, 123, 1e-9);
    EXPECT_NEAR(there.y, 45, 1e-9);
}

TEST_F(ClipTest, BoundsAreGivenInAnyClipsCoordinates) {
    rt::Clip* p = add("sq", "p", nullptr, 100, 50);
    p->setScaleX(2), p->setScaleY(2);
    rt::Clip* k = add("sq", "k", p, 150, 10);
    k->setScaleX(0.5), k->setScaleY(0.5);
    expectRect(k->bounds(), 0, 0, 100, 100);
    expectRect(k->bounds(p), 150, 10, 50, 50);
    // Both scales and both offsets combine: x = 100 + 2 * 150 = 400, y = 50 + 2 * 10 = 70, and the
    // side is 100 * 0.5 * 2 = 100.
    expectRect(k->bounds(&rt().stage()), 400, 70, 100, 100);
    // In its own coordinates `p` joins its square, 0 to 100, with the child, 150 to 200 across and
    // 10 to 60 down. The gap between them counts, giving 200 x 100.
    expectRect(p->bounds(), 0, 0, 200, 100);
    // Going from parent to child inverts the placement: x = (0 - 150) / 0.5 = -300, y = (0 - 10) /
    // 0.5 = -20, and 200 x 100 doubles to 400 x 200.
    expectRect(p->bounds(k), -300, -20, 400, 200);
}

// `other` and `otherScale` place a "sq" directly under the main timeline, which stays at the
// origin, so the numbers read as stage coordinates.
struct OverlapCase {
    std::string name;
    rt::Point other;
    double otherScale;
    bool overlaps;
    friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class OverlapTest : public ClipTest, public ::testing::WithParamInterface<OverlapCase> {};

// `a` is a disc under a parent at 100,100 scaled by 2: its box covers 100,100 .. 300,300 on the stage.
TEST_P(OverlapTest, HitTestObjectComparesBoundingBoxesOnTheStage) {
    rt::Clip* p = add("empty", "p", nullptr, 100, 100);
    p->setScaleX(2), p->setScaleY(2);
    rt::Clip* a = add("disc", "a", p);
    rt::Clip* b = add("sq", "b", nullptr, GetParam().other.x, GetParam().other.y);
    b->setScaleX(GetParam().otherScale), b->setScaleY(GetParam().otherScale);
    // Asked both ways round, since the answer must not depend on which clip is the caller. The two
    // have different parents, so comparing local boxes would go wrong.
    EXPECT_EQ(a->hitTestObject(*b), GetParam().overlaps);
    EXPECT_EQ(b->hitTestObject(*a), GetParam().overlaps);
}

// The corner case covers 101 to 111 on both axes, inside the box but more than 100 from the disc's
// centre at 200,200. The two misses leave a gap of one unit: 301 against 300, and a lower edge at
// 99 against 100.
INSTANTIATE_TEST_SUITE_P(Boxes, OverlapTest,
                         ::testing::Values(OverlapCase{"Overlapping", {250, 250}, 1, true},
                                           OverlapCase{"Inside", {150, 150}, 0.1, true},
                                           OverlapCase{"InTheBoxCornerOutsideTheDisc", {101, 101}, 0.1, true},
                                           OverlapCase{"Apart", {301, 100}, 1, false},
                                           OverlapCase{"AboveIt", {100, 0}, 0.99, false}),
                         ByName{});

TEST_F(ClipTest, HitTestPointFollowsTheShapesOfAClipAndItsChildren) {
    rt::Clip* p = add("empty", "p", nullptr, 100, 100);
    rt::Clip* d = add("disc", "d", p);
    EXPECT_TRUE(p->hitTestPoint({150, 150}));
    EXPECT_TRUE(d->hitTestPoint({150, 150}));
    // 105,105 lies about 64 from the disc's centre at 150,150, and the radius is 50.
    EXPECT_FALSE(p->hitTestPoint({105, 105}));  // in the disc's box, outside the disc
    EXPECT_FALSE(p->hitTestPoint({250, 150}));
    // `p` draws nothing itself, so once its only child is hidden nothing is left to hit.
    d->setVisible(false);
    EXPECT_FALSE(p->hitTestPoint({150, 150}));
}

// --- drawing, filters, text

TEST_F(ClipTest, DrawnLinesShowAndTakeTouchesUntilCleared) {
    rt::Clip* c = add("empty", "c", nullptr, 100, 100);
    rt::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    c->lineStyle(4, red);
    c->moveTo(0, 0);
    c->lineTo(100, 0);
    c->lineTo(100, 100);
    // One `moveTo` and two `lineTo` calls in one style make a single line of three points, not two
    // segments.
    ASSERT_EQ(c->lines().size(), 1u);
    const rt::DrawnLine& l = c->lines()[0];
    ASSERT_EQ(l.points.size(), 3u);
    EXPECT_EQ(l.points[1].x, 100);
    EXPECT_EQ(l.points[2].y, 100);
    EXPECT_EQ(l.width, 4);
    EXPECT_EQ(l.color, red);
    // The clip sits at 100,100, so this is 50,1 in its own coordinates: one unit off the line's
    // middle, within the half width of 2.
    EXPECT_EQ(rt().hitTarget({150, 101}), c);
    EXPECT_EQ(rt().hitTarget({150, 150}), nullptr);  // inside the corner, not on the line

    // Moving the pen draws nothing; a new style goes on from the pen.
    c->moveTo(0, 50);
    EXPECT_EQ(rt().hitTarget({100, 150}), nullptr);
    c->lineStyle(2, blue);
    c->lineTo(50, 50);
    ASSERT_EQ(c->lines().size(), 2u);
    EXPECT_EQ(c->lines()[1].points.front().y, 50);
    EXPECT_EQ(c->lines()[1].color, blue);
    EXPECT_EQ(rt().hitTarget({125, 150}), c);
    // The first line spans 0 to 100 and reaches 2 further on each side: 104. The second starts at
    // x = 0 with a half width of 1, so it adds nothing.
    EXPECT_NEAR(c->width(), 104, 1e-9);  // the stroke's half width on each side

    c->clearGraphics();
    EXPECT_TRUE(c->lines().empty());
    EXPECT_EQ(rt().hitTarget({150, 101}), nullptr);
    EXPECT_EQ(c->width(), 0);
}

TEST_F(ClipTest, FiltersAreKeptAsGiven) {
    rt::Clip* c = add("sq", "c");
    rt::Glow glow;
    glow.color = 0xFFFFFF, glow.alpha = 7, glow.blurX = glow.blurY = 7, glow.strength = 7, glow.quality = 7;
    c->setFilters({glow});
    ASSERT_EQ(c->filters().size(), 1u);
    EXPECT_EQ(c->filters()[0], glow);
    // Setting filters replaces the whole list, so an empty list removes them.
    c->setFilters({});
    EXPECT_TRUE(c->filters().empty());
}

TEST_F(ClipTest, TextFieldsHoldTheirTextAndStyle) {
    rt::TextDef def;
    def.name = "score", def.text = "12", def.x = 30, def.y = 40, def.w = 80, def.h = 20, def.size = 18;
    rt::ClipPtr made = rt().createText(def);
    rt::TextField* t = made->asText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "score");
    EXPECT_EQ(t->text(), "12");
    EXPECT_EQ(t->style.size, 18);
    EXPECT_EQ(t->x(), 30);
    // Bounds are in the field's own coordinates: they start at 0,0 with the defined size, and the
    // position 30,40 does not show.
    expectRect(t->bounds(), 0, 0, 80, 20);
    t->setText("13");
    EXPECT_EQ(t->text(), "13");
    EXPECT_EQ(rt().create("sq")->asText(), nullptr);

    // Placed by a timeline on the frames of its span.
    def.span = {2, 2};
    auto& board = content.symbol("board", 2);
    board.elements.push_back(def);
    rt::Clip* b = add("board", "board");
    b->stop();
    EXPECT_EQ(b->child("score"), nullptr);
    b->gotoAndStop(2);
    ASSERT_NE(b->child("score"), nullptr);
    ASSERT_NE(b->child("score")->asText(), nullptr);
    // Still "12", although `t` was changed to "13": the timeline builds a new field from the
    // definition.
    EXPECT_EQ(b->child("score")->asText()->text(), "12");
}

}  // namespace
