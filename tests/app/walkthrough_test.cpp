// The walkthrough runner, over a copy of the game's content with the rooms of
// tests/fixtures/rooms_walk laid over it: a drawn room its walkthrough solves, and walkthroughs
// that fail in the ways a room can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/walkthrough.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;
using platform::testing::testName;

const std::string kAssets = std::string(DOORS_SOURCE_DIR) + "/assets";
const std::string kRooms = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_walk";

// The game's content with the fixture's files over it: same relative path, the fixture's wins.
void overlay(const std::string& to) {
    fs::copy(kAssets, to, fs::copy_options::recursive);
    fs::copy(kRooms, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct Played {
    int code = 0;
    std::vector<std::string> lines;
};

Played run(const std::string& which, bool fileStore = false) {
    TempDir content, store;
    overlay(content.path() + "/c");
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

struct OneRoom {
    const char* name;
    std::string level;
    std::vector<std::string> lines;  // the whole output
    int code;
    bool fileStore = false;
    friend void PrintTo(const OneRoom& c, std::ostream* os) { *os << c.name; }
};

class WalkthroughOf : public testing::TestWithParam<OneRoom> {};

TEST_P(WalkthroughOf, PrintsItsLineAndTheCount) {
    const OneRoom& c = GetParam();
    Played r = run(c.level, c.fileStore);
    EXPECT_EQ(r.code, c.code) << text(r);
    ASSERT_EQ(r.lines.size(), c.lines.size()) << text(r);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(r.lines[i].rfind(c.lines[i], 0), 0u) << text(r);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, WalkthroughOf,
    testing::Values(
        OneRoom{"drawn_room_solved", "14", {"level 14: solved", "1 passed, 0 failed"}, 0},
        OneRoom{"failed_expectation", "15",
                {"level 15: FAILED: rooms/level15.walk:3: expected slot 1 holding 1, got 0", "0 passed, 1 failed"}, 1},
        OneRoom{"level_not_over", "60",
                {"level 60: FAILED: rooms/level60.walk: the walkthrough ended and the level is not over", "0 passed, 1 failed"},
                1},
        OneRoom{"command_a_player_cannot_give", "75",
                {"level 75: FAILED: rooms/level75.walk:2: key is not allowed in a walkthrough", "0 passed, 1 failed"}, 1},
        OneRoom{"plain_room_by_the_plain_road", "3", {"level 3: plain", "0 passed, 0 failed"}, 0},
        OneRoom{"last_level_ends_the_game", "100", {"level 100: plain", "0 passed, 0 failed"}, 0},
        OneRoom{"stage_4_opened_in_a_file_store", "80", {"level 80: plain", "0 passed, 0 failed"}, 0, true},
        OneRoom{"no_such_level", "101", {"--walkthrough takes a level 1..100 or all, not 101"}, 2},
        OneRoom{"not_a_number", "3x", {"--walkthrough takes a level 1..100 or all, not 3x"}, 2}),
    [](const testing::TestParamInfo<OneRoom>& i) { return testName(i.param.name); });

// One run from the start page through every level, unlocking stages by play; the failed rooms
// are left by the options panel, and levels they left locked are opened to go on.
TEST(WalkthroughAll, PlaysEveryLevelInOrderAndGoesOnAfterAFailure) {
    Played r = run("all");
    EXPECT_EQ(r.code, 1) << text(r);
    ASSERT_EQ(r.lines.size(), 101u) << text(r);
    for (int level = 1; level <= 100; ++level) {
        std::string want = "level " + std::to_string(level) + ": ";
        if (level == 14) want += "solved";
        else if (level == 15 || level == 60 || level == 75) want += "FAILED: rooms/level" + std::to_string(level) + ".walk";
        else want += "plain";
        EXPECT_EQ(r.lines[size_t(level - 1)].rfind(want, 0), 0u) << r.lines[size_t(level - 1)];
    }
    EXPECT_EQ(r.lines.back(), "1 passed, 3 failed");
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
