// The level flow and the ending walk, driven headless through the real pages: starting a level,
// the walk, the door, completing a level, and what a level left behind may no longer do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session.h"
#include "controller/mainclass.h"
#include "door/level_scene.h"

namespace {

using app::HeadlessSession;
using game::Mainclass;
using rt::Clip;

// 100 frames at 24 a second take about 4167 ms; with the 1000 and 100 added, the wait is about
// 5267 ms.
constexpr double kToStartPage = 100 * 1000.0 / 24 + 1000 + 100;
// From the key's use on the door to opendoor. The boy is already back on frame 1 after 1800 ms of
// it.
constexpr double kWalkMs = 2000;
constexpr double kDoorMs = 12 * 1000.0 / 24;  // frames 2 to 13
// From the door's last frame to the completed level, so a level ends 2000 + 500 + 1000 = 3500 ms
// after the key is used.
constexpr double kExitMs = 1000;

// The do/while makes the macro a single statement. ASSERT_EQ returns from the function it stands
// in, so RUN works only in functions that return void, and a failure inside a helper ends that
// helper, not the test.
#define RUN(session, text)                   \
    do {                                     \
        auto o_ = (session).run(text);       \
        ASSERT_EQ(o_.code, 0) << o_.message; \
    } while (0)

app::SessionOptions plainRooms() {
    app::SessionOptions o;
    o.plainRooms = true;
    return o;
}

class LevelFlow : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no page, inventory or store state passes from
    // one test to the next.
    HeadlessSession s{plainRooms()};
    Mainclass* main() { return rt::as<Mainclass>(s.root()); }
    // The cast is unchecked: it relies on the session's fakes handing out a FakeStore.
    rt::FakeStore& store() { return static_cast<rt::FakeStore&>(s.fakes().stores.open("Rarod")); }
    // Null until the play page has made its scene, which the tests use to check the 10 ms delay.
    door::LevelScene* scene() { return rt::as<door::LevelScene>(main()->bgClip.get()); }
    // Looked up afresh at each call, because completing a level replaces bgClip. A clip fetched
    // earlier still belongs to the old room.
    Clip* room() { return main()->bgClip ? main()->bgClip->child("baseImage") : nullptr; }
    Clip* inRoom(const char* name) { return room() ? room()->child(name) : nullptr; }
    // The item number in slot k, 0 when it is empty. Both the clip and its field are dereferenced
    // unchecked, so the inventory must be on the page and k within 1 to 30.
    int slot(int k) { return std::stoi(*s.root()->find("inventory.pos" + std::to_string(k))->fields().get("objId")); }
    // Matches part of a line anywhere in the trace so far. A test that wants to prove something
    // did not happen from some point on clears the lines first.
    bool traced(const std::string& text) {
        for (auto& l : s.fakes().trace.lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    void toStartPage() {
        ASSERT_NE(s.start(), nullptr);
        s.wait(kToStartPage);
        ASSERT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
    }
    // The play page for level `level` of stage `stage`, as if chosen on its level page.
    void playLevel(int stage, int level) {
        toStartPage();
        main()->levk = stage;
        main()->levelInStage() = level;
        main()->refreshfun();
        main()->gotoAndStop("playpage");
        s.runtime().drainScripts();
        // The scene is made 10 ms after the page is shown, so 50 ms is enough for it to exist.
        s.wait(50);
        ASSERT_NE(scene(), nullptr);
        // Levels are numbered through all stages, 25 to a stage: level 7 of stage 3 is 25 * 2 + 7
        // = 57.
        ASSERT_EQ(main()->lev, 25 * (stage - 1) + level);
    }
    // Picks the key up, selects it and uses it on the door: the walk starts. The key is handed
    // over as a room would offer it, so any room serves, drawn or plain.
    void useKey() {
        // Item 1 is the key, and hitobj1 is the door's spot.
        pickUp(1);
        RUN(s, "tap inventory.obj1\ntap bgClip.baseImage.esdoor.hitobj1");
    }
    // A pickable item of the room, as a scene clip would offer it.
    void pickUp(int item) {
        // The new clip has nothing but its name to tell addfun which item it is. A room may hold a
        // thing1 of its own; the event names this clip as its target, so that one is not the one
        // picked.
        auto thing = std::make_shared<Clip>();
        thing->setName("thing" + std::to_string(item));
        room()->addChild(thing);
        rt::Event e(rt::EventType::PointerDown);
        e.target = e.currentTarget = thing.get();
        main()->addfun(e);
    }
    void completeLevel() {
        useKey();
        // 3600 ms in all, 100 more than the level needs to end.
        s.wait(kWalkMs + kDoorMs + kExitMs + 100);
    }
};

TEST_F(LevelFlow, ChoosingLevel7OfStage3CreatesLevel57) {
    toStartPage();
    main()->selectCnt3 = 25;
    RUN(s, "tap play_btn\ntap coml.comlevel.levl3\nexpect label levelpage2\ntap coml.levl7\nexpect label playpage");
    // stop_mc shows while the scene is still to come and is hidden once it stands, as the script
    // below checks.
    EXPECT_TRUE(s.root()->child("stop_mc")->visible());
    EXPECT_EQ(scene(), nullptr) << "nothing before the 10 ms";
    s.wait(10);
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->row().level, 57);
    EXPECT_EQ(main()->lev, 57);
    EXPECT_EQ(main()->levk, 3);
    EXPECT_EQ(main()->bgClip->parent(), s.root()->child("cont_mc"));
    EXPECT_EQ(main()->bgClip->x(), 0);
    EXPECT_EQ(main()->bgClip->y(), 0);
    // The page shows the number within the stage, 7, while lev holds 57.
    RUN(s, "expect levelmc.leveltxt text 7\nexpect stop_mc visible no\nexpect panel_stop visible no\n"
           "expect ophide visible no\nexpect field gameStart true\nexpect field bgClip.mkvar false\n"
           "expect slot 1 0\nexpect slot 30 0");
    // First, middle and last item stand for all 100: ready for touch from the start, yet hidden
    // while no slot holds them.
    for (int i : {1, 50, 100}) {
        Clip* obj = s.root()->find("inventory.obj" + std::to_string(i));
        EXPECT_TRUE(obj->handCursor);
        EXPECT_FALSE(obj->visible());
    }
}

TEST_F(LevelFlow, TheWalkTheDoorAndTheNextLevelKeepTheInventoryAndClearTheFlags) {
    toStartPage();
    main()->selectCnt2 = 24;
    RUN(s, "tap play_btn\ntap nextlevel\nwait 1100\ntap coml.comlevel.levl2\ntap coml.levl24\nwait 100");
    ASSERT_EQ(main()->lev, 49);
    // Holding the old scene keeps its address from being used again, so the later comparison with
    // the new one means something.
    rt::ClipPtr first = main()->bgClip;
    // Picked before the key, so it takes slot 1 and the key slot 2; using the key must leave it
    // alone.
    pickUp(7);
    useKey();
    EXPECT_EQ(slot(1), 7);
    EXPECT_EQ(slot(2), 0) << "the key is consumed at once";
    EXPECT_TRUE(main()->n[1]);
    EXPECT_EQ(main()->dummy, nullptr);
    RUN(s, "expect stopPanel visible yes\nexpect bgClip.baseImage.boy_mc frame 2\nexpect inventory.obj1 visible no");

    // The boy has stopped, but the cover stays and no ad is loaded until opendoor runs at 2000 ms.
    s.wait(1800);  // the boy stands for the last 200 ms
    EXPECT_EQ(inRoom("boy_mc")->currentFrame(), 1);
    EXPECT_TRUE(s.root()->child("stopPanel")->visible());
    EXPECT_FALSE(traced("ads: interstitial"));
    s.wait(200);  // opendoor
    EXPECT_TRUE(traced("ads: interstitial load demo-interstitial-unit"));
    EXPECT_FALSE(s.root()->child("stopPanel")->visible());
    EXPECT_EQ(inRoom("boy_mc")->x(), 216);
    EXPECT_EQ(inRoom("boy_mc")->y(), 420);
    EXPECT_GE(inRoom("esdoor")->currentFrame(), 2);
    s.wait(kDoorMs);
    EXPECT_EQ(inRoom("esdoor")->currentFrame(), 13);
    EXPECT_FALSE(inRoom("esdoor")->isPlaying());
    EXPECT_EQ(inRoom("boy_mc")->currentFrame(), 3);
    // Progress is not stored when the door has opened, only when the level completes a second
    // later.
    EXPECT_FALSE(traced("store: Rarod set selectCnt2"));

    // Level 24 of stage 2 ends: lev goes from 49 to 50, the page shows 25, and selectCnt2 rises
    // from 24 to 25 in the store.
    s.wait(kExitMs);
    EXPECT_EQ(main()->lev, 50);
    EXPECT_NE(main()->bgClip, first);
    EXPECT_FALSE(first->onStage());
    // The old scene must be gone, not just covered by the new one.
    EXPECT_EQ(s.root()->child("cont_mc")->children().size(), 1u);
    EXPECT_EQ(store().values["selectCnt2"].number, 25);
    RUN(s, "expect label playpage\nexpect levelmc.leveltxt text 25\nexpect field bgClip.mkvar false");
    EXPECT_EQ(slot(1), 7) << "the inventory carries over";
    EXPECT_TRUE(s.root()->find("inventory.obj7")->visible());
    for (int i = 1; i <= 100; ++i) EXPECT_FALSE(main()->n[size_t(i)]) << i;
    EXPECT_FALSE(main()->fr1);
    EXPECT_FALSE(main()->fr2);
    EXPECT_EQ(main()->lev2, 25);
    EXPECT_EQ(inRoom("boy_mc")->currentFrame(), 1);
    EXPECT_EQ(inRoom("esdoor")->currentFrame(), 1);
}

struct LastLevel {
    int stage;
    const char* label;
    // Whether completing the level writes to the store; among the four stages only the third does,
    // by opening stage 4.
    bool stores;
};

class LevelFlowLastOfStage : public LevelFlow, public ::testing::WithParamInterface<LastLevel> {};

TEST_P(LevelFlowLastOfStage, LeavesThePlayPage) {
    const LastLevel& c = GetParam();
    // A failed ASSERT in playLevel only leaves playLevel; this wrapper makes it end the test too.
    ASSERT_NO_FATAL_FAILURE(playLevel(c.stage, 25));
    if (c.stage == 4) main()->selectCnt = 4;
    // Drops what was written on the way here, so that the store check below sees the completion
    // alone.
    s.fakes().trace.lines.clear();
    completeLevel();
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), c.label);
    // The level within the stage goes back to 1 instead of on to 26.
    EXPECT_EQ(main()->levelInStage(), 1);
    EXPECT_FALSE(main()->bgClip->onStage());
    EXPECT_EQ(traced("store: Rarod set"), c.stores);
    if (c.stage == 3) {
        EXPECT_EQ(main()->selectCnt, 4);
        EXPECT_EQ(store().values["selectCnt"].number, 4);
        // Stage 4 is open on the stage page that follows.
        Clip* four = s.root()->find("coml.comlevel.levl4");
        ASSERT_NE(four, nullptr);
        EXPECT_EQ(four->currentFrame(), 2);
        EXPECT_TRUE(four->hasEventListener(rt::EventType::PointerDown));
    }
}

INSTANTIATE_TEST_SUITE_P(Level, LevelFlowLastOfStage,
                         ::testing::Values(LastLevel{1, "stagepage", false}, LastLevel{2, "stagepage", false},
                                           LastLevel{3, "stagepage", true}, LastLevel{4, "gameend", false}),
                         [](const ::testing::TestParamInfo<LastLevel>& i) { return "Stage" + std::to_string(i.param.stage); });

TEST_F(LevelFlow, ATouchDuringTheWalkDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    useKey();
    s.wait(500);
    // The walk's cover takes these touches: a tap by path would refuse a covered clip.
    for (const char* path : {"bgClip.hit1", "options"}) {
        std::string why;
        auto p = s.script().touchPoint(path, why);
        ASSERT_TRUE(p) << why;
        s.runtime().pointerDown(*p);
        s.runtime().pointerUp(*p);
    }
    // Now 1100 ms into the walk: long enough for a zoom or the options panel to show, had a touch
    // got through, and the boy is still walking.
    s.wait(600);
    // A pressed zoom spot would have left its number here.
    EXPECT_EQ(scene()->zhbg1, 0);
    EXPECT_FALSE(scene()->child("stop_mc")->visible());
    EXPECT_EQ(s.root()->child("optionsPanel")->y(), -350);
    EXPECT_EQ(inRoom("boy_mc")->currentFrame(), 2);
    s.wait(kWalkMs + kDoorMs + kExitMs);
    EXPECT_EQ(main()->lev, 4);
}

TEST_F(LevelFlow, TheBackKeyDuringTheWalkLetsTheWalkGoOn) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    useKey();
    s.wait(500);
    const double x = inRoom("boy_mc")->x();
    RUN(s, "key back\nexpect gamesClose_mc visible yes");
    s.wait(500);
    // The boy walks to the left, so x must keep falling.
    EXPECT_LT(inRoom("boy_mc")->x(), x) << "walks on behind the dialog";
    RUN(s, "tap gamesClose_mc.no_btn\nwait 800\nexpect gamesClose_mc visible no");
    s.wait(kWalkMs + kDoorMs + kExitMs);
    EXPECT_EQ(main()->lev, 4);
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), "playpage");
}

struct Leave {
    const char* name;
    const char* button;
    const char* label;
};

class LevelFlowLeaving : public LevelFlow, public ::testing::WithParamInterface<Leave> {};

TEST_P(LevelFlowLeaving, WhileTheDoorOpensCompletesNothing) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    useKey();
    s.wait(kWalkMs + 100);  // the door opens; the page takes touches again
    ASSERT_GE(inRoom("esdoor")->currentFrame(), 2);
    // About 2700 ms after the key was used, so the page is left some 800 ms before the level would
    // have ended.
    RUN(s, std::string("tap options\nwait 600\ntap optionsPanel.") + GetParam().button);
    ASSERT_EQ(s.root()->frameLabel().value_or("none"), GetParam().label);
    rt::ClipPtr left = main()->bgClip;
    s.fakes().trace.lines.clear();
    // Well past the moment when the level would have completed.
    s.wait(3000);
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), GetParam().label);
    EXPECT_EQ(main()->bgClip, left);
    EXPECT_EQ(main()->lev, 3);
    EXPECT_EQ(main()->lev1, 3);
    EXPECT_FALSE(traced("store: Rarod set"));
    // Asked by hand, the controller completes no scene off the play page either.
    main()->removefun1();
    EXPECT_EQ(main()->lev1, 3);
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), GetParam().label);

    // The same level chosen again starts from a new scene with an empty inventory.
    main()->pauseSoundVar = true;
    main()->refreshfun();
    main()->gotoAndStop("playpage");
    s.runtime().drainScripts();
    s.wait(50);
    EXPECT_NE(main()->bgClip, left);
    EXPECT_EQ(main()->lev, 3);
    EXPECT_EQ(inRoom("esdoor")->currentFrame(), 1);
    // The room offers its key again, although the key was used up before.
    EXPECT_TRUE(inRoom("thing1")->visible());
    for (int k = 1; k <= 30; ++k) EXPECT_EQ(slot(k), 0) << k;
}

INSTANTIATE_TEST_SUITE_P(Level, LevelFlowLeaving,
                         ::testing::Values(Leave{"Menu", "menuBtn", "startpage"},
                                           Leave{"LevelSelect", "levelSelectBtn", "levelpage"}),
                         [](const ::testing::TestParamInfo<Leave>& i) { return std::string(i.param.name); });

TEST_F(LevelFlow, ASceneTakenAwayDuringTheWalkTakesTheWalkWithIt) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    useKey();
    s.wait(500);
    Clip* boy = inRoom("boy_mc");
    // The controller stays on the play page; only the scene goes, with the timers and tweens of
    // its clips.
    main()->bgClip->removeFromParent();
    EXPECT_FALSE(s.runtime().tweening(*boy));
    s.wait(kWalkMs + kDoorMs + kExitMs);
    // Frame 2 is the walking boy; the timer would have put him back on frame 1.
    EXPECT_EQ(boy->currentFrame(), 2) << "the 1800 ms timer went with the scene";
    EXPECT_FALSE(traced("ads: interstitial")) << "opendoor never ran";
    EXPECT_EQ(main()->lev, 3);
}

TEST_F(LevelFlow, TheKeyOnAnotherSpotOrNoItemOnTheDoorOnlyDropsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    // With nothing selected, the door's spot starts no walk, so no cover appears.
    RUN(s, "tap bgClip.baseImage.esdoor.hitobj1\nexpect stopPanel visible no");
    pickUp(5);
    RUN(s, "tap inventory.obj5\nexpect field num 5\ntap bgClip.baseImage.esdoor.hitobj1\nexpect field dummy null");
    EXPECT_EQ(inRoom("boy_mc")->currentFrame(), 1);
    // The wrong item is deselected but not used up.
    EXPECT_EQ(slot(1), 5);
    EXPECT_FALSE(s.root()->child("stopPanel")->visible());
}

TEST_F(LevelFlow, TheKeyLeavesItsSlotAndTheItemsBehindMoveUp) {
    ASSERT_NO_FATAL_FAILURE(playLevel(1, 3));
    pickUp(5);
    pickUp(1);
    pickUp(7);
    EXPECT_EQ(slot(1), 5);
    EXPECT_EQ(slot(2), 1);
    EXPECT_EQ(slot(3), 7);
    // The key goes from the middle slot: 5, 1, 7 becomes 5, 7, 0.
    RUN(s, "tap inventory.obj1\ntap bgClip.baseImage.esdoor.hitobj1");
    EXPECT_EQ(slot(1), 5);
    EXPECT_EQ(slot(2), 7);
    EXPECT_EQ(slot(3), 0);
    Clip* pos2 = s.root()->find("inventory.pos2");
    Clip* obj7 = s.root()->find("inventory.obj7");
    // The item's clip must move with its number, or it would be drawn over the slot it left.
    EXPECT_EQ(obj7->x(), pos2->x());
    EXPECT_EQ(obj7->y(), pos2->y());
    // Despite its name, the field is 1 for a taken slot and 0 for an empty one.
    EXPECT_EQ(*pos2->fields().get("free"), "1");
    EXPECT_EQ(*s.root()->find("inventory.pos3")->fields().get("free"), "0");
}

}  // namespace
