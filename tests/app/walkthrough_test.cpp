// The walkthrough runner, over a copy of the game's content with the rooms of
// tests/fixtures/rooms_walk laid over it: a drawn room its walkthrough solves, and walkthroughs
// that fail in the ways a room can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/walkthrough.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using platform::testing::testName;

const std::string kAssets = std::string(DOORS_SOURCE_DIR) + "/assets";
const std::string kRooms = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_walk";
// The plain scene of a level whose room the game draws: laid over, with the room's files taken
// away, it makes that level plain again, whatever rooms the game has drawn by now.
const std::string kPlain = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_walk_plain";
constexpr int kMadePlain = 76;

// The game's content with the fixture's files over it: same relative path, the fixture's wins.
void overlay(const std::string& to) {
    fs::copy(kAssets, to, fs::copy_options::recursive);
    fs::copy(kRooms, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct Played {
    int code = 0;
    std::vector<std::string> lines;
};

// Level kMadePlain without its drawn room: no walkthrough, the plain scene of its stage.
void makePlain(const std::string& to) {
    char room[32];
    std::snprintf(room, sizeof room, "/rooms/level%02d", kMadePlain);
    fs::remove(to + room + ".walk");
    fs::remove(to + room + ".clip");
    fs::copy(kPlain, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

Played run(const std::string& which, bool fileStore = false, bool madePlain = false) {
    TempDir content, store;
    overlay(content.path() + "/c");
    if (madePlain) makePlain(content.path() + "/c");
    app::SessionOptions o;
    o.content = content.path() + "/c";
    if (fileStore) o.storeDir = store.path();
    std::ostringstream out;
    Played r;
    r.code = app::runWalkthroughs(o, which, out);
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

std::string text(const Played& r) {
    std::string s;
    for (const std::string& l : r.lines) s += l + "\n";
    return s;
}

// The game's own rooms change as they are drawn: a level of assets/ plays as "solved" once its
// room has a walkthrough, as "plain" before.
bool drawnInAssets(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "/rooms/level%02d.walk", level);
    return fs::exists(kAssets + name);
}

struct OneRoom {
    const char* name;
    int level;
    std::vector<std::string> lines;  // the whole output; "{as drawn}": the line of a level of assets/
    int code;
    bool fileStore = false;
    bool madePlain = false;  // level kMadePlain is plain in this run
    friend void PrintTo(const OneRoom& c, std::ostream* os) { *os << c.name; }
};

class WalkthroughOf : public testing::TestWithParam<OneRoom> {};

TEST_P(WalkthroughOf, PrintsItsLineAndTheCount) {
    OneRoom c = GetParam();
    std::vector<std::string> want = c.lines;
    if (!want.empty() && want[0] == "{as drawn}") {
        bool drawn = drawnInAssets(c.level);
        want = {"level " + std::to_string(c.level) + (drawn ? ": solved" : ": plain"), drawn ? "1 passed, 0 failed" : "0 passed, 0 failed"};
    }
    Played r = run(std::to_string(c.level), c.fileStore, c.madePlain);
    EXPECT_EQ(r.code, c.code) << text(r);
    ASSERT_EQ(r.lines.size(), want.size()) << text(r);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(r.lines[i].rfind(want[i], 0), 0u) << text(r);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, WalkthroughOf,
    testing::Values(
        OneRoom{"drawn_room_solved", 14, {"level 14: solved", "1 passed, 0 failed"}, 0},
        OneRoom{"failed_expectation", 15,
                {"level 15: FAILED: rooms/level15.walk:3: expected slot 1 holding 1, got 0", "0 passed, 1 failed"}, 1},
        OneRoom{"level_not_over", 60,
                {"level 60: FAILED: rooms/level60.walk: the walkthrough ended and the level is not over", "0 passed, 1 failed"},
                1},
        OneRoom{"command_a_player_cannot_give", 75,
                {"level 75: FAILED: rooms/level75.walk:2: key is not allowed in a walkthrough", "0 passed, 1 failed"}, 1},
        OneRoom{"plain_room_by_the_plain_road", kMadePlain, {"level 76: plain", "0 passed, 0 failed"}, 0, false, true},
        OneRoom{"last_level_ends_the_game", 100, {"{as drawn}"}, 0},
        OneRoom{"stage_4_opened_in_a_file_store", 80, {"{as drawn}"}, 0, true}),
    [](const testing::TestParamInfo<OneRoom>& i) { return testName(i.param.name); });

TEST(Walkthrough, TakesALevelOrAll) {
    for (const char* bad : {"0", "101", "3x", "", "alls"}) {
        std::ostringstream out;
        EXPECT_EQ(app::runWalkthroughs({}, bad, out), 2) << bad;
        EXPECT_EQ(out.str(), std::string("--walkthrough takes a level 1..100 or all, not ") + bad + "\n");
    }
}

// One run from the start page through every level, unlocking stages by play; the failed rooms
// are left by the options panel, and levels they left locked are opened to go on. The game's own
// drawn rooms play along: they must pass.
TEST(WalkthroughAll, PlaysEveryLevelInOrderAndGoesOnAfterAFailure) {
    const std::set<int> failing = {15, 60, 75};
    int passes = 1;  // room 14 of the fixture
    for (int level = 1; level <= 100; ++level)
        if (level != 14 && !failing.count(level) && drawnInAssets(level)) ++passes;
    Played r = run("all");
    EXPECT_EQ(r.code, 1) << text(r);
    ASSERT_EQ(r.lines.size(), 101u) << text(r);
    for (int level = 1; level <= 100; ++level) {
        const std::string& line = r.lines[size_t(level - 1)];
        std::string head = "level " + std::to_string(level) + ": ";
        if (level == 14) EXPECT_EQ(line, head + "solved");
        else if (failing.count(level)) EXPECT_EQ(line.rfind(head + "FAILED: rooms/level" + std::to_string(level) + ".walk", 0), 0u) << line;
        else EXPECT_TRUE(line == head + "plain" || line == head + "solved") << line;
    }
    EXPECT_EQ(r.lines.back(), std::to_string(passes) + " passed, 3 failed");
}

struct Command {
    const char* word;
    bool allowed;
    friend void PrintTo(const Command& c, std::ostream* os) { *os << c.word; }
};

class WalkthroughCommand : public testing::TestWithParam<Command> {};

TEST_P(WalkthroughCommand, OnlyWhatAPlayerCanDo) {
    EXPECT_EQ(app::walkthroughCommand(GetParam().word), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Words, WalkthroughCommand,
                         testing::Values(Command{"tap", true}, Command{"press", true}, Command{"release", true},
                                         Command{"touch", true}, Command{"move", true}, Command{"untouch", true},
                                         Command{"wait", true}, Command{"expect", true}, Command{"key", false},
                                         Command{"screenshot", false}, Command{"activate", false},
                                         Command{"deactivate", false}),
                         [](const testing::TestParamInfo<Command>& i) { return std::string(i.param.word); });

}  // namespace
