// The dial locks doorpuz1, doorpuz2, doorpuz4 and doorpuz5, driven by touches in a small host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clips/doorpuz.h"
#include "door/level_scene.h"
#include "puzzle_clip_host.h"

namespace {

using puzzle_test::Host;

struct LockCase {
    const char* name;
    const char* lock;    // path of the lock
    const char* target;  // path of the clip it opens
    int item;            // consumed at success, 0 none
    std::function<void(Host&)> condition;  // makes the lock's condition true
    const char* scene = "host_scene";
};

const std::vector<LockCase>& lockCases() {
    static const std::vector<LockCase> cases = {
        {"doorpuz1", "bgClip.baseImage.lock1", "bgClip.baseImage.cup", 0,
         [](Host& h) { h.room()->child("place1")->gotoAndStop(2); }},
        {"doorpuz2", "panel17.objj.lock", "panel17.objj", 39, [](Host& h) { h.pickUp(39); }},
        {"doorpuz4", "panel19.objj.lock", "panel19.objj", 44, [](Host& h) { h.pickUp(44); }},
        {"doorpuz5", "panel23.objj.objj", "panel23.objj", 0,
         [](Host& h) { h.scene()->fields().set("mkvar", "true"); }},
    };
    return cases;
}

const clips::DoorpuzRow& rowOf(const LockCase& c) {
    const clips::DoorpuzRow* row = clips::doorpuzRow(c.name);
    EXPECT_NE(row, nullptr) << c.name;
    return *row;
}

std::string dialPath(const LockCase& c, int k) {
    return std::string(c.lock) + ".s" + std::to_string(k);
}

// Taps every dial from where it stands to its target.
void setDials(Host& h, const LockCase& c, const std::vector<int>& frames) {
    for (size_t k = 1; k <= frames.size(); ++k) {
        rt::Clip* d = h.at(dialPath(c, int(k)));
        ASSERT_NE(d, nullptr);
        int cycle = rowOf(c).cycle;
        int taps = (frames[k - 1] - d->currentFrame() + cycle) % cycle;
        h.tap(dialPath(c, int(k)), taps);
        ASSERT_EQ(d->currentFrame(), frames[k - 1]);
    }
}

std::vector<int> targets(const LockCase& c) {
    const auto& row = rowOf(c);
    return {row.targets.begin(), row.targets.begin() + row.dials};
}

bool armed(Host& h, const LockCase& c) {
    for (int k = 1; k <= rowOf(c).dials; ++k) {
        rt::Clip* d = h.at(dialPath(c, k));
        if (!d || !d->handCursor || !d->hasEventListener(rt::EventType::PointerDown)) return false;
    }
    return true;
}

bool silent(Host& h, const LockCase& c) {
    for (int k = 1; k <= rowOf(c).dials; ++k) {
        rt::Clip* d = h.at(dialPath(c, k));
        if (!d || d->handCursor || d->hasEventListener(rt::EventType::PointerDown)) return false;
    }
    return true;
}

class PuzzleClipLock : public ::testing::TestWithParam<LockCase> {
protected:
    Host h;
    const LockCase& c() { return GetParam(); }
    void SetUp() override { ASSERT_NE(h.start(c().scene), nullptr); }
    int targetFrame() { return h.at(c().target)->currentFrame(); }
};

std::string lockName(const ::testing::TestParamInfo<LockCase>& info) {
    return info.param.name;
}

TEST_P(PuzzleClipLock, DialsAnswerAtOnceAndWrapAfterTheirCycle) {
    // No wait: the lock arms its dials when it is created.
    ASSERT_TRUE(armed(h, c()));
    int cycle = rowOf(c()).cycle;
    rt::Clip* s1 = h.at(dialPath(c(), 1));
    ASSERT_GE(s1->totalFrames(), cycle);
    EXPECT_EQ(s1->currentFrame(), 1);
    for (int f = 2; f <= cycle; ++f) {
        h.tap(dialPath(c(), 1));
        ASSERT_EQ(s1->currentFrame(), f);
    }
    h.tap(dialPath(c(), 1));
    EXPECT_EQ(s1->currentFrame(), 1);
    // Only the touched dial moved.
    for (int k = 2; k <= rowOf(c()).dials; ++k) EXPECT_EQ(h.at(dialPath(c(), k))->currentFrame(), 1);
}

TEST_P(PuzzleClipLock, OpensItsTarget500msAfterTheRightCombination) {
    c().condition(h);
    int slot = c().item ? h.slotOf(c().item) : 0;
    if (c().item) {
        ASSERT_EQ(slot, 1);
    }
    setDials(h, c(), targets(c()));
    EXPECT_TRUE(silent(h, c()));
    if (c().item) {
        // Consumed at the moment of success; its flag stays.
        EXPECT_EQ(h.slotOf(c().item), 0);
        EXPECT_FALSE(h.at("inventory.obj" + std::to_string(c().item))->visible());
        EXPECT_TRUE(h.main()->n[size_t(c().item)]);
        EXPECT_EQ(h.main()->num, c().item);
    }
    EXPECT_EQ(targetFrame(), 1);
    // The clock runs in ticks of 1/24 s: 11 ticks are 458 ms, 13 are 542.
    h.s.wait(450);
    EXPECT_EQ(targetFrame(), 1);
    h.s.wait(60);
    EXPECT_EQ(targetFrame(), 2);
    EXPECT_FALSE(h.at(c().target)->isPlaying());
    // The dials keep the winning frames.
    for (int k = 1; k <= rowOf(c()).dials; ++k)
        EXPECT_EQ(h.at(dialPath(c(), k))->currentFrame(), targets(c())[size_t(k - 1)]);
}

TEST_P(PuzzleClipLock, AConditionThatComesTrueLaterNeedsAnotherMatchingTouch) {
    setDials(h, c(), targets(c()));
    ASSERT_TRUE(armed(h, c()));
    c().condition(h);
    h.s.wait(600);
    EXPECT_EQ(targetFrame(), 1);
    ASSERT_TRUE(armed(h, c()));
    // The lock looks only inside a step: one dial all the way round, and the last touch opens.
    int cycle = rowOf(c()).cycle;
    h.tap(dialPath(c(), 1), cycle - 1);
    EXPECT_TRUE(armed(h, c()));
    h.tap(dialPath(c(), 1));
    EXPECT_TRUE(silent(h, c()));
    h.s.wait(510);
    EXPECT_EQ(targetFrame(), 2);
}

TEST_P(PuzzleClipLock, TouchesAfterSuccessDoNothing) {
    c().condition(h);
    setDials(h, c(), targets(c()));
    size_t timers = h.rt().pendingTimers();
    for (int k = 1; k <= rowOf(c()).dials; ++k) h.tap(dialPath(c(), k), 3);
    h.s.wait(510);
    for (int k = 1; k <= rowOf(c()).dials; ++k) h.tap(dialPath(c(), k), 2);
    for (int k = 1; k <= rowOf(c()).dials; ++k)
        EXPECT_EQ(h.at(dialPath(c(), k))->currentFrame(), targets(c())[size_t(k - 1)]);
    EXPECT_EQ(targetFrame(), 2);
    EXPECT_LT(h.rt().pendingTimers(), timers);
    if (c().item) {
        EXPECT_EQ(h.slotOf(c().item), 0);
    }
}

TEST_P(PuzzleClipLock, AWrongCombinationMovesOnlyTheTouchedDial) {
    c().condition(h);
    // The last dial one short of its target, so that no touch on the way matches.
    std::vector<int> wrong = targets(c());
    ASSERT_GT(wrong.back(), 1);
    wrong.back() -= 1;
    setDials(h, c(), wrong);
    h.s.wait(600);
    EXPECT_TRUE(armed(h, c()));
    EXPECT_EQ(targetFrame(), 1);
    if (c().item) {
        EXPECT_EQ(h.slotOf(c().item), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(PuzzleClips, PuzzleClipLock, ::testing::ValuesIn(lockCases()), lockName);

// --- conditions

TEST(PuzzleClipLockCondition, TheRightDialsWithoutTheConditionStayArmed) {
    for (const LockCase& c : lockCases()) {
        SCOPED_TRACE(c.name);
        Host h;
        ASSERT_NE(h.start(), nullptr);
        setDials(h, c, targets(c));
        h.s.wait(600);
        EXPECT_TRUE(armed(h, c));
        EXPECT_EQ(h.at(c.target)->currentFrame(), 1);
    }
}

TEST(PuzzleClipLockCondition, Doorpuz5NeverOpensOnASceneWithoutAZoomFlag) {
    const LockCase& c = lockCases()[3];
    Host h;
    ASSERT_NE(h.start("host_scene_plain"), nullptr);
    ASSERT_FALSE(h.scene()->fields().has("mkvar"));
    setDials(h, c, targets(c));
    h.s.wait(600);
    EXPECT_TRUE(armed(h, c));
    // Round again: still no flag, still shut.
    h.tap(dialPath(c, 2), rowOf(c).cycle);
    h.s.wait(600);
    EXPECT_TRUE(armed(h, c));
    EXPECT_EQ(h.at("panel23.objj")->currentFrame(), 1);
}

TEST(PuzzleClipLockCondition, Doorpuz5ReadsTheZoomFlagOfTheGamesLevelScenes) {
    const LockCase& c = lockCases()[3];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    // A level with a zoom flag, before and after its flag zoom spot was pressed.
    rt::ClipPtr level = h.rt().registry().make("door.level12");
    ASSERT_NE(rt::as<door::LevelScene>(level.get()), nullptr);
    h.main()->bgClip = level;
    setDials(h, c, targets(c));
    EXPECT_TRUE(armed(h, c));
    rt::as<door::LevelScene>(level.get())->mkvar = true;
    h.tap(dialPath(c, 1), rowOf(c).cycle);
    EXPECT_TRUE(silent(h, c));
    h.s.wait(510);
    EXPECT_EQ(h.at("panel23.objj")->currentFrame(), 2);
}

TEST(PuzzleClipLockCondition, Doorpuz2OpensWithItem39PickedUpButNotSelected) {
    const LockCase& c = lockCases()[1];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    h.pickUp(39);
    h.pickUp(44);
    ASSERT_EQ(h.slotOf(44), 2);
    EXPECT_EQ(h.main()->dummy, nullptr);
    setDials(h, c, targets(c));
    // Item 39 leaves and the inventory closes up: 44 moves to slot 1.
    EXPECT_EQ(h.slotOf(39), 0);
    EXPECT_EQ(h.slotOf(44), 1);
    EXPECT_EQ(h.at("panel17.objj")->currentFrame(), 1);
    h.s.wait(510);
    EXPECT_EQ(h.at("panel17.objj")->currentFrame(), 2);
    // The other panels are untouched.
    EXPECT_EQ(h.at("panel19.objj")->currentFrame(), 1);
}

// --- the open timer belongs to the lock

TEST(PuzzleClipLockTimer, IsCancelledWhenThePanelLeaves) {
    const LockCase& c = lockCases()[1];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    c.condition(h);
    setDials(h, c, targets(c));
    rt::ClipPtr panel = h.at("panel17")->self();
    rt::Clip* content = h.at("panel17.objj");
    size_t timers = h.rt().pendingTimers();
    h.s.root()->removeChild(panel.get());
    EXPECT_EQ(h.rt().pendingTimers(), timers - 1);
    h.s.wait(600);
    EXPECT_EQ(content->currentFrame(), 1);
}

TEST(PuzzleClipLockTimer, IsCancelledWhenTheSceneLeaves) {
    const LockCase& c = lockCases()[0];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    c.condition(h);
    setDials(h, c, targets(c));
    rt::ClipPtr scene = h.main()->bgClip;
    rt::Clip* cup = h.room()->child("cup");
    h.s.root()->removeChild(scene.get());
    h.s.wait(600);
    EXPECT_EQ(cup->currentFrame(), 1);
}

TEST(PuzzleClipLockTimer, FindsNoTargetAndDoesNothing) {
    const LockCase& c = lockCases()[0];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    c.condition(h);
    setDials(h, c, targets(c));
    // The target is looked up when the timer fires: the current scene has changed by then, and
    // the room the lock lies in keeps its cup shut.
    rt::Clip* cup = h.room()->child("cup");
    h.main()->bgClip = std::make_shared<rt::Clip>();
    h.s.wait(600);
    EXPECT_EQ(cup->currentFrame(), 1);
    // And with the cup gone from the room itself.
    Host h2;
    ASSERT_NE(h2.start(), nullptr);
    c.condition(h2);
    setDials(h2, c, targets(c));
    rt::ClipPtr keep = h2.room()->child("cup")->self();
    h2.room()->removeChild(keep.get());
    h2.s.wait(600);
    EXPECT_EQ(keep->currentFrame(), 1);
}

TEST(PuzzleClipLockTimer, APanelTargetMissingIsTracedNotFollowed) {
    const LockCase& c = lockCases()[2];
    Host h;
    ASSERT_NE(h.start(), nullptr);
    c.condition(h);
    // The lock moves out of its panel into the room, and the panel goes.
    rt::ClipPtr lock = h.at(c.lock)->self();
    h.at("panel19.objj")->removeChild(lock.get());
    h.room()->addChild(lock);
    rt::ClipPtr panel = h.at("panel19")->self();
    h.s.root()->removeChild(panel.get());
    setDials(h, {c.name, "bgClip.baseImage.lock", c.target, c.item, c.condition}, targets(c));
    h.s.wait(600);
    EXPECT_TRUE(h.traced("no clip panel19.objj"));
    EXPECT_TRUE(test_content::anyHas(h.s.runtime().takeMissingNames(), "no clip panel19.objj"));
}

}  // namespace
