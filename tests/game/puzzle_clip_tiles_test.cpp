// The tile-swap puzzle swappzz (the drawn one, in a small host) and its start order,
// randomNumber.generateRandom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "clips/swappzz.h"
#include "nature/random_number.h"
#include "puzzle_clip_host.h"
#include "runtime/fakes.h"

namespace {

using nature::randomNumber;
using puzzle_test::Host;
using puzzle_test::randomFor;

// --- generateRandom

class ScriptedRandom : public rt::Random {
public:
    explicit ScriptedRandom(std::vector<double> v) : values(std::move(v)) {}
    // Past the end of the script it gives 0.0, which picks the first element of the pool, and
    // still counts the draw, so a test can see how many values were asked for.
    double next() override { return draws < values.size() ? values[draws++] : (++draws, 0.0); }
    std::vector<double> values;
    size_t draws = 0;
};

// A pool of one leaves no choice, yet one value is still drawn. Skipping that draw would shift the
// values that later users of the same source get.
TEST(RandomNumber, ASingleElementRangeGivesThatElement) {
    ScriptedRandom r({0.7});
    EXPECT_EQ(randomNumber::generateRandom(5, 5, r), std::vector<int32_t>{5});
    EXPECT_EQ(r.draws, 1u);
}

TEST(RandomNumber, AnEmptyRangeGivesAnEmptyListAndDrawsNothing) {
    ScriptedRandom r({0.7});
    EXPECT_TRUE(randomNumber::generateRandom(3, 2, r).empty());
    EXPECT_EQ(r.draws, 0u);
}

// lo and hi are both part of the range. The script holds one value per element, and want is the
// whole list in the order it is picked.
struct RoundingCase {
    const char* name;
    int32_t lo, hi;
    std::vector<double> script;
    std::vector<int32_t> want;
};

class RandomNumberRounding : public ::testing::TestWithParam<RoundingCase> {};

// Each pick leaves the pool, so the next value is scaled to a shorter one. In HalfRoundsUp, 0.25 *
// 2 = 0.5 rounds to index 1 of {1, 2, 3} and gives 2; then 0.5 * 1 rounds to index 1 of {1, 3} and
// gives 3; 1 is left.
TEST_P(RandomNumberRounding, PicksThePoolElementAtTheRoundedIndex) {
    const RoundingCase& c = GetParam();
    ScriptedRandom r(c.script);
    EXPECT_EQ(randomNumber::generateRandom(c.lo, c.hi, r), c.want);
    // One draw per element, the last pick (a pool of one) included.
    EXPECT_EQ(r.draws, c.want.size());
}

// Pools of 11: i = round(r * 10); of 3: round(r * 2); of 2: round(r).
const RoundingCase kRounding[] = {
    {"ZeroTakesTheFirst", 1, 3, {0, 0, 0}, {1, 2, 3}},
    {"HalfRoundsUp", 1, 3, {0.25, 0.5, 0}, {2, 3, 1}},
    {"JustBelowHalfRoundsDown", 1, 3, {0.24999999999999997, 0.49999999999999994, 0}, {1, 2, 3}},
    {"ThreeQuartersRoundsUpToTheLast", 1, 3, {0.75, 0, 0}, {3, 1, 2}},
    {"JustBelowThreeQuarters", 1, 3, {0.7499999999999999, 0, 0}, {2, 1, 3}},
    {"AlmostOneTakesTheLast", 1, 11, {0.9999999999999999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"OneTwentiethRoundsUpToTheSecond", 1, 11, {0.05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"JustBelowOneTwentiethTakesTheFirst", 1, 11, {0.049999999999999996, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"NineteenTwentiethsRoundsUpToTheLast", 1, 11, {0.95, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"JustBelowNineteenTwentiethsTakesTheTenth", 1, 11, {0.9499999999999999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
    {"NegativeRange", -2, 1, {1.0 / 3, 0.5, 0.9, 0}, {-1, 0, 1, -2}},
};

INSTANTIATE_TEST_SUITE_P(RandomNumber, RandomNumberRounding, ::testing::ValuesIn(kRounding),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomNumber, TheEndsOfTheRangeStartFirstHalfAsOftenAsTheInnerValues) {
    // An even sweep of [0, 1): the first pick of (1, 11) lands on 1 and 11 a twentieth of the
    // time each and on 2 .. 10 a tenth each.
    const int n = 2000;
    // Twelve entries let the values 1 to 11 serve as the index; entry 0 stays unused.
    std::vector<int> first(12, 0);
    for (int i = 0; i < n; ++i) {
        // The half step keeps the samples off the rounding borders: r = 0.05 would need i = 99.5.
        // So i = 0 to 99 give the value 1, which is 100 of 2000, and an inner value gets 200.
        ScriptedRandom r({(i + 0.5) / n});
        auto out = randomNumber::generateRandom(1, 11, r);
        ASSERT_EQ(out.size(), 11u);
        ++first[size_t(out[0])];
    }
    EXPECT_EQ(first[1], n / 20);
    EXPECT_EQ(first[11], n / 20);
    for (int v = 2; v <= 10; ++v) EXPECT_EQ(first[size_t(v)], n / 10) << v;
}

TEST(RandomNumber, AlwaysGivesAPermutation) {
    rt::FakeRandom r(7);
    for (int i = 0; i < 200; ++i) {
        auto out = randomNumber::generateRandom(1, 11, r);
        // Sorting takes the order away, so a doubled or missing value shows up as a difference
        // from 1 to 11.
        std::sort(out.begin(), out.end());
        std::vector<int32_t> want(11);
        std::iota(want.begin(), want.end(), 1);
        ASSERT_EQ(out, want);
    }
}

// 1.0 reaches index 2 of {1, 2, 3} and gives 3. The negative value has to land on the first
// element of {1, 2}, and not-a-number on the last one left, 2. An index taken without a bound
// could leave the pool.
TEST(RandomNumber, ASourceOutsideItsRangeStillReadsInsideThePool) {
    ScriptedRandom r({1.0, -0.5, std::nan("")});
    EXPECT_EQ(randomNumber::generateRandom(1, 3, r), (std::vector<int32_t>{3, 1, 2}));
}

// --- the puzzle

const std::vector<int> kInOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Tiles 1 and 2 change places.
const std::vector<int> kOneSwapAway = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Tile k is in its place when it shows frame k, so the whole board is described by the list of the
// eleven current frames. Touches go through the script path of a tile, as the lock tests do with
// their dials.
class PuzzleClipTiles : public ::testing::Test {
protected:
    Host h;
    void startWith(const std::vector<int>& order) {
        // The script has to be in place before the start, because the puzzle draws its order when
        // it is created. For an order that begins 5, 11 the values are 4/10 = 0.4 and then 9/9 =
        // 1, as 11 is the last of the ten left.
        h.s.fakes().random.script = randomFor(order);
        ASSERT_NE(h.start(), nullptr);
    }
    clips::swappzz* puzzle() { return rt::as<clips::swappzz>(h.at("bgClip.baseImage.tiles")); }
    std::string tilePath(int k) { return "bgClip.baseImage.tiles.s" + std::to_string(k); }
    rt::Clip* tile(int k) { return h.at(tilePath(k)); }
    void touch(int k) { h.tap(tilePath(k)); }
    std::vector<int> frames() {
        std::vector<int> out;
        for (int k = 1; k <= 11; ++k) out.push_back(tile(k)->currentFrame());
        return out;
    }
    bool armed() {
        for (int k = 1; k <= 11; ++k)
            if (!tile(k)->handCursor || !tile(k)->hasEventListener(rt::EventType::PointerDown)) return false;
        return true;
    }
    // This is not the opposite of armed(): with some tiles armed and others not, both return
    // false. A test that expects one state therefore also catches a half-changed board.
    bool silent() {
        for (int k = 1; k <= 11; ++k)
            if (tile(k)->handCursor || tile(k)->hasEventListener(rt::EventType::PointerDown)) return false;
        return true;
    }
    // Solved at this touch: item 25 consumed, tiles silent, 200 ms later frame 2.
    void expectSolved() {
        // Everything up to the first wait must already hold right after the touch; the change to
        // frame 2 alone is delayed.
        EXPECT_TRUE(silent());
        EXPECT_EQ(h.slotOf(25), 0);
        EXPECT_TRUE(h.main()->n[25]);
        EXPECT_EQ(h.main()->num, 25);
        EXPECT_EQ(h.s.fakes().ads.loads, 1);
        EXPECT_EQ(puzzle()->currentFrame(), 1);
        // Ticks of 1/24 s: 4 are 167 ms, 5 are 208.
        h.s.wait(160);
        EXPECT_EQ(puzzle()->currentFrame(), 1);
        // The two waits add up to 205 ms, just past the 200 ms of the open timer.
        h.s.wait(45);
        EXPECT_EQ(puzzle()->currentFrame(), 2);
        EXPECT_FALSE(puzzle()->isPlaying());
    }
};

TEST_F(PuzzleClipTiles, StartsOnTheDrawnOrderAndAnswersAtOnce) {
    std::vector<int> order = {5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6};
    startWith(order);
    EXPECT_EQ(frames(), order);
    EXPECT_EQ(puzzle()->genarr, std::vector<int32_t>(order.begin(), order.end()));
    EXPECT_TRUE(armed());
    EXPECT_FALSE(puzzle()->isPlaying());
    EXPECT_EQ(puzzle()->currentFrame(), 1);
    // The key belongs to frame 2, so it cannot be found while the puzzle is unsolved.
    EXPECT_EQ(puzzle()->child("thing1"), nullptr);
}

// The first touch stores the tile in st and its frame in cf1, here 2 and 11. The second stores st2
// = 7 and cf = 3, then the frames trade places: tile 2 shows 3 and tile 7 shows 11. The glow goes
// at the second touch.
TEST_F(PuzzleClipTiles, AFirstPickGlowsAndASecondSwapsTheFrames) {
    startWith({5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6});
    touch(2);
    EXPECT_TRUE(puzzle()->count);
    EXPECT_EQ(puzzle()->st, 2);
    EXPECT_EQ(puzzle()->cf1, 11);
    ASSERT_EQ(tile(2)->filters().size(), 1u);
    EXPECT_EQ(tile(2)->filters()[0], (rt::Glow{0xFFFFFF, 1, 56, 56, 2, 2, false, false}));
    touch(7);
    EXPECT_FALSE(puzzle()->count);
    EXPECT_EQ(puzzle()->st2, 7);
    EXPECT_EQ(puzzle()->cf, 3);
    EXPECT_TRUE(tile(2)->filters().empty());
    EXPECT_TRUE(tile(7)->filters().empty());
    EXPECT_EQ(frames(), (std::vector<int>{5, 3, 1, 7, 2, 9, 11, 10, 4, 8, 6}));
}

TEST_F(PuzzleClipTiles, TheSameTileTwiceMovesNothing) {
    startWith({5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6});
    auto before = frames();
    touch(4);
    EXPECT_FALSE(tile(4)->filters().empty());
    // The second touch on the same tile ends the pick, as one on another tile would, but there is
    // nothing to trade.
    touch(4);
    EXPECT_TRUE(tile(4)->filters().empty());
    EXPECT_FALSE(puzzle()->count);
    EXPECT_EQ(frames(), before);
    // No pick is pending: the next touch is a first pick again.
    touch(1);
    EXPECT_TRUE(puzzle()->count);
    EXPECT_EQ(frames(), before);
}

TEST_F(PuzzleClipTiles, InOrderFromTheStartOpensOnTheFirstTouchOnceItem25IsHeld) {
    startWith(kInOrder);
    h.pickUp(25);
    // Not solved before a touch.
    h.s.wait(300);
    EXPECT_EQ(puzzle()->currentFrame(), 1);
    EXPECT_TRUE(armed());
    touch(6);  // a first pick
    expectSolved();
}

TEST_F(PuzzleClipTiles, InOrderFromTheStartWithoutItem25CanBeSwappedOutOfOrder) {
    // Without the item the right order has no effect: the tiles stay armed, and the next two
    // touches swap as usual.
    startWith(kInOrder);
    touch(6);
    EXPECT_TRUE(armed());
    touch(9);
    EXPECT_EQ(tile(6)->currentFrame(), 9);
    EXPECT_EQ(tile(9)->currentFrame(), 6);
    h.s.wait(300);
    EXPECT_EQ(puzzle()->currentFrame(), 1);
}

struct LateItemCase {
    const char* name;
    std::vector<int> touchesBefore;  // before item 25 is picked up (tiles 1 and 2 get swapped first)
    std::vector<int> touchesAfter;
    bool solves;
};

// Takes the helpers from the tile fixture and the case from gtest's parameter interface, since the
// fixture itself has no parameter.
class PuzzleClipTilesLateItem : public PuzzleClipTiles, public ::testing::WithParamInterface<LateItemCase> {};

TEST_P(PuzzleClipTilesLateItem, TilesInOrderBeforeItem25) {
    startWith(kOneSwapAway);
    touch(1);
    touch(2);
    ASSERT_EQ(frames(), kInOrder);
    EXPECT_TRUE(armed());
    // An odd number of touches here leaves a pick pending while the item is picked up, which is
    // what two of the cases are about.
    for (int k : GetParam().touchesBefore) touch(k);
    h.pickUp(25);
    for (int k : GetParam().touchesAfter) touch(k);
    if (GetParam().solves) {
        expectSolved();
    } else {
        EXPECT_TRUE(armed());
        // The swap has really happened, so the puzzle stays shut because of the order and not
        // because the touch was lost.
        EXPECT_NE(frames(), kInOrder);
        EXPECT_EQ(h.slotOf(25), 1);
        h.s.wait(300);
        EXPECT_EQ(puzzle()->currentFrame(), 1);
    }
}

// The check sees the board as the touch leaves it. A first pick moves nothing, and 5 followed by 5
// moves nothing either, so the order still holds and the puzzle opens. With 5 followed by 6, tile
// 5 shows 6 and tile 6 shows 5, so it stays shut.
const LateItemCase kLateItem[] = {
    {"NextTouchAFirstPickSolves", {}, {8}, true},
    {"SecondPickOnThePendingTileSolves", {5}, {5}, true},
    {"SecondPickOnAnotherTileSwapsOutOfOrder", {5}, {6}, false},
};

INSTANTIATE_TEST_SUITE_P(PuzzleClips, PuzzleClipTilesLateItem, ::testing::ValuesIn(kLateItem),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzleClipTiles, TouchesAfterSolvingDoNothingAndTheKeyLiesOnFrame2) {
    startWith(kOneSwapAway);
    h.pickUp(25);
    // The pair is touched in the reverse order of the other tests; the swap gives the same board.
    touch(2);
    touch(1);
    ASSERT_TRUE(silent());
    touch(3);
    touch(4);
    EXPECT_EQ(frames(), kInOrder);
    EXPECT_TRUE(tile(3)->filters().empty());
    h.s.wait(210);
    ASSERT_EQ(puzzle()->currentFrame(), 2);
    // Opening must not arm the tiles again, so one is touched on frame 2 as well.
    touch(5);
    EXPECT_EQ(frames(), kInOrder);
    // The level key, touchable only now, is the controller's pick-up.
    rt::Clip* key = puzzle()->child("thing1");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->handCursor);
    h.tap("bgClip.baseImage.tiles.thing1");
    EXPECT_TRUE(h.main()->n[1]);
    EXPECT_FALSE(key->visible());
    EXPECT_EQ(h.slotOf(1), 1);
}

TEST_F(PuzzleClipTiles, AsksForAnInterstitialAtOnceShowingAReadyOne) {
    startWith(kOneSwapAway);
    // Set before the solving touch, which is when the puzzle asks. With none ready, expectSolved()
    // sees a load instead.
    h.s.fakes().ads.ready = true;
    h.pickUp(25);
    touch(1);
    touch(2);
    EXPECT_EQ(h.s.fakes().ads.shown, 1);
    EXPECT_EQ(puzzle()->currentFrame(), 1);
}

TEST_F(PuzzleClipTiles, AnySwapsLeaveAPermutation) {
    startWith({5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6});
    int k = 3;
    for (int i = 0; i < 60; ++i) {
        // A fixed mix of tiles that stays within 1 to 11: k = 3 and i = 0 give 21 % 11 + 1 = 11,
        // then i = 1 gives 78 % 11 + 1 = 2. Item 25 is never picked up, so the tiles keep
        // answering.
        k = (k * 7 + i) % 11 + 1;
        touch(k);
        auto f = frames();
        std::sort(f.begin(), f.end());
        // Checked after each touch, so both a pending pick and a finished swap are covered.
        ASSERT_EQ(f, kInOrder);
    }
}

// --- mended: the open timer is the puzzle's own, and it opens itself

TEST_F(PuzzleClipTiles, OpensItselfWhereverItIsDrawn) {
    startWith(kOneSwapAway);
    // Not the room's cup.tt: the host draws it as the room's `tiles`.
    ASSERT_EQ(h.at("bgClip.baseImage.cup.tt"), nullptr);
    h.pickUp(25);
    touch(1);
    touch(2);
    h.s.wait(210);
    EXPECT_EQ(puzzle()->currentFrame(), 2);
}

TEST_F(PuzzleClipTiles, TheOpenTimerGoesWithTheScene) {
    startWith(kOneSwapAway);
    h.s.wait(150);  // the room's other puzzle has armed itself by now
    h.pickUp(25);
    touch(1);
    touch(2);
    ASSERT_TRUE(silent());
    // Holds the puzzle itself, so its frame can still be read after the scene has left the root.
    rt::ClipPtr keep = puzzle()->self();
    rt::ClipPtr scene = h.main()->bgClip;
    size_t timers = h.rt().pendingTimers();
    h.s.root()->removeChild(scene.get());
    // Exactly one timer goes, the open timer started by the solving touch. The longer wait then
    // shows that it does not fire later.
    EXPECT_EQ(h.rt().pendingTimers(), timers - 1);
    h.s.wait(300);
    EXPECT_EQ(keep->currentFrame(), 1);
}

TEST(PuzzleClipTilesRandom, EveryNewPuzzleDrawsANewOrderFromTheRuntimesSource) {
    Host h;
    h.s.fakes().random.script = randomFor({5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6});
    ASSERT_NE(h.start(), nullptr);
    auto* first = rt::as<clips::swappzz>(h.at("bgClip.baseImage.tiles"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->genarr, (std::vector<int32_t>{5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6}));
    // The script is used up: the next room's puzzle draws from the seeded source.
    h.enter("host_scene");
    auto* second = rt::as<clips::swappzz>(h.at("bgClip.baseImage.tiles"));
    ASSERT_NE(second, first);
    // A copy is sorted, because the order as drawn is still needed for the last check.
    auto sorted = second->genarr;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_NE(second->genarr, first->genarr);
}

}  // namespace
