// Tweens: numeric properties moved to their targets over a time, one owner per property.
#include <gtest/gtest.h>

#include <algorithm>

#include "hand_content.h"

namespace {

using namespace handmade;
using rt::Prop;
using Strings = std::vector<std::string>;

struct ReachCase {
    std::string name;
    double fps;
    double seconds;
    Prop prop;
    double to;
    friend void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }
};

class TweenTest : public RuntimeTest {};

// RuntimeTest already is a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReachTest : public RuntimeTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, ATweenEndsExactlyOnItsTargetAndCompletesOnce) {
    const ReachCase& c = GetParam();
    content.lib->settings.fps = c.fps;
    rt::Clip* box = add("sq", "box", nullptr, 10, 20);
    double from = rt::getProp(*box, c.prop);
    int done = 0;
    rt().tween(*box, c.seconds, {{c.prop, c.to}}, [&] { ++done; });
    // Holds for a tween of zero seconds too: it stays active until the clock moves.
    EXPECT_TRUE(rt().tweening(*box));

    if (c.seconds > 0) {
        // Half the duration in milliseconds, so 0.5 s gives 250. The value must lie strictly
        // between both ends; min and max serve targets below the start as well, such as y going
        // from 20 to -17.25.
        rt().advance(c.seconds * 500);
        double mid = rt::getProp(*box, c.prop);
        EXPECT_GT(mid, std::min(from, c.to));
        EXPECT_LT(mid, std::max(from, c.to));
        EXPECT_EQ(done, 0);
    }
    // A zero duration would advance by nothing, so at least one frame is run: 40 ms at 25 fps.
    rt().advance(std::max(c.seconds * 1000, rt().frameMs()));
    // Size is derived from a scale, so rounding in the last digits is allowed. Other properties
    // must hold the target value itself.
    if (c.prop == Prop::Width || c.prop == Prop::Height)
        EXPECT_DOUBLE_EQ(rt::getProp(*box, c.prop), c.to);  // through the scale
    else
        EXPECT_EQ(rt::getProp(*box, c.prop), c.to);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(rt().tweening(*box));
    // Another second shows that the completion does not fire again.
    rt().advance(1000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rt().activeTweens(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Props, ReachTest,
                         ::testing::Values(ReachCase{"XAt24Fps", 24, 0.5, Prop::X, 333.3},
                                           ReachCase{"YAt30Fps", 30, 0.7, Prop::Y, -17.25},
                                           ReachCase{"AlphaAt60Fps", 60, 0.3, Prop::Alpha, 0.1},
                                           // 24 frames of 41.67 ms fall a hair short of the second.
                                           ReachCase{"AlphaAt24FpsForASecond", 24, 1, Prop::Alpha, 0.1},
                                           ReachCase{"RotationAt24Fps", 24, 1.1, Prop::Rotation, 90},
                                           ReachCase{"ScaleYAt25Fps", 25, 0.2, Prop::ScaleY, 2.5},
                                           ReachCase{"WidthAt24Fps", 24, 0.5, Prop::Width, 250},
                                           ReachCase{"HeightAt30Fps", 30, 0.4, Prop::Height, 33.3},
                                           ReachCase{"InNoTime", 25, 0, Prop::X, 5}),
                         ByName{});

TEST_F(TweenTest, ANewerTweenTakesOverOnlyTheSamePropertyOfTheSameClip) {
    rt::Clip* box = add("sq", "box");
    rt::Clip* other = add("sq", "other");
    double olderDoneAt = -1;
    // This tween loses x at 480 ms but keeps alpha, so it lives on and completes at its own time.
    rt().tween(*box, 1, {{Prop::X, 100}, {Prop::Alpha, 0}}, [&] { olderDoneAt = rt().now(); });
    rt().tween(*other, 1, {{Prop::X, 100}});
    rt().advance(480);
    double xWhenTaken = box->x();
    bool newerDone = false;
    rt().tween(*box, 1, {{Prop::X, -50}}, [&] { newerDone = true; });
    rt().tick();
    EXPECT_LT(box->x(), xWhenTaken);  // only the newer one moves x now

    // 480 ms, one frame of 40 ms and 480 ms make 1000. The newer tween began at 480, so it is only
    // 520 ms into its second and ends at 1480.
    rt().advance(480);
    EXPECT_EQ(olderDoneAt, 1000);  // at its own end, with its other property on target
    EXPECT_EQ(box->alpha(), 0);
    EXPECT_GT(box->x(), -50);
    EXPECT_FALSE(newerDone);
    EXPECT_EQ(other->x(), 100);  // another clip's x was never the newer one's

    rt().advance(480);
    EXPECT_TRUE(newerDone);
    EXPECT_EQ(box->x(), -50);
}

TEST_F(TweenTest, WidthAndScaleCompeteForTheSameProperty) {
    rt::Clip* box = add("sq", "box");
    int done = 0;
    rt().tween(*box, 1, {{Prop::ScaleX, 3}, {Prop::Y, 40}}, [&] { ++done; });
    rt().advance(400);
    // Width works through the horizontal scale, so this takes ScaleX from the older tween, which
    // keeps only y.
    rt().tween(*box, 0.4, {{Prop::Width, 150}, {Prop::Height, 50}}, [&] { ++done; });
    rt().advance(400);
    EXPECT_DOUBLE_EQ(box->width(), 150);
    EXPECT_DOUBLE_EQ(box->height(), 50);
    // At 800 ms only the newer tween has ended; the older one follows at 1000 ms, within the next
    // advance.
    EXPECT_EQ(done, 1);
    rt().advance(400);
    EXPECT_EQ(done, 2);
    // Width 150 on a clip 100 wide is a scale of 1.5, not the 3 the older tween aimed for.
    EXPECT_DOUBLE_EQ(box->scaleX(), 1.5);  // the scale tween ended without touching it
    EXPECT_EQ(box->y(), 40);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    rt::Clip* box = add("sq", "box");
    Strings log;
    rt().tween(*box, 0.2, {{Prop::Alpha, 0}}, [&] {
        log.push_back("faded out");
        // Started from inside a completion, while tweens are being advanced. It gets its full 200
        // ms from there. Both callbacks refer to locals of the test, which outlive the advances
        // below.
        rt().tween(*box, 0.2, {{Prop::Alpha, 1}}, [&] { log.push_back("faded in"); });
    });
    rt().advance(200);
    EXPECT_EQ(box->alpha(), 0);
    rt().advance(200);
    EXPECT_EQ(box->alpha(), 1);
    EXPECT_EQ(log, (Strings{"faded out", "faded in"}));
}

TEST_F(TweenTest, ATweenOfAClipThatLeavesTheStageIsDropped) {
    rt::Clip* box = add("sq", "box");
    rt::Clip* scene = add("sq", "scene");
    rt::Clip* mover = add("sq", "mover");
    int done = 0;
    rt().tween(*box, 0.4, {{Prop::X, 100}}, [&] { ++done; });
    // The last argument names the clip whose leaving the stage drops the tween. mover itself stays
    // on the stage, yet its tween goes with scene.
    rt().tween(
        *mover, 0.4, {{Prop::X, 100}}, [&] { ++done; }, scene);  // the scene's, not the mover's
    rt().advance(200);
    // Keeps the clip alive after removal, since box is a plain pointer and is read again at the
    // end.
    rt::ClipPtr keepBox = box->self();
    box->removeFromParent();
    scene->removeFromParent();
    double x = mover->x();
    rt().advance(400);
    // Dropped means no completion and no jump to the target: both clips stay where they were.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(rt().activeTweens(), 0u);
    EXPECT_EQ(mover->x(), x);
    EXPECT_LT(box->x(), 100);
}

}  // namespace
