// The room solver over tests/fixtures/rooms_solve: rooms it finishes (by a box, by sockets, by a
// close-up panel's lock), one it cannot, and the items and moves it warns about.
#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"
#include "tools/room_model.h"

namespace {

using platform::testing::testName;

// Runs the room solver on fixture levels and compares each report's verdict, shortest road and
// warnings with a table, then checks a plain room, the state limit and a changed catalogue row.
// The rooms are loaded on the first call and kept in a function-local static, which the tests
// share by const reference. The last test edits a node, so it loads a content of its own. Failure
// messages print the whole report through show().
const rooms::Content& content() {
    static std::unique_ptr<rooms::Content> c = rooms::loadRooms(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_solve");
    return *c;
}

std::string show(const rooms::SolveReport& r) {
    std::string s = "level " + std::to_string(r.level) + (r.solvable ? " solvable" : " shut") + "\n";
    for (const std::string& m : r.road) s += "  road: " + m + "\n";
    for (const std::string& m : r.deadEnds) s += "  dead end: " + m + "\n";
    for (const std::string& m : r.wasted) s += "  wasted: " + m + "\n";
    for (const std::string& m : r.notes) s += "  note: " + m + "\n";
    return s;
}

// Matches by substring and ignores position, so a case can quote the telling part of a line; with
// no lines the answer is false, even for an empty part.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// An empty field does not mean the same everywhere: an empty road is not compared at all, empty
// deadEnds or wasted demand that the report has none, and notes lists only those that must appear,
// so others may be present.
struct Case {
    const char* name;
    int level;
    bool solvable;
    std::vector<std::string> road;      // the shortest road, move by move
    std::vector<std::string> deadEnds;  // parts of the dead-end lines, in order
    std::vector<std::string> wasted;    // parts of the wasted lines
    std::vector<std::string> notes;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Solver : public testing::TestWithParam<Case> {};

TEST_P(Solver, ReportsTheRoom) {
    const Case& c = GetParam();
    rooms::SolveReport r = rooms::solveRoom(content(), c.level);
    // The verdict below counts only if the report came from a search that ran to its end, so a
    // plain room or one cut off by the state limit fails here.
    EXPECT_FALSE(r.plain);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.solvable, c.solvable) << show(r);
    if (!c.road.empty()) {
        EXPECT_EQ(r.road, c.road) << show(r);
    }
    // Stops the test when the counts differ, because the loop below indexes the report's list by
    // the expected one and would read past the end of a shorter list.
    ASSERT_EQ(r.deadEnds.size(), c.deadEnds.size()) << show(r);
    for (size_t i = 0; i < c.deadEnds.size(); ++i) EXPECT_NE(r.deadEnds[i].find(c.deadEnds[i]), std::string::npos) << show(r);
    // The count catches a surplus warning and the loop a missing one; unlike dead ends, wasted
    // lines may come in any order.
    EXPECT_EQ(r.wasted.size(), c.wasted.size()) << show(r);
    for (const std::string& w : c.wasted) EXPECT_TRUE(mentions(r.wasted, w)) << w << "\n" << show(r);
    for (const std::string& n : c.notes) EXPECT_TRUE(mentions(r.notes, n)) << n << "\n" << show(r);
}

// Roads are compared as whole strings, so a change to the solver's wording shows up here. Level 14
// must give exactly its three moves and no warning, while level 20 leaves its road open and
// expects a single dead end containing "use item 8 on spot 23".
INSTANTIATE_TEST_SUITE_P(
    Rooms, Solver,
    testing::Values(
        Case{"box_with_the_key", 14, true,
             {"set cup to 5,3,2,5 (puzlefun)", "pick up item 1 (cup.thing1)", "use item 1 on spot 1: the ending walk"},
             {}, {}, {}},
        Case{"box_that_needs_an_item_no_one_offers", 3, false, {}, {}, {},
             {"cup (puzlefun) never opens", "the level key is never held"}},
        Case{"item_with_no_use", 2, true, {}, {}, {"item 17 can leave the room unused whenever it is picked up"}, {}},
        Case{"item_used_on_the_wrong_spot", 20, true, {}, {"use item 8 on spot 23"}, {}, {}},
        Case{"second_item_on_an_open_clip", 21, true, {}, {},
             {"item 2 can leave the room unused", "item 8 can leave the room unused",
              "item 2 can be spent for nothing: use item 2 on spot 2", "item 8 can be spent for nothing: use item 8 on spot 2"},
             {}},
        Case{"three_sockets", 26, true,
             {"pick up item 29 (hitpla.thing29)", "pick up item 30 (hitpla.thing30)", "pick up item 31 (hitpla.thing31)",
              "use item 29 on spot 4", "use item 30 on spot 5", "use item 31 on spot 6", "pick up item 1 (hitpla.thing1)",
              "use item 1 on spot 1: the ending walk"},
             {}, {}, {}},
        Case{"lock_in_a_close_up_panel", 27, true,
             {"set cup to 5,4,8,7 (puzlefun2)", "pick up item 40 (cup.thing40)", "click lever",
              "pick up item 39 (lever.thing39)", "open panel17 (item 40)", "set the lock panel17.objj.lock to 2,4,3,5",
              "pick up item 1 (panel17.objj.thing1)", "close panel17", "use item 1 on spot 1: the ending walk"},
             {}, {}, {}}),
    [](const testing::TestParamInfo<Case>& i) { return testName(i.param.name); });

TEST(Solver, APlainRoomIsSolvedWithoutASearch) {
    rooms::SolveReport r = rooms::solveRoom(content(), 50);
    EXPECT_TRUE(r.plain);
    EXPECT_TRUE(r.solvable);
    // Zero states shows that the verdict was given without exploring the room.
    EXPECT_EQ(r.states, 0u);
}

// Level 26 has a shortest road of eight moves, as the table shows, so five states cannot reach its
// end. The count must be exactly 5: the search may not overshoot its limit.
TEST(Solver, StopsAtItsStateLimit) {
    rooms::SolveOptions o;
    o.maxStates = 5;
    rooms::SolveReport r = rooms::solveRoom(content(), 26, o);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.states, 5u);
}

}  // namespace

// The solver runs a spot clip's own frame scripts (clips::spotScripts, which the game's clip
// runs) on its catalogue row: a row changed so that the clip no longer offers the key shuts the
// room for the solver, as it does in the game.
TEST(SolverOnTheGamesRows, ARowThatNoLongerOffersTheKeyShutsTheRoom) {
    std::unique_ptr<rooms::Content> c = rooms::loadRooms(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_solve");
    // Solvable before the change, so that the failure at the end can only come from the edited
    // row.
    ASSERT_TRUE(rooms::solveRoom(*c, 20).solvable);
    rooms::Node* hitpla = nullptr;
    // Rooms are indexed from zero, so level 20 is rooms[19]. The pointer into nodes stays valid
    // because nothing resizes the vector afterwards.
    for (rooms::Node& n : c->rooms[19].tree.nodes)
        if (n.path == "hitpla") hitpla = &n;
    ASSERT_NE(hitpla, nullptr);
    ASSERT_NE(hitpla->spot, nullptr);
    ASSERT_EQ(hitpla->spot->reward.item, 1) << "the fixture's key comes from this clip";
    // The node only points at its row, so the edit is made on a copy and the node is turned to it,
    // leaving the original row as it was. The copy is a local that must outlive the solveRoom call
    // below.
    clips::SpotClipRow changed = *hitpla->spot;
    changed.reward = {};
    hitpla->spot = &changed;
    rooms::SolveReport r = rooms::solveRoom(*c, 20);
    EXPECT_FALSE(r.solvable) << show(r);
    EXPECT_TRUE(r.road.empty()) << show(r);
}
