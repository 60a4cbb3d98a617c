// Pointer input: which clip a touch lands on, and where the event goes from there.
#include <gtest/gtest.h>

#include "hand_content.h"

namespace {

using namespace handmade;
using rt::EventType;
using Strings = std::vector<std::string>;

// The scene, bottom first (stage coordinates):
//   floor  800 x 800 square at 0,0 (under everything)
//   zero   square at 600,600 squashed to no width
//   disc   ellipse in the box 100,100 .. 200,200
//   hidden square 300,100 .. 400,200, invisible; its child "inside" covers 350,150 .. 400,200
//   ghost  square 500,100 .. 600,200 taking no input itself; its child "core" covers 525,125 .. 575,175
//   group  square 100,400 .. 200,500, its children's touches its own; child "part" covers 200,400 .. 300,500
//   pill   rounded square 300,400 .. 400,500, corner radius 30
//   outer  square at 500,400 at half size; its child "nested" covers 550,450 .. 600,500
//   clear  fully transparent square 650,250 .. 750,350 (an invisible hotspot)
class InputTest : public RuntimeTest {
protected:
    // All symbols are registered before the first `add`, which creates the runtime. The order of
    // the `add` calls is the stacking order, so the floor must come first.
    void SetUp() override {
        content.symbol("disc").elements.push_back(ellipse(0, 0, 100, 100));
        auto pill = box(0, 0, 100, 100);
        pill.kind = rt::ShapeKind::RoundRect, pill.radius = 30;
        content.symbol("pill").elements.push_back(pill);
        auto clear = box(0, 0, 100, 100);
        // Both the shape's alpha and its fill's alpha are zero, while the fill itself stays on.
        // That keeps the shape touchable although nothing of it shows.
        clear.alpha = 0, clear.fill.color.a = 0;
        content.symbol("clear").elements.push_back(clear);

        floor = add("sq", "floor");
        floor->setScaleX(8), floor->setScaleY(8);
        // A zero scale gives a matrix with no inverse, so a stage point cannot be mapped into this
        // clip; the hit test has to pass over it.
        add("sq", "zero", nullptr, 600, 600)->setScaleX(0);
        disc = add("disc", "disc", nullptr, 100, 100);
        rt::Clip* hidden = add("sq", "hidden", nullptr, 300, 100);
        add("sq", "inside", hidden, 50, 50)->setScaleX(0.5);
        hidden->find("inside")->setScaleY(0.5);
        hidden->setVisible(false);
        rt::Clip* ghost = add("sq", "ghost", nullptr, 500, 100);
        // Turns off input for the clip itself but not for its children, so "core" can still be a
        // target.
        ghost->mouseEnabled = false;
        rt::Clip* core = add("sq", "core", ghost, 25, 25);
        core->setScaleX(0.5), core->setScaleY(0.5);
        group = add("sq", "group", nullptr, 100, 400);
        // The opposite case: touches on children are credited to the group. "part" lies beside the
        // group's own square, not over it, so a touch there can come through the child alone.
        group->mouseChildren = false;
        add("sq", "part", group, 100, 0);
        add("pill", "pill", nullptr, 300, 400);
        outer = add("sq", "outer", nullptr, 500, 400);
        outer->setScaleX(0.5), outer->setScaleY(0.5);
        // The parent's half scale applies to position and size: 500 + 100 * 0.5 = 550 across, 400
        // + 50 = 450 down, and a side of 50.
        nested = add("sq", "nested", outer, 100, 100);
        add("clear", "clear", nullptr, 650, 250);
    }

    // Notes "LABEL TYPE on TARGET" and checks that the handler sees its own clip as the current target.
    void watch(rt::Clip& c, const std::string& label, EventType type) {
        // Indexed by the enum's number, so the words must stay in the order of `EventType`;
        // reordering the enum would mislabel the log without an error.
        static const char* names[] = {"down", "up", "click", "move"};
        std::string what = names[int(type)];
        // The key joins label and event, so each watch has its own identity and is not dropped as
        // a duplicate. The label is captured by copy because the argument is gone when the handler
        // runs; the clip is captured by reference and must outlive its listener.
        c.addEventListener(type, {this, label + what, [this, &c, label, what](rt::Event& e) {
                                      EXPECT_EQ(e.currentTarget, &c) << label;
                                      log.push_back(label + " " + what + " on " + e.target->name());
                                  }});
    }
    void watchAll(rt::Clip& c, const std::string& label) {
        for (auto t : {EventType::PointerDown, EventType::PointerUp, EventType::Click, EventType::PointerMove})
            watch(c, label, t);
    }
    // Nothing sends a click directly: the runtime raises it on the up, when the down landed on the
    // same clip.
    void click(rt::Point p) {
        rt().pointerDown(p);
        rt().pointerUp(p);
    }

    // Plain pointers into the display tree, which owns the clips. A test that takes one off the
    // stage must hold a reference first.
    rt::Clip* floor = nullptr;
    rt::Clip* disc = nullptr;
    rt::Clip* group = nullptr;
    rt::Clip* outer = nullptr;
    rt::Clip* nested = nullptr;
};

struct HitCase {
    std::string name;
    rt::Point at;
    std::string target;  // empty: the stage
    friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
};

// `SetUp` runs for each row, so every point is tried on a fresh scene.
class HitTest : public InputTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, TheTopmostClipTakingInputUnderThePointIsTheTarget) {
    rt::Clip* hit = rt().hitTarget(GetParam().at);
    // `hitTarget` gives null where no clip is hit, and the empty name stands for that in the
    // table.
    EXPECT_EQ(hit ? hit->name() : "", GetParam().target);
}

// In the rounded corner, 302,402 is about 40 from the corner circle's centre at 330,430, beyond
// the radius of 30. The floor ends at 800, so a miss elsewhere still reports "floor", and 900,900
// is the one point with nothing under it.
INSTANTIATE_TEST_SUITE_P(Scene, HitTest,
                         ::testing::Values(HitCase{"InsideAnEllipse", {150, 150}, "disc"},
                                           HitCase{"InAnEllipsesBoxOutsideTheEllipse", {105, 105}, "floor"},
                                           HitCase{"OnAHiddenClip", {310, 110}, "floor"},
                                           HitCase{"OnAHiddenClipsChild", {375, 175}, "floor"},
                                           HitCase{"OnTheShapeOfAClipTakingNoInput", {510, 110}, "floor"},
                                           HitCase{"OnTheChildOfAClipTakingNoInput", {550, 150}, "core"},
                                           HitCase{"OnAClipWhoseChildrenAreItsOwn", {150, 450}, "group"},
                                           HitCase{"OnTheChildOfAClipWhoseChildrenAreItsOwn", {250, 450}, "group"},
                                           HitCase{"InARoundedOffCorner", {302, 402}, "floor"},
                                           HitCase{"InsideARoundedSquare", {350, 450}, "pill"},
                                           HitCase{"OnAChildOfAScaledParent", {575, 475}, "nested"},
                                           HitCase{"OnTheScaledParent", {520, 420}, "outer"},
                                           HitCase{"AwayFromAClipScaledToNothing", {700, 700}, "floor"},
                                           HitCase{"OnAFullyTransparentShape", {700, 300}, "clear"},
                                           HitCase{"OnNothing", {900, 900}, ""}),
                         ByName{});

TEST_F(InputTest, EventsGoToTheTargetThenBubbleUpToTheStage) {
    watchAll(*disc, "disc");
    watchAll(root(), "root");
    watchAll(rt().stage(), "stage");
    rt::Point seen;
    // A second listener for the same event on the same clip. It writes to `seen` and not to the
    // log, so the order checked below is undisturbed.
    disc->addEventListener(EventType::PointerDown, {this, "where", [&](rt::Event& e) { seen = e.stage; }});

    click({150, 150});
    rt().pointerMove({160, 140});
    // Each event climbs from the disc to the stage before the next one starts, and the up comes
    // before the click. The target stays the disc all the way, while `watch` checks that the
    // current target changes.
    EXPECT_EQ(log, (Strings{"disc down on disc", "root down on disc", "stage down on disc",  //
                            "disc up on disc", "root up on disc", "stage up on disc",        //
                            "disc click on disc", "root click on disc", "stage click on disc", "disc move on disc",
                            "root move on disc", "stage move on disc"}));
    EXPECT_EQ(seen.x, 150);
    EXPECT_EQ(seen.y, 150);
    EXPECT_EQ(rt().pointer().x, 160);
    // The disc's origin is at 100,100, so the pointer at 160,140 reads as 60,40.
    EXPECT_EQ(disc->mouse().x, 60);  // in the disc's own coordinates
    EXPECT_EQ(disc->mouse().y, 40);
}

TEST_F(InputTest, AClickNeedsDownAndUpOnTheSameClip) {
    // Listening on the root catches clicks on the disc and on the floor alike, since both bubble
    // through it.
    watch(root(), "root", EventType::Click);
    rt().pointerDown({150, 150});  // disc
    rt().pointerUp({50, 50});      // floor
    // The same pair the other way round. Floor and disc share a parent, but a common ancestor is
    // not enough to make a click.
    rt().pointerDown({50, 50});
    rt().pointerUp({150, 150});
    EXPECT_EQ(log, Strings{});
    click({150, 150});
    click({250, 450});  // the group's child is the group
    EXPECT_EQ(log, (Strings{"root click on disc", "root click on group"}));
}

TEST_F(InputTest, AClipWithNoListenerStillBlocksWhatLiesUnderIt) {
    // The floor lies under the disc on screen but is its sibling. Events climb through parents,
    // not through what is drawn below, so the floor hears nothing.
    watch(*floor, "floor", EventType::Click);
    watch(root(), "root", EventType::Click);
    click({150, 150});
    EXPECT_EQ(log, (Strings{"root click on disc"}));
}

TEST_F(InputTest, AHandlerMayStopTheEventGoingUp) {
    watch(root(), "root", EventType::PointerDown);
    // The root is the disc's parent and would be next to hear the event, so an empty log shows
    // that the climb ended at the disc.
    disc->addEventListener(EventType::PointerDown, {this, "stopper", [](rt::Event& e) { e.stopPropagation(); }});
    rt().pointerDown({150, 150});
    EXPECT_EQ(log, Strings{});
}

// A handler target with a count per object, so tests can tell which object was called.
// `RT_HANDLER` ties an object to one of its methods, and the pair is the handler's identity.
struct Counter {
    int hits = 0;
    void hit(rt::Event&) { ++hits; }
};

TEST_F(InputTest, TheSameHandlerAddedTwiceRunsOnce) {
    Counter a, b;
    disc->addEventListener(EventType::Click, RT_HANDLER(&a, Counter::hit));
    disc->addEventListener(EventType::Click, RT_HANDLER(&a, Counter::hit));
    disc->addEventListener(EventType::Click, RT_HANDLER(&b, Counter::hit));        // another object: another handler
    disc->addEventListener(EventType::PointerDown, RT_HANDLER(&a, Counter::hit));  // another event
    // Three adds for this event leave two listeners: `a` once and `b` once. The down is counted
    // under its own event.
    EXPECT_EQ(disc->listenerCount(EventType::Click), 2u);
    click({150, 150});
    EXPECT_EQ(a.hits, 2);  // one click, one down
    EXPECT_EQ(b.hits, 1);
}

TEST_F(InputTest, RemovingAHandlerRemovesExactlyIt) {
    Counter a, b;
    disc->addEventListener(EventType::Click, RT_HANDLER(&a, Counter::hit));
    disc->addEventListener(EventType::Click, RT_HANDLER(&b, Counter::hit));
    disc->addEventListener(EventType::PointerDown, RT_HANDLER(&a, Counter::hit));
    // The handler is built anew here, so it must be matched by object and key; `std::function`
    // values cannot be compared with each other.
    disc->removeEventListener(EventType::Click, RT_HANDLER(&a, Counter::hit));
    // Same object but a different key, so nothing matches. The empty function does no harm, as it
    // is never called.
    disc->removeEventListener(EventType::Click, {&a, "another key", {}});  // not one of them
    EXPECT_EQ(disc->listenerCount(EventType::Click), 1u);
    EXPECT_TRUE(disc->hasEventListener(EventType::PointerDown));
    click({150, 150});
    EXPECT_EQ(a.hits, 1);  // the down only
    EXPECT_EQ(b.hits, 1);
}

TEST_F(InputTest, TheHandCursorShowsOverAClipThatAsksForItOrUnderOne) {
    group->handCursor = true;
    outer->handCursor = true;
    EXPECT_TRUE(rt().handCursorAt({150, 450}));
    // This point is on "part", whose touches belong to the group, so the group's own flag answers.
    // In the next check the target is "nested", and the flag is found on its parent.
    EXPECT_TRUE(rt().handCursorAt({250, 450}));
    EXPECT_TRUE(rt().handCursorAt({575, 475}));  // nested, under outer
    EXPECT_FALSE(rt().handCursorAt({150, 150}));
    // No clip is hit here, and that counts as no hand cursor.
    EXPECT_FALSE(rt().handCursorAt({900, 900}));
}

TEST_F(InputTest, ADraggedClipFollowsThePointerUntilDropped) {
    // Sets the pointer before the drag starts. The disc is then held 50,50 from its origin, and
    // this offset is kept: 250 - 50 = 200 and 300 - 50 = 250.
    rt().pointerDown({150, 150});
    rt().startDrag(*disc, false);  // keeps where it was held
    rt().pointerMove({250, 300});
    EXPECT_EQ(disc->x(), 200);
    EXPECT_EQ(disc->y(), 250);
    rt().stopDrag();
    rt().pointerMove({400, 400});
    EXPECT_EQ(disc->x(), 200);

    rt().startDrag(*nested, true);  // its origin on the pointer, in its parent's coordinates
    // The pointer is turned into the coordinates of "outer", at 500,400 and half size: (600 - 500)
    // / 0.5 = 200 and (500 - 400) / 0.5 = 200. Stage distances used directly would give 100.
    rt().pointerMove({600, 500});
    EXPECT_EQ(nested->x(), 200);
    EXPECT_EQ(nested->y(), 200);
    rt().stopDrag();
}

TEST_F(InputTest, AClipLeavingTheStageIsNoLongerDragged) {
    rt().startDrag(*disc, true);
    // Keeps the disc alive after its parent releases it, so its position can still be read at the
    // end.
    rt::ClipPtr keep = disc->self();
    disc->removeFromParent();
    rt().pointerMove({400, 400});
    // Still the place given in `SetUp`. Had the drag gone on, the locked origin would have
    // followed the pointer to 400.
    EXPECT_EQ(disc->x(), 100);
}

}  // namespace
