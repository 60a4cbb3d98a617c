// The controller's start-up, pages, loading screen, progress, options, sound, back key, ads and
// links, driven headless through the real content.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "app/session.h"
#include "app/walkthrough.h"
#include "controller/mainclass.h"
#include "platform/ttf_text.h"
#include "runtime/loader.h"
#include "test_content.h"
#include "text_fit.h"

namespace {

using app::HeadlessSession;
using game::Mainclass;

// 100 ticks of counting and the 1000 ms after, with a little room.
constexpr double kToStartPage = 100 * 1000.0 / 24 + 1000 + 100;

// The search covers the whole trace since the session was made and matches part of a line, so a
// hit doesn't tell when something happened. To test for a new event, compare counts or start from
// a remembered position.
bool traced(HeadlessSession& s, const std::string& text) {
    for (auto& l : s.fakes().trace.lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int tracedCount(HeadlessSession& s, const std::string& text) {
    int n = 0;
    for (auto& l : s.fakes().trace.lines) n += l.find(text) != std::string::npos;
    return n;
}

// A macro and not a function, so that a failed ASSERT leaves the function that uses it. Inside a
// fixture helper such as toLevel that is only the helper, and the test body goes on. The do-while
// makes it a single statement, usable in an unbraced `if`.
#define RUN(session, text)                                   \
    do {                                                     \
        auto o_ = (session).run(text);                       \
        ASSERT_EQ(o_.code, 0) << o_.message;                 \
    } while (0)

class Controller : public ::testing::Test {
protected:
    HeadlessSession s;
    // Needs a started session, since the root clip is what start() sets up.
    Mainclass* main() { return rt::as<Mainclass>(s.root()); }
    // May be used before start(), and must be when a test wants the controller to find stored
    // progress, because the values are read during start-up.
    rt::FakeStore& store() { return static_cast<rt::FakeStore&>(s.fakes().stores.open("Rarod")); }
    void toStartPage() {
        ASSERT_NE(s.start(), nullptr);
        // The constant covers 100 counted ticks at 24 per second, about 4167 ms, then the 1000 ms
        // pause and 100 ms to spare.
        s.wait(kToStartPage);
        ASSERT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
    }
    // Start page -> stage page -> stage K's level page -> level L of it on the play page.
    void toLevel(int stage, int level) {
        // The level asked for must be open. On a first run stage 3 offers level 1 alone, so tests
        // that go further store a higher count beforehand.
        toStartPage();
        RUN(s, "tap play_btn\nexpect label stagepage");
        // The strip opens on stage 3, so stages 1 and 2 need one slide first. The wait outlasts
        // the slide, during which touches are ignored.
        if (stage <= 2) RUN(s, "tap nextlevel\nwait 1100");
        RUN(s, "tap coml.comlevel.levl" + std::to_string(stage) + "\ntap coml.levl" + std::to_string(level) +
                   "\nexpect label playpage");
    }
    // The panel slides in from y -350, and its buttons are used after it has come to rest.
    void openOptions() { RUN(s, "tap options\nwait 600\nexpect optionsPanel y 350\nexpect optionsPanel x 600"); }
};

// --- start-up

TEST_F(Controller, StartUpAsksForBannerAwakeDisplayAndReadsTheStore) {
    ASSERT_NE(s.start(), nullptr);
    EXPECT_TRUE(traced(s, "ads: banner demo-banner-unit 320x50 bottom-center"));
    EXPECT_EQ(s.fakes().ads.banners, 1);
    EXPECT_TRUE(s.fakes().app.awake);
    EXPECT_TRUE(traced(s, "app: display top-left exact-fit full-screen"));
    EXPECT_TRUE(traced(s, "store: Rarod get selectCnt4"));
    EXPECT_EQ(main()->appID, "demo-app-id");
    EXPECT_EQ(main()->fullID, "demo-interstitial-unit");
    EXPECT_EQ(main()->nativeID, "");
    // The start-up handler has removed itself, so putting the root on the stage again wouldn't run
    // it a second time.
    EXPECT_FALSE(main()->hasEventListener(rt::EventType::AddedToStage));
    EXPECT_EQ(s.runtime().stage().listenerCount(rt::EventType::KeyDown), 1u);
    // Nothing is written at start, and the run starts on the loading page.
    EXPECT_FALSE(traced(s, "store: Rarod set"));
    EXPECT_EQ(s.root()->currentFrame(), 1);
    EXPECT_FALSE(s.root()->isPlaying());
}

TEST_F(Controller, EveryStateFieldIsReachableByName) {
    ASSERT_NE(s.start(), nullptr);
    for (const char* name : {"selectCnt", "selectCnt1", "selectCnt2", "selectCnt3", "selectCnt4", "levk", "lev1", "lev2",
                             "lev3", "lev4", "lev", "gameStart", "num", "str1", "fix", "panelvar1", "fr1", "fr2", "n1",
                             "n57", "n100", "inVar1", "pauseSoundVar", "soundVar", "appID", "bannerID", "fullID",
                             "videoID", "nativeID", "bgClip", "dummy"})
        EXPECT_TRUE(s.root()->fields().has(name)) << name;
    // Fields are compared as text. The values are the first-run defaults: stages up to 3 open, one
    // level open in the third, no item taken.
    RUN(s, "expect field levk 3\nexpect field selectCnt 3\nexpect field selectCnt3 1\nexpect field n100 false");
}

// --- loading screen

class LoadingScreen : public Controller {
protected:
    // Null once the root has left its loading page, so counter(), which goes through it, is for
    // that page alone.
    rt::Clip* loader() { return s.root()->child("preloader"); }
    double counter() { return std::stod(*loader()->fields().get("loadedval")); }
};

TEST_F(LoadingScreen, CountsOnePerTickThenWaitsOneSecond) {
    ASSERT_NE(s.start(), nullptr);
    ASSERT_NE(loader(), nullptr);
    ASSERT_NE(s.root()->find("preloader._mc"), nullptr);
    // The count must rise by exactly one per tick even though everything is loaded from the start.
    // loadingVar turns true on tick 100 and not before.
    for (int i = 1; i <= 100; ++i) {
        s.runtime().tick();
        ASSERT_EQ(counter(), i);
        ASSERT_EQ(*loader()->fields().get("loadingVar"), i == 100 ? "true" : "false");
    }
    // The per-tick listener is gone as soon as the count is full; from here on a timer alone leads
    // to the next page.
    EXPECT_FALSE(s.runtime().stage().hasEventListener(rt::EventType::EnterFrame));
    // 950 ms is just short of the one-second pause, and the 60 ms after it bring the total to
    // 1010.
    s.wait(950);
    EXPECT_EQ(s.root()->currentFrame(), 1);
    s.wait(60);
    // Played on from frame 2, not jumped to: frame 3's script stops it there.
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
    EXPECT_FALSE(s.root()->isPlaying());
    EXPECT_EQ(s.root()->child("preloader"), nullptr);
    s.wait(1000);
    EXPECT_EQ(s.root()->currentFrame(), 3);
}

TEST_F(LoadingScreen, WaitsAtTheLoadedShareAndMovesOnAsMoreLoads) {
    double total = s.fakes().app.total;
    ASSERT_GT(total, 0);
    s.fakes().app.loaded = total * 0.6;
    ASSERT_NE(s.start(), nullptr);
    // 150 ticks are far more than the 60 needed, so a count of 60 shows that it waits at the
    // loaded share.
    for (int i = 0; i < 150; ++i) s.runtime().tick();
    EXPECT_EQ(counter(), 60);
    EXPECT_EQ(s.root()->currentFrame(), 1);
    s.fakes().app.loaded = total * 0.7;
    // Five ticks from 60 give 65, still below the new limit of 70: the count resumes at one per
    // tick and doesn't jump to the share.
    for (int i = 0; i < 5; ++i) s.runtime().tick();
    EXPECT_EQ(counter(), 65);
    s.fakes().app.loaded = total;
    // The remaining 35 steps from 65 end exactly at 100.
    for (int i = 0; i < 35; ++i) s.runtime().tick();
    EXPECT_EQ(counter(), 100);
    s.wait(1100);
    EXPECT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
}

// `percent` is compared only when `completes` is false, because a finished load has left the page
// that shows it.
struct ShareCase {
    const char* name;
    double loaded, total;
    double percent;
    bool completes;
};

class LoadShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(LoadShare, RoundsToTheNearestPercent) {
    const ShareCase& c = GetParam();
    HeadlessSession s;
    s.fakes().app.loaded = c.loaded;
    s.fakes().app.total = c.total;
    ASSERT_NE(s.start(), nullptr);
    // 200 ticks leave room for a count that runs past 100, as in the case where more than the
    // total is loaded.
    s.wait(200 * 1000.0 / 24 + 1100);
    rt::Clip* loader = s.root()->child("preloader");
    if (c.completes) {
        EXPECT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
        return;
    }
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(*loader->fields().get("txtPerct"), rt::formatNumber(c.percent));
    EXPECT_EQ(*loader->fields().get("loadedval"), rt::formatNumber(c.percent));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadShare,
                         ::testing::Values(ShareCase{"HalfRoundsUp", 99.5, 100, 100, true},
                                           ShareCase{"JustBelowHalf", 99.4, 100, 99, false},
                                           ShareCase{"Nothing", 0, 100, 0, false},
                                           ShareCase{"ZeroTotalIsAllLoaded", 0, 0, 100, true},
                                           ShareCase{"MoreThanTotal", 150, 100, 150, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreen, NeverShowsAPercentage) {
    ASSERT_NE(s.start(), nullptr);
    // Held in a std::function captured by reference, because a plain lambda can't name itself in
    // order to recurse into the children.
    std::function<void(rt::Clip&)> walk = [&](rt::Clip& c) {
        if (auto* t = c.asText()) {
            EXPECT_EQ(t->text().find('%'), std::string::npos) << t->text();
        }
        for (auto& k : c.children()) walk(*k);
    };
    walk(*loader());
}

// --- first run, pages and buttons

TEST_F(Controller, FirstRunOpensStagesOneToThreeWithTheStripAtStageThree) {
    toStartPage();
    // On the strip, frame 2 is an open stage and frame 1 a closed one. Tapping closed stage 4 must
    // leave the page as it is.
    RUN(s, R"(
        tap play_btn
        expect label stagepage
        expect coml.comlevel.levl1 frame 2
        expect coml.comlevel.levl2 frame 2
        expect coml.comlevel.levl3 frame 2
        expect coml.comlevel.levl4 frame 1
        expect coml.comlevel x -1000
        expect coml.comlevel y -24.9
        expect nextlevel visible yes
        expect prevlevel visible yes
        tap coml.comlevel.levl4
        expect label stagepage
    )");
    EXPECT_TRUE(s.root()->find("coml.comlevel.levl3")->handCursor);
    EXPECT_FALSE(s.root()->find("coml.comlevel.levl4")->handCursor);
    // Stage 3 leads to levelpage2, as the first stage's page has no number. Level 1 is open there,
    // and a tap on closed level 2 changes nothing.
    RUN(s, R"(
        tap coml.comlevel.levl3
        expect label levelpage2
        expect field levk 3
        expect coml.levl1 frame 2
        expect coml.levl2 frame 1
        expect coml.levl25 frame 1
        tap coml.levl2
        expect label levelpage2
    )");
    // Browsing the pages and choosing a stage write nothing to the store.
    EXPECT_FALSE(traced(s, "store: Rarod set"));
}

TEST_F(Controller, LevelPagesOfStagesOneAndTwoOpenAllTwentyFive) {
    toStartPage();
    RUN(s, "tap play_btn\ntap nextlevel\nwait 1100\ntap coml.comlevel.levl2\nexpect label levelpage1");
    // A first run has both early stages at a count of 25, so every level button stands on its open
    // frame.
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(s.root()->find("coml.levl" + std::to_string(k))->currentFrame(), 2) << k;
}

TEST_F(Controller, AStoreWithSomeKeysReplacesOnlyThose) {
    // Stored before the session starts, as the counts are read once during start-up. The keys left
    // out keep their defaults: 3, 25 and 1.
    store().set("selectCnt1", 7);
    store().set("selectCnt3", 12);
    toStartPage();
    EXPECT_EQ(main()->selectCnt, 3);
    EXPECT_EQ(main()->selectCnt1, 7);
    EXPECT_EQ(main()->selectCnt2, 25);
    EXPECT_EQ(main()->selectCnt3, 12);
    EXPECT_EQ(main()->selectCnt4, 1);
    // A stored count of 12 opens levels 1 to 12, so the boundary lies between buttons 12 and 13.
    RUN(s, R"(
        tap play_btn
        tap coml.comlevel.levl3
        expect coml.levl12 frame 2
        expect coml.levl13 frame 1
    )");
    EXPECT_FALSE(traced(s, "controller: stored"));
}

// `expected` is what the controller holds after start-up: the stored value when it is accepted,
// otherwise the default of that key.
struct StoredCase {
    const char* name;
    const char* key;
    std::optional<double> value;  // none: the key holds null
    double expected;
    bool traces;
};

class StoredProgress : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredProgress, IsTakenOnlyWhenItIsACount) {
    const StoredCase& c = GetParam();
    HeadlessSession s;
    auto& st = s.fakes().stores.open("Rarod");
    // setNull makes a key that is present but holds no number, which is different from a key that
    // is absent.
    if (c.value)
        st.set(c.key, *c.value);
    else
        st.setNull(c.key);
    ASSERT_NE(s.start(), nullptr);
    EXPECT_EQ(*s.root()->fields().get(c.key), rt::formatNumber(c.expected));
    EXPECT_EQ(traced(s, std::string("controller: stored ") + c.key), c.traces);
    // A value ignored as out of range is dropped, so that no later write keeps it.
    auto left = st.get(c.key).state;
    // Three endings are told apart: a null is traced but left in place, a rejected number is
    // removed, and an accepted number stays.
    if (!c.value) EXPECT_EQ(left, rt::Store::State::Null);
    else EXPECT_EQ(left, c.traces ? rt::Store::State::Absent : rt::Store::State::Number);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The stage count must be 3 or 4, and a level count a whole number from 1 to 25. Values just
// outside, fractions, NaN and infinity fall back to the default: 3 for the stages, 25 for the
// first two level counts and 1 for the last two.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredProgress,
    ::testing::Values(StoredCase{"StageCountFour", "selectCnt", 4, 4, false},
                      StoredCase{"StageCountThree", "selectCnt", 3, 3, false},
                      StoredCase{"StageCountTwo", "selectCnt", 2, 3, true},
                      StoredCase{"StageCountFive", "selectCnt", 5, 3, true},
                      StoredCase{"StageCountFraction", "selectCnt", 3.5, 3, true},
                      StoredCase{"StageCountNull", "selectCnt", std::nullopt, 3, true},
                      StoredCase{"LevelCountOne", "selectCnt3", 1, 1, false},
                      StoredCase{"LevelCountTwelve", "selectCnt3", 12, 12, false},
                      StoredCase{"LevelCountTwentyFive", "selectCnt4", 25, 25, false},
                      StoredCase{"LevelCountZero", "selectCnt3", 0, 1, true},
                      StoredCase{"LevelCountTwentySix", "selectCnt4", 26, 1, true},
                      StoredCase{"LevelCountNegative", "selectCnt1", -3, 25, true},
                      StoredCase{"LevelCountFraction", "selectCnt2", 2.5, 25, true},
                      StoredCase{"LevelCountNotANumber", "selectCnt1", kNaN, 25, true},
                      StoredCase{"LevelCountInfinite", "selectCnt2", std::numeric_limits<double>::infinity(), 25, true},
                      StoredCase{"LevelCountNull", "selectCnt3", std::nullopt, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- storing progress

struct IncCase {
    // The stage count, the level count and the stored value are set independently, so a case can
    // have the store and the running game disagree.
    const char* name;
    int stage, level;
    double stageCount, levelCount;
    std::optional<double> stored;  // what the store holds under the stage's key beforehand
    double expectedCount;
    bool writesLevelKey;
};

class IncFunc : public ::testing::TestWithParam<IncCase> {};

TEST_P(IncFunc, WritesTheStageCountAndRaisesTheStagesCount) {
    const IncCase& c = GetParam();
    HeadlessSession s;
    std::string key = "selectCnt" + std::to_string(c.stage);
    // Stored once before the start so that the session begins with it, then put back afterwards,
    // because start-up removes a value out of range.
    if (c.stored) s.fakes().stores.open("Rarod").set(key, *c.stored);
    ASSERT_NE(s.start(), nullptr);
    auto* m = rt::as<Mainclass>(s.root());
    auto* st = s.fakes().stores.find("Rarod");
    // The store is brought to exactly the state of the case. For the stored 99 this matters:
    // without it incFunc would find no value and its own check on the stored count would go
    // untested.
    st->values.erase(key);
    if (c.stored) st->set(key, *c.stored);
    m->selectCnt = c.stageCount;
    // Set before levelInStage(), which gives access to the level counter of the current stage.
    m->levk = c.stage;
    m->levelInStage() = c.level;
    double* counts[] = {&m->selectCnt1, &m->selectCnt2, &m->selectCnt3, &m->selectCnt4};
    *counts[c.stage - 1] = c.levelCount;
    // Earlier trace lines are excluded by position, so only writes made by incFunc count.
    size_t mark = s.fakes().trace.lines.size();
    int flushes = st->flushes;

    m->incFunc();

    EXPECT_EQ(*counts[c.stage - 1], c.expectedCount);
    // Written in every case, even when the stage's own count is already full.
    EXPECT_EQ(st->values["selectCnt"].number, c.stageCount);
    EXPECT_EQ(st->flushes, flushes + 1);
    bool wrote = false;
    for (size_t i = mark; i < s.fakes().trace.lines.size(); ++i)
        wrote = wrote || s.fakes().trace.lines[i].find("store: Rarod set " + key + " ") != std::string::npos;
    // The value alone can't show a write, as some cases keep the number they had, so the trace
    // decides whether the key was set.
    EXPECT_EQ(wrote, c.writesLevelKey);
    if (c.writesLevelKey) {
        EXPECT_EQ(st->values[key].number, c.expectedCount);
    }
    // Finishing a level touches the keys of its own stage and none of the other three.
    for (int k = 1; k <= 4; ++k) {
        if (k != c.stage) {
            EXPECT_FALSE(st->values.count("selectCnt" + std::to_string(k))) << k;
        }
    }
}

// The new count is the largest of the present count, a valid stored count and the level after this
// one. Level 9 with 3 in the game and 5 stored gives 10; level 3 with 10 stored stays at 10; level
// 7 with a count of 20 stays at 20. A count already at 25 isn't written again.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncFunc,
    ::testing::Values(IncCase{"FirstLevelOfStageThree", 3, 1, 3, 1, std::nullopt, 2, true},
                      IncCase{"LowerLevelKeepsTheCount", 3, 7, 3, 20, std::nullopt, 20, true},
                      IncCase{"FullStageWritesOnlyTheStageCount", 1, 5, 3, 25, std::nullopt, 25, false},
                      IncCase{"LevelTwentyFourOpensTheLast", 4, 24, 4, 24, std::nullopt, 25, true},
                      IncCase{"EndOfStageThreeWritesFour", 3, 25, 4, 25, std::nullopt, 25, false},
                      IncCase{"StoredCountWins", 2, 3, 3, 2, 10, 10, true},
                      IncCase{"StoredCountRaisedToTheNextLevel", 4, 9, 4, 3, 5, 10, true},
                      IncCase{"BadStoredCountIsIgnored", 3, 4, 3, 5, 99, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the stage strip

TEST_F(Controller, StripArrowsStepBetweenTheThreePlaces) {
    toStartPage();
    // The places are x -2000, -1000 and 60, and a first run begins in the middle. An arrow that
    // leads nowhere is hidden at the tap itself, before the slide ends, and shown again as soon as
    // the strip leaves that end.
    RUN(s, R"(
        tap play_btn
        tap prevlevel
        expect prevlevel visible no
        expect nextlevel visible yes
        wait 1050
        expect coml.comlevel x -2000
        expect coml.comlevel y -24.9
        expect prevlevel visible no
        tap nextlevel
        expect prevlevel visible yes
        wait 1050
        expect coml.comlevel x -1000
        tap nextlevel
        expect nextlevel visible no
        expect prevlevel visible yes
        wait 1050
        expect coml.comlevel x 60
        tap prevlevel
        expect nextlevel visible yes
        wait 1050
        expect coml.comlevel x -1000
    )");
}

TEST_F(Controller, ATouchDuringTheSlideDoesNothing) {
    toStartPage();
    // The second tap comes 500 ms into a slide of about a second. Had it counted, the strip would
    // end at -1000; it ends at 60. The later tap shows that touches work again once the slide is
    // over.
    RUN(s, R"(
        tap play_btn
        tap nextlevel
        wait 500
        tap prevlevel
        wait 600
        expect coml.comlevel x 60
        expect nextlevel visible no
        tap prevlevel
        wait 1050
        expect coml.comlevel x -1000
    )");
}

// --- start page to play page and back through the options panel

TEST_F(Controller, StartStageLevelPlayAndBackThroughTheOptionsPanel) {
    toStartPage();
    // The first stage's level page sets levk to 1, and the chosen level goes into lev1, the
    // counter of that stage. The panel waits off screen at y -350.
    RUN(s, R"(
        expect stopPanel visible no
        tap play_btn
        tap nextlevel
        wait 1100
        tap coml.comlevel.levl1
        expect label levelpage
        expect field levk 1
        tap coml.levl4
        expect label playpage
        expect field lev1 4
        expect stop_mc visible yes
        expect stopPanel visible no
        expect ophide visible no
        expect optionsPanel y -350
        expect cont_mc x 0
        expect cont_mc y 0
    )");
    openOptions();
    // Going back to the level page removes the play page's clips, so stopPanel no longer exists
    // there, and it must start hidden again when a level is entered anew.
    RUN(s, R"(
        expect stopPanel visible yes
        expect optionsPanel.sound frame 1
        tap optionsPanel.levelSelectBtn
        expect label levelpage
        expect stopPanel exists no
        tap coml.levl2
        expect label playpage
        expect field lev1 2
    )");
    openOptions();
    RUN(s, R"(
        tap optionsPanel.closeOp
        expect stopPanel visible no
        wait 600
        expect optionsPanel y -350
        expect optionsPanel x 600
    )");
    openOptions();
    // The strip reopens where it was left, at x 60 with stage 1 in view, and not at its first-run
    // place.
    RUN(s, R"(
        tap optionsPanel.menuBtn
        expect label startpage
        expect stopPanel visible no
        tap play_btn
        expect label stagepage
        expect coml.comlevel x 60
        expect nextlevel visible no
        expect prevlevel visible yes
    )");
}

TEST_F(Controller, PanelButtonsKeepOneHandlerHoweverOftenThePanelOpens) {
    toLevel(3, 1);
    // Opening wires the buttons each time, so repeated opening would pile up handlers if one
    // weren't replaced or recognised as already there. A doubled sound handler, for instance,
    // would mute and unmute in one tap.
    for (int i = 0; i < 3; ++i) {
        openOptions();
        RUN(s, "tap optionsPanel.closeOp\nwait 600");
    }
    for (const char* b : {"closeOp", "walk_mc", "menuBtn", "sound", "levelSelectBtn"})
        EXPECT_EQ(s.root()->find(std::string("optionsPanel.") + b)->listenerCount(rt::EventType::Click), 1u) << b;
    // The options button listens for the press, while the buttons in the panel listen for the
    // click, so the two are counted by different event types.
    EXPECT_EQ(s.root()->child("options")->listenerCount(rt::EventType::PointerDown), 1u);
    EXPECT_FALSE(s.root()->child("options")->handCursor);
    EXPECT_TRUE(s.root()->find("optionsPanel.menuBtn")->handCursor);
}

TEST_F(Controller, ChoosingALevelClearsTheLevelState) {
    toLevel(3, 1);
    auto* m = main();
    // The first and the last item stand for the whole array, so a clearing loop that is off by one
    // at either end is noticed.
    m->gameStart = true, m->fr1 = true, m->fr2 = true, m->n[1] = true, m->n[100] = true;
    openOptions();
    // Returning to the level page leaves the flags alone, as n1 still reads true there. They are
    // cleared when the next level is chosen.
    RUN(s, "tap optionsPanel.levelSelectBtn\nexpect label levelpage2\nexpect field n1 true\ntap coml.levl1");
    EXPECT_FALSE(m->gameStart || m->fr1 || m->fr2 || m->n[1] || m->n[100]);
}

TEST_F(Controller, TheStartPageClearsTheLevelState) {
    toLevel(3, 1);
    // An item from the middle of the range this time, cleared by the start page without any level
    // being chosen.
    main()->n[42] = true;
    main()->gameStart = true;
    openOptions();
    RUN(s, "tap optionsPanel.menuBtn\nexpect label startpage\nexpect field n42 false\nexpect field gameStart false");
}

TEST_F(Controller, ThePlayPageStartsTheLevelTenMillisecondsLater) {
    toStartPage();
    // The level number runs through all stages: level 1 of stage 3 is 2 * 25 + 1 = 51. Until the
    // timer fires, `lev` still holds its initial 1.
    RUN(s, R"(
        tap play_btn
        tap coml.comlevel.levl3
        tap coml.levl1
        expect label playpage
        expect stop_mc visible yes
        expect field lev 1
        wait 1
        expect field lev 51
    )");
}

TEST_F(Controller, APlayPageLeftWithinTheTenMillisecondsStartsNoLevel) {
    toStartPage();
    RUN(s, "tap play_btn\ntap coml.comlevel.levl3\ntap coml.levl1\nexpect label playpage");
    // Leaves the page before any time has passed, so the start of the level is still pending and
    // has to be dropped together with the page.
    main()->gotoAndStop("startpage");
    s.runtime().drainScripts();
    // The wait goes well past the ten milliseconds; a timer that survived would have set `lev` to
    // 51.
    RUN(s, "wait 100\nexpect label startpage\nexpect field lev 1");
}

struct NameCase {
    const char* name;
    const char* instance;
    size_t prefix;
    int number;
};

class NameNumber : public ::testing::TestWithParam<NameCase> {};

// Tests across the game rely on this helper to turn instance names into indices, so its result for
// a malformed name matters as much as for a good one.
TEST_P(NameNumber, ReadsTheNumberAfterThePrefix) {
    EXPECT_EQ(game::nameNumber(GetParam().instance, GetParam().prefix), GetParam().number);
}

// Zero stands for "no number", whether the rest is not a digit, is empty, or the name is shorter
// than the prefix. A fraction is cut and not rounded, so "levl7.9" gives 7.
INSTANTIATE_TEST_SUITE_P(Cases, NameNumber,
                         ::testing::Values(NameCase{"LevelButton", "levl12", 4, 12}, NameCase{"Item", "thing38", 5, 38},
                                           NameCase{"Spot", "hitobj2", 6, 2}, NameCase{"Dial", "s10", 1, 10},
                                           NameCase{"FractionCut", "levl7.9", 4, 7}, NameCase{"NoNumber", "levlx", 4, 0},
                                           NameCase{"NothingAfter", "obj", 3, 0}, NameCase{"Empty", "", 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- sound and activation

TEST_F(Controller, TheStartPageStartsTheMusicOnce) {
    toStartPage();
    // The loop count is the largest 32-bit signed integer, in effect endless.
    EXPECT_TRUE(traced(s, "music: play bgSound from 0 loops 2147483647"));
    EXPECT_EQ(s.fakes().music.starts, 1);
    EXPECT_TRUE(s.fakes().music.playing);
}

TEST_F(Controller, MutingSurvivesTheMenuAndActivation) {
    toLevel(3, 1);
    openOptions();
    RUN(s, R"(
        tap optionsPanel.sound
        expect optionsPanel.sound frame 2
        expect field pauseSoundVar true
        expect field soundVar true
        expect trace music: stop all
        tap optionsPanel.menuBtn
        expect label startpage
    )");
    // Remembered after the menu button, so any later start can be told from those made before
    // muting.
    int starts = s.fakes().music.starts;
    // Coming back to the foreground normally restarts the music, and so does the start page; the
    // mute flag has to hold both back.
    RUN(s, "deactivate\nactivate");
    EXPECT_EQ(s.fakes().music.starts, starts);
    EXPECT_FALSE(s.fakes().music.playing);
    // The panel on a newly entered play page must take its sound button's frame from the flag, as
    // the clip itself starts afresh. The second tap then clears both flags and starts the music
    // once.
    RUN(s, R"(
        tap play_btn
        tap coml.comlevel.levl3
        tap coml.levl1
        tap options
        wait 600
        expect optionsPanel.sound frame 2
        tap optionsPanel.sound
        expect optionsPanel.sound frame 1
        expect field pauseSoundVar false
        expect field soundVar false
        expect trace music: play bgSound from 0
    )");
    EXPECT_EQ(s.fakes().music.starts, starts + 1);
    EXPECT_TRUE(s.fakes().music.playing);
}

TEST_F(Controller, ActivationRestartsTheMusicFromItsBeginning) {
    toStartPage();
    int starts = s.fakes().music.starts;
    // Leaving the foreground stops the music outright, so the return plays it from position 0 and
    // not from where it broke off.
    RUN(s, "deactivate\nexpect trace music: stop all\nactivate\nexpect trace music: play bgSound from 0");
    EXPECT_EQ(s.fakes().music.starts, starts + 1);
    // Still a single listener; a second one would start the music twice on each return.
    EXPECT_EQ(s.runtime().stage().listenerCount(rt::EventType::Activate), 1u);
}

TEST_F(Controller, ActivationBeforeTheStartPageDoesNothing) {
    ASSERT_NE(s.start(), nullptr);
    // The activation listeners come with the start page, so during loading neither event reaches
    // the music.
    RUN(s, "wait 100\nactivate\ndeactivate");
    EXPECT_EQ(s.fakes().music.starts, 0);
    EXPECT_FALSE(traced(s, "music:"));
}

TEST_F(Controller, TheMenuButtonStopsTheMusicAndTheStartPageStartsItAgain) {
    toLevel(3, 1);
    openOptions();
    int starts = s.fakes().music.starts;
    // The stop must come with the leave and the start with the new page. The count shows that just
    // one new playback began, not one on top of another.
    RUN(s, "tap optionsPanel.menuBtn\nexpect trace music: stop all\nexpect trace music: play bgSound");
    EXPECT_EQ(s.fakes().music.starts, starts + 1);
}

// --- the back key and the quit dialog

TEST_F(Controller, BackKeyShowsTheQuitDialogAndNoFadesItOut) {
    toStartPage();
    RUN(s, "expect gamesClose_mc visible no\nexpect gamesClose_mc y 1500");
    // A true result says that the key was handled. The later call with another key gives false and
    // leaves the dialog hidden.
    EXPECT_TRUE(s.runtime().key(rt::Key::Back));
    // The hidden dialog is parked at y 1500, below the 800-high stage. At 350 ms the fade is still
    // running, so it remains visible; by 750 ms it is hidden, transparent and parked again.
    RUN(s, R"(
        expect gamesClose_mc visible yes
        expect gamesClose_mc y 382
        expect gamesClose_mc alpha 1
        tap gamesClose_mc.no_btn
        wait 350
        expect gamesClose_mc visible yes
        wait 400
        expect gamesClose_mc visible no
        expect gamesClose_mc y 1500
        expect gamesClose_mc alpha 0
        expect label startpage
    )");
    EXPECT_FALSE(s.fakes().app.quitRequested);
    EXPECT_FALSE(s.runtime().key(rt::Key::Other));
    RUN(s, "expect gamesClose_mc visible no");
}

TEST_F(Controller, YesStopsTheSoundAndQuits) {
    toStartPage();
    // The sound is stopped before the quit request goes to the app.
    RUN(s, "key back\ntap gamesClose_mc.yes_btn\nexpect trace music: stop all\nexpect trace app: quit");
    EXPECT_TRUE(s.fakes().app.quitRequested);
}

TEST_F(Controller, BackKeyDuringTheFadeShowsTheDialogForGood) {
    toStartPage();
    // The second back key arrives 300 ms into the fade. It must cancel both the fade and the
    // hiding at its end, so the dialog is inspected again a full second later. The last tap shows
    // that a new fade still works.
    RUN(s, R"(
        key back
        tap gamesClose_mc.no_btn
        wait 300
        key back
        expect gamesClose_mc alpha 1
        expect gamesClose_mc visible yes
        wait 1000
        expect gamesClose_mc alpha 1
        expect gamesClose_mc visible yes
        expect gamesClose_mc y 382
        tap gamesClose_mc.no_btn
        wait 750
        expect gamesClose_mc visible no
    )");
}

TEST_F(Controller, BackKeyWorksOnEveryPage) {
    ASSERT_NE(s.start(), nullptr);
    // The dialog already works during loading, before the start page has been reached.
    RUN(s, "key back\nexpect gamesClose_mc visible yes\ntap gamesClose_mc.no_btn\nwait 800");
    s.wait(kToStartPage);
    RUN(s, "tap play_btn\ntap coml.comlevel.levl3\nkey back\nexpect gamesClose_mc y 382");
    // The dialog was shown twice, on different pages, and its button still has one handler.
    EXPECT_EQ(s.root()->find("gamesClose_mc.no_btn")->listenerCount(rt::EventType::PointerDown), 1u);
}

// --- ads and links

TEST_F(Controller, TheFirstInterstitialRequestOnlyLoads) {
    toLevel(3, 1);
    openOptions();
    EXPECT_TRUE(traced(s, "ads: interstitial load demo-interstitial-unit"));
    // The first request finds no ad ready, so it loads one and shows nothing. The second opening
    // shows that ad without a new load, and the request after it loads the next.
    EXPECT_EQ(s.fakes().ads.shown, 0);
    EXPECT_EQ(s.fakes().ads.loads, 1);
    RUN(s, "tap optionsPanel.closeOp\nwait 600");
    openOptions();
    EXPECT_EQ(s.fakes().ads.shown, 1);
    EXPECT_EQ(s.fakes().ads.loads, 1);
    // Called directly, so the third request is made without going through the panel again.
    main()->interAdFun();
    EXPECT_EQ(s.fakes().ads.loads, 2);
}

TEST_F(Controller, WalkthroughOpensTheCurrentStagesVideoAndThePanelStays) {
    // Level 10 is closed on a first run, so a count of 12 is stored to make it reachable.
    store().set("selectCnt3", 12);
    toLevel(3, 10);
    EXPECT_EQ(main()->lev3, 10);
    openOptions();
    // The link depends on the stage and not on the level. Opening it neither closes the panel nor
    // resumes the game.
    RUN(s, R"(
        tap optionsPanel.walk_mc
        expect trace link: open https://example.com/walkthrough/hundred-doors/stage-3 _blank
        wait 600
        expect optionsPanel y 350
        expect stopPanel visible yes
    )");
}

TEST_F(Controller, RateAndMoreOpenTheirLinksOnTheStartPage) {
    toStartPage();
    RUN(s, R"(
        tap Rate_mc
        expect trace link: open https://example.com/store/hundred-doors _blank
        tap more_btn
        expect trace link: open https://example.com/store/developer/demo-maker _blank
    )");
    // The button works without showing a hand cursor, unlike those in the options panel.
    EXPECT_FALSE(s.root()->child("Rate_mc")->handCursor);
}

TEST_F(Controller, TheGameEndPageWiresRateLateAndKeepsListeningForActivation) {
    toStartPage();
    // Jumps straight to the page. Its script runs with the drain, but the timer that wires Rate_mc
    // hasn't fired, so the button is still without a handler.
    main()->gotoAndStop("gameend");
    s.runtime().drainScripts();
    ASSERT_EQ(s.root()->frameLabel().value_or("none"), "gameend");
    EXPECT_FALSE(s.root()->child("Rate_mc")->hasEventListener(rt::EventType::Click));
    EXPECT_FALSE(traced(s, "link: open"));
    // Lets that timer fire; from here on a tap opens the link.
    s.wait(20);
    RUN(s, R"(
        tap Rate_mc
        expect trace link: open https://example.com/store/hundred-doors _blank
        tap more_btn
        expect trace link: open https://example.com/store/developer/demo-maker _blank
    )");
    int starts = s.fakes().music.starts;
    // The activation listeners that came with the start page are still in effect here, and there
    // is one set of them, as the music starts only once.
    RUN(s, "deactivate\nactivate\nexpect trace music: play bgSound");
    EXPECT_EQ(s.fakes().music.starts, starts + 1);
    RUN(s, "tap play_btn1\nexpect label startpage");
}

// --- missing content

TEST(ControllerMissingContent, TracesAndGoesOn) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "controller_bare_content";
    // Succeeds as well when the folder is left over from an earlier run; the stream below then
    // overwrites the file.
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the session loads it. The content has every page label and the loading clip but none
    // of the buttons and panels.
    std::ofstream(dir / "main.clip") << R"(settings fps=24 size=1400x800 root=main
symbol main class=Mainclass frames=10
  label 3 startpage
  label 4 stagepage
  label 5 levelpage
  label 6 levelpage1
  label 7 levelpage2
  label 8 levelpage3
  label 9 gameend
  label 10 playpage
  place bareLoader 0 0 frames=1
end
symbol bareLoader class=PreloaderClass
end
)";
    app::SessionOptions o;
    o.content = dir.string();
    HeadlessSession s(o);
    ASSERT_NE(s.start(), nullptr);
    s.wait(kToStartPage);
    auto* m = rt::as<Mainclass>(s.root());
    EXPECT_EQ(m->frameLabel().value_or("none"), "startpage");
    EXPECT_TRUE(traced(s, "controller: no clip play_btn on startpage"));
    EXPECT_TRUE(s.runtime().key(rt::Key::Back));
    EXPECT_TRUE(traced(s, "controller: no clip gamesClose_mc on startpage"));
    // With no clips to touch, the handlers are called directly with a made-up event.
    rt::Event e{rt::EventType::PointerDown};
    // Every handler runs on every one of these pages, even where the real game has no button for
    // it. Each has to cope with lookups that find nothing, and getting through the loop is itself
    // part of the test.
    for (const char* label : {"stagepage", "levelpage2", "gameend", "playpage"}) {
        m->gotoAndStop(label);
        s.runtime().drainScripts();
        s.wait(20);
        m->optionsFunc(e);
        m->muteFunc(e);
        m->nextfunction(e);
        m->prevlevelfun(e);
        m->noFunclose1(e);
        m->walkFun(e);
    }
    EXPECT_TRUE(traced(s, "controller: no clip coml.comlevel on stagepage"));
    EXPECT_TRUE(traced(s, "controller: no clip coml on levelpage2"));
    EXPECT_TRUE(traced(s, "controller: no clip optionsPanel on playpage"));
    // The page in the message depends on where the lookup was made, so only the common beginning
    // is matched.
    EXPECT_GT(tracedCount(s, "controller: no clip optionsPanel.sound on "), 0);
    // Collected after the loop, so both run-time lookups and the check made on loading are in the
    // list.
    std::vector<std::string> missing = s.runtime().takeMissingNames();
    EXPECT_TRUE(test_content::anyHas(missing, "controller: no clip optionsPanel on playpage"));
    EXPECT_TRUE(test_content::anyHas(missing, "controller: page playpage needs a clip panel_stop"))
        << "the load-time check names what the pages need";
}

// A clip a page needs, renamed in a copy of the content: the run fails at once, naming it and
// where it was asked, and so does every walkthrough that enters a level.
TEST(ControllerMissingContent, ARenamedPageClipFailsEveryHeadlessRun) {
    namespace fs = std::filesystem;
    static const test_content::Folder dir("renamed_panel_stop", {});
    // A copy, so that the renaming below never touches the real content.
    fs::copy(fs::path(DOORS_SOURCE_DIR) / "assets", dir.path(), fs::copy_options::recursive);
    std::string mainFile = dir.path() + "/main.clip";
    std::stringstream text;
    text << std::ifstream(mainFile).rdbuf();
    std::string clip = text.str();
    // The space after the name keeps longer names that begin the same way from matching.
    size_t at = clip.find("as=panel_stop ");
    ASSERT_NE(at, std::string::npos);
    // Replaces the 13 characters of "as=panel_stop" and leaves the space, so the rest of the line
    // still parses and only the instance name differs.
    clip.replace(at, 13, "as=panel_stopp");
    // Closed at the end of the statement, so both runs below read the changed text.
    std::ofstream(mainFile) << clip;

    app::SessionOptions o;
    o.content = dir.path();
    {
        // The block ends this session before the walkthroughs create their own.
        HeadlessSession s(o);
        ASSERT_NE(s.start(), nullptr);
        // The second argument names the script and comes back in the message, as in "renamed:1:"
        // for its first line. The script itself is valid; the missing name makes it fail.
        app::ScriptOutcome r = s.run("wait 100", "renamed");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.message.find("renamed:1: missing name: controller: page playpage needs a clip panel_stop"),
                  std::string::npos)
            << r.message;
    }
    std::ostringstream out;
    // Only level 1 is run. The result must be non-zero, and the report must name both the
    // walkthrough and the clip.
    EXPECT_NE(app::runWalkthroughs(o, "1", out), 0);
    EXPECT_NE(out.str().find("level 1: FAILED: rooms/level01.walk:"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("panel_stop"), std::string::npos) << out.str();
}

// --- the pages as drawn

TEST(ControllerPages, RenderEveryPage) {
    HeadlessSession s;
    ASSERT_NE(s.start(), nullptr);
    std::string dir = ::testing::TempDir() + "controller_pages/";
    // Half a second is about 12 of the 100 counted ticks, so the picture shows loading in
    // progress.
    s.wait(500);
    EXPECT_TRUE(s.screenshot(dir + "1-loading.png"));
    s.wait(kToStartPage);
    auto* m = rt::as<Mainclass>(s.root());
    // The play page comes last on purpose: the options panel and the quit dialog are then pictured
    // on top of it.
    for (const char* label : {"startpage", "stagepage", "levelpage", "levelpage2", "gameend", "playpage"}) {
        m->gotoAndStop(label);
        s.runtime().drainScripts();
        s.wait(50);
        // The frame number leads the file name, so "startpage" is saved as 3-startpage.png.
        EXPECT_TRUE(s.screenshot(dir + std::to_string(m->currentFrame()) + "-" + label + ".png")) << label;
    }
    auto o = s.run("tap options\nwait 600\nscreenshot " + dir + "10-options.png\nkey back\nscreenshot " + dir +
                   "10-quit.png");
    EXPECT_EQ(o.code, 0) << o.message;
}

// Every text of the pages stays on one line in its box: a wrapped label loses its second line.
TEST(ControllerPages, TextsFitTheirBoxes) {
    auto lib = rt::loadContent(HeadlessSession::defaultContentDir());
    // Only the main symbol and names that begin with "ui." are measured; rfind with position 0 is
    // a prefix test.
    int checked = text_fit::expectTextsFit(*lib, [](const std::string& name, const rt::Symbol&) {
        return name == "main" || name.rfind("ui.", 0) == 0;
    });
    // Guards against a filter that matches next to nothing, in which case the check would pass
    // without having measured any text.
    EXPECT_GT(checked, 40);
}

}  // namespace
