// The path-drawing puzzle doorpuz6 on a laid-out fixture board (tests/fixtures/puzzles/host.clip):
// checkpoints r1 .. r10 in a row, the goal r11 after them, wrong zones rt1 .. rt4.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clips/doorpuz6.h"
#include "puzzle_clip_host.h"

namespace {

using puzzle_test::Host;

// Points of the fixture board, in the puzzle's coordinates.
constexpr rt::Point kHandle{25, 25};
// k counts from 1: r1 lies at x 112 and each next one 30 further, so checkpoint(10) is at 382, 60
// short of the goal.
rt::Point checkpoint(int k) {
    return {112.0 + 30 * (k - 1), 112};
}
constexpr rt::Point kGoal{442, 112};
constexpr rt::Point kNextToGoal{480, 112};
constexpr rt::Point kR1AndR2{127, 112};   // the probe touches both
constexpr rt::Point kR3AndRt1{172, 127};  // the probe touches r3 and the wrong zone under it
// Zone 1 sits 30 below r3, so a point halfway between them, at y 127, reaches both. Zones 2 to 4
// stand apart from the row at y 212, with x 112, 212 and 312.
rt::Point wrongZone(int k) {
    return k == 1 ? rt::Point{172, 142} : rt::Point{112.0 + 100 * (k - 2), 212};
}
constexpr rt::Point kEmpty{60, 160};  // on the board, touching nothing

// Points are given in the puzzle's coordinates and turned into stage positions at each press, move
// or release, so a test may scale or move the room first and still hit the same parts. Each test
// gets its own Host and with it a fresh puzzle, whose start delay has not yet passed.
class PuzzleClipPath : public ::testing::Test {
protected:
    Host h;
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a scene.
    void SetUp() override { ASSERT_NE(h.start(), nullptr); }
    // The path is resolved anew at each call, through the controller's current scene. A scene
    // taken off the root is still found this way while bgClip holds it, which the test that
    // removes the scene relies on.
    clips::doorpuz6* puzzle() { return rt::as<clips::doorpuz6>(h.at("bgClip.baseImage.path")); }
    rt::Clip* part(const char* name) { return puzzle()->child(name); }
    rt::Point stage(rt::Point local) { return puzzle()->localToGlobal(local); }
    void press(rt::Point local) { h.rt().pointerDown(stage(local)); }
    void move(rt::Point local) { h.rt().pointerMove(stage(local)); }
    void release(rt::Point local) { h.rt().pointerUp(stage(local)); }
    // Tests compare this with a count taken before the press, since other clips may listen on the
    // stage too. A running trace adds two: one for moves and one for releases.
    size_t stageListeners() {
        return h.rt().stage().listenerCount(rt::EventType::PointerMove) +
               h.rt().stage().listenerCount(rt::EventType::PointerUp);
    }
    // Adds up the points of all lines in mc: a cleared drawing gives 0, and a press followed by n
    // moves gives n + 1.
    size_t linePoints() {
        size_t n = 0;
        for (auto& l : part("mc")->lines()) n += l.points.size();
        return n;
    }
    // Gets past the first 100 ms of the puzzle's life, in which a press is ignored. It is needed
    // once, before the first press of a test.
    void armed() { h.s.wait(110); }
    // A whole trace through r1 .. r10, ending on `end` but not yet released.
    void traceAll(rt::Point end = kGoal) {
        // The press gives the line its first point; ten checkpoints and the end bring it to 12.
        // The checkpoints go in rising order because one touched too early does not count.
        press(kHandle);
        for (int k = 1; k <= 10; ++k) move(checkpoint(k));
        move(end);
    }
    // The cup goes from frame 1 to frame 2 when a trace succeeds, so this is the outcome the tests
    // look at.
    int cupFrame() { return h.room()->child("cup")->currentFrame(); }
};

TEST_F(PuzzleClipPath, APressWithin100msOfCreationStartsNothing) {
    size_t before = stageListeners();
    h.s.wait(60);
    press(kHandle);
    move(checkpoint(1));
    EXPECT_FALSE(puzzle()->tracing());
    EXPECT_EQ(stageListeners(), before);
    EXPECT_FALSE(part("ball")->visible());
    EXPECT_EQ(linePoints(), 0u);
    EXPECT_EQ(puzzle()->count, 0);
    release(checkpoint(1));
    // With this wait 120 ms have passed since the start, so the same press is now accepted.
    h.s.wait(60);
    press(kHandle);
    EXPECT_TRUE(puzzle()->tracing());
    EXPECT_EQ(stageListeners(), before + 2);
}

TEST_F(PuzzleClipPath, APressStartsARedLineAndTheProbeOnThePointer) {
    armed();
    EXPECT_FALSE(part("tiger")->handCursor);
    press(kHandle);
    rt::Clip* ball = part("ball");
    EXPECT_TRUE(ball->visible());
    EXPECT_DOUBLE_EQ(ball->x(), kHandle.x);
    EXPECT_DOUBLE_EQ(ball->y(), kHandle.y);
    move(kEmpty);
    EXPECT_DOUBLE_EQ(ball->x(), kEmpty.x);
    EXPECT_DOUBLE_EQ(ball->y(), kEmpty.y);
    ASSERT_EQ(part("mc")->lines().size(), 1u);
    const rt::DrawnLine& line = part("mc")->lines()[0];
    EXPECT_EQ(line.width, 1);
    EXPECT_EQ(line.color, rt::Color::rgb(0xFF0000));
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_DOUBLE_EQ(line.points[0].x, kHandle.x);
    EXPECT_DOUBLE_EQ(line.points[1].y, kEmpty.y);
}

// The press alone draws a point and adds the stage listeners, so a release without a move has to
// undo both.
TEST_F(PuzzleClipPath, APressAndAReleaseWithNoMoveFail) {
    armed();
    size_t before = stageListeners();
    press(kHandle);
    release(kHandle);
    EXPECT_FALSE(puzzle()->tracing());
    EXPECT_EQ(puzzle()->count, 0);
    EXPECT_EQ(linePoints(), 0u);
    EXPECT_FALSE(part("ball")->visible());
    EXPECT_EQ(stageListeners(), before);
    EXPECT_EQ(cupFrame(), 1);
    // The handle stays armed: the next press starts a new trace.
    press(kHandle);
    EXPECT_TRUE(puzzle()->tracing());
}

// The two lists run in parallel: counts[i] is the expected count once moves[i] has been made.
struct CountCase {
    const char* name;
    std::vector<rt::Point> moves;
    std::vector<int> counts;  // after each move
};

class PuzzleClipPathCount : public PuzzleClipPath, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PuzzleClipPathCount, CountsCheckpointsInOrderOnly) {
    armed();
    press(kHandle);
    const CountCase& c = GetParam();
    ASSERT_EQ(c.moves.size(), c.counts.size());
    for (size_t i = 0; i < c.moves.size(); ++i) {
        move(c.moves[i]);
        EXPECT_EQ(puzzle()->count, c.counts[i]) << "after move " << i + 1;
    }
    // The trace goes on, with every segment kept.
    EXPECT_TRUE(puzzle()->tracing());
    // The extra point is the press: the five moves of OutOfOrder give six points. A wrong zone
    // resets the count but does not clear the line.
    EXPECT_EQ(linePoints(), c.moves.size() + 1);
}

// In OutOfOrder, r4 touched at count 2 is ignored because r3 is due; after r3 it gives 4. Two
// checkpoints under the probe both count in one move, 0 to 2. A wrong zone wins over a checkpoint
// touched in the same move, and after it r1 is due again, so r3 leaves the count at 0.
const CountCase kCountCases[] = {
    {"OutOfOrder",
     {checkpoint(1), checkpoint(2), checkpoint(4), checkpoint(3), checkpoint(4)},
     {1, 2, 2, 3, 4}},
    {"SkippingTheFirst", {checkpoint(2), checkpoint(3), checkpoint(1), checkpoint(2)}, {0, 0, 1, 2}},
    {"TwoInOneMove", {kR1AndR2, checkpoint(3)}, {2, 3}},
    {"CheckpointAndWrongZoneInOneMove", {checkpoint(1), checkpoint(2), kR3AndRt1}, {1, 2, 0}},
    {"WrongZone1", {checkpoint(1), checkpoint(2), wrongZone(1), checkpoint(3)}, {1, 2, 0, 0}},
    {"WrongZone2", {checkpoint(1), checkpoint(2), wrongZone(2), checkpoint(1)}, {1, 2, 0, 1}},
    {"WrongZone3", {checkpoint(1), wrongZone(3), checkpoint(2), checkpoint(1)}, {1, 0, 0, 1}},
    {"WrongZone4", {checkpoint(1), checkpoint(2), checkpoint(3), wrongZone(4)}, {1, 2, 3, 0}},
    {"PassingTheGoalCountsNothing",
     {checkpoint(1), kGoal, checkpoint(2), kGoal},
     {1, 1, 2, 2}},
};

INSTANTIATE_TEST_SUITE_P(PuzzleClips, PuzzleClipPathCount, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzleClipPath, AllTenReleasedOnTheGoalWithItem83Succeeds) {
    armed();
    h.pickUp(83);
    ASSERT_EQ(h.slotOf(83), 1);
    size_t before = stageListeners();
    traceAll();
    EXPECT_EQ(puzzle()->count, 10);
    EXPECT_EQ(cupFrame(), 1);
    // Kept to show that success, unlike failure, leaves the drawn line as it is.
    size_t points = linePoints();
    release(kGoal);
    // At once, no timer.
    EXPECT_EQ(cupFrame(), 2);
    // Success empties the slot, but n[83] stays true: it records that the item was picked up, not
    // that it is still held.
    EXPECT_EQ(h.slotOf(83), 0);
    EXPECT_FALSE(h.at("inventory.obj83")->visible());
    EXPECT_EQ(h.main()->num, 83);
    EXPECT_TRUE(h.main()->n[83]);
    EXPECT_FALSE(part("ball")->visible());
    EXPECT_EQ(stageListeners(), before);
    EXPECT_FALSE(part("tiger")->hasEventListener(rt::EventType::PointerDown));
    EXPECT_EQ(linePoints(), points);
    // The probe no longer follows, a press starts nothing, and the line stays.
    rt::Point ballAt{part("ball")->x(), part("ball")->y()};
    press(kHandle);
    move(kEmpty);
    release(kEmpty);
    EXPECT_EQ(part("ball")->x(), ballAt.x);
    EXPECT_FALSE(puzzle()->tracing());
    EXPECT_EQ(linePoints(), points);
}

TEST_F(PuzzleClipPath, AllTenReleasedOnTheGoalWithoutItem83Fails) {
    armed();
    traceAll();
    release(kGoal);
    EXPECT_EQ(cupFrame(), 1);
    EXPECT_EQ(puzzle()->count, 0);
    EXPECT_EQ(linePoints(), 0u);
    // Picked up later, the whole trace is needed again: a bare release on the goal fails.
    h.pickUp(83);
    // The item is held and the release is on the goal, but no checkpoint was touched, so the count
    // is 0 and the trace fails.
    press(kHandle);
    move(kGoal);
    release(kGoal);
    EXPECT_EQ(cupFrame(), 1);
    traceAll();
    release(kGoal);
    EXPECT_EQ(cupFrame(), 2);
}

// The count is 10 and the item is held, so the place of the release, 38 to the right of the goal,
// is the one condition not met.
TEST_F(PuzzleClipPath, AReleaseNextToTheGoalFails) {
    armed();
    h.pickUp(83);
    traceAll(kNextToGoal);
    EXPECT_EQ(puzzle()->count, 10);
    release(kNextToGoal);
    EXPECT_EQ(cupFrame(), 1);
    EXPECT_EQ(linePoints(), 0u);
}

TEST_F(PuzzleClipPath, AReleaseAnywhereOnTheScreenEndsTheTrace) {
    armed();
    size_t before = stageListeners();
    press(kHandle);
    move(checkpoint(1));
    // These are stage coordinates, not the puzzle's, and so bypass the helpers. The release still
    // arrives because a trace listens on the stage and not on the puzzle's own parts.
    h.rt().pointerMove({1390, 790});
    h.rt().pointerUp({1390, 790});
    EXPECT_FALSE(puzzle()->tracing());
    EXPECT_EQ(stageListeners(), before);
    EXPECT_EQ(puzzle()->count, 0);
}

TEST_F(PuzzleClipPath, AfterAWrongZoneAtNineTheSameTraceCanStillSucceed) {
    armed();
    h.pickUp(83);
    press(kHandle);
    for (int k = 1; k <= 9; ++k) move(checkpoint(k));
    ASSERT_EQ(puzzle()->count, 9);
    move(wrongZone(4));
    ASSERT_EQ(puzzle()->count, 0);
    for (int k = 1; k <= 10; ++k) move(checkpoint(k));
    move(kGoal);
    // One press, nine checkpoints, the wrong zone, ten checkpoints and the goal: 1 + 9 + 1 + 10 +
    // 1 = 22.
    EXPECT_EQ(linePoints(), 22u);
    release(kGoal);
    EXPECT_EQ(cupFrame(), 2);
    EXPECT_EQ(linePoints(), 22u);
}

// --- mended: positions in the drawing clip's coordinates, one trace at a time, listeners owned

TEST_F(PuzzleClipPath, TheLineLiesUnderTheFingerWhileTheViewIsZoomed) {
    armed();
    h.pickUp(83);
    // As a level scene zooms in: the room scaled and moved.
    h.room()->setScaleX(2.5);
    h.room()->setScaleY(2.5);
    h.room()->setPosition(-900, -40);
    rt::Point p = stage(checkpoint(3));
    // Makes sure the zoomed board still lies within the screen's width, so that the touches fall
    // where a finger could reach.
    ASSERT_GT(p.x, 0);
    ASSERT_LT(p.x, 1400);
    traceAll();
    const auto& pts = part("mc")->lines().back().points;
    ASSERT_FALSE(pts.empty());
    // The line's end and the finger are compared in stage coordinates. The small tolerance allows
    // for rounding when a position goes through the 2.5 scale and back.
    rt::Point last = part("mc")->localToGlobal(pts.back());
    rt::Point finger = stage(kGoal);
    EXPECT_NEAR(last.x, finger.x, 1e-6);
    EXPECT_NEAR(last.y, finger.y, 1e-6);
    rt::Point probe = part("ball")->localToGlobal({0, 0});
    EXPECT_NEAR(probe.x, finger.x, 1e-6);
    EXPECT_NEAR(probe.y, finger.y, 1e-6);
    EXPECT_EQ(puzzle()->count, 10);
    release(kGoal);
    EXPECT_EQ(cupFrame(), 2);
}

TEST_F(PuzzleClipPath, ASecondPressDuringATraceIsIgnored) {
    armed();
    size_t before = stageListeners();
    press(kHandle);
    move(checkpoint(1));
    move(checkpoint(2));
    size_t points = linePoints();
    press(kHandle);
    EXPECT_EQ(puzzle()->count, 2);
    EXPECT_EQ(linePoints(), points);
    EXPECT_EQ(part("mc")->lines().size(), 1u);
    // A second pair of listeners would handle each move twice, so the count of added listeners has
    // to stay at two.
    EXPECT_EQ(stageListeners(), before + 2);
    move(checkpoint(3));
    EXPECT_EQ(puzzle()->count, 3);
}

TEST_F(PuzzleClipPath, LeavingTheTreeMidTraceTakesTheScreenWideListenersAlong) {
    armed();
    size_t before = stageListeners();
    press(kHandle);
    move(checkpoint(1));
    ASSERT_EQ(stageListeners(), before + 2);
    // Holds the scene while it is off the tree, so that the same one can be put back below.
    rt::ClipPtr scene = h.main()->bgClip;
    h.s.root()->removeChild(scene.get());
    EXPECT_EQ(stageListeners(), before);
    // Moves and releases elsewhere reach nothing of it.
    h.rt().pointerMove({10, 10});
    h.rt().pointerUp({10, 10});
    EXPECT_FALSE(puzzle()->tracing());
    EXPECT_EQ(puzzle()->count, 0);
    // Back on the tree it is ready for a new trace.
    h.s.root()->addChildAt(scene, 0);
    EXPECT_FALSE(part("ball")->visible());
    // No wait comes before this press: the start delay is not repeated when the scene returns.
    press(kHandle);
    EXPECT_TRUE(puzzle()->tracing());
    EXPECT_EQ(stageListeners(), before + 2);
}

}  // namespace
