// The view rules of the validator over tests/fixtures/rooms_views (each drawn room breaks one
// once, room 14 none), and the baseline of known findings.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/app/room_findings.h"
#include "tests/platform/temp_dir.h"
#include "tools/room_model.h"
#include "tools/validate_view.h"

namespace {

using platform::testing::testName;

// Runs the view rules over their fixture rooms and checks the findings by room, by rule and, under
// level 0, by class; the later tests feed hand-made findings through the baseline's steps of
// keying, sorting, reporting, pruning and reading. The validation runs once, on the first call,
// and the tests share its result through a static. The content is static as well and is declared
// first, since the findings are computed from it.
const std::vector<rooms::Finding>& findings() {
    static std::unique_ptr<rooms::Content> c = rooms::loadRooms(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_views");
    static std::vector<rooms::Finding> f = rooms::validateViews(*c);
    return f;
}

std::vector<rooms::Finding> of(int level) {
    return room_findings::ofLevel(findings(), level);
}

using room_findings::Fault;
using room_findings::show;

// The plain TESTs below use the same suite name without deriving from this class. They do not
// clash with the parameterised ones, which run under the prefix Rooms/.
class ViewRule : public testing::TestWithParam<Fault> {};

TEST_P(ViewRule, FindsTheOneFaultOfItsRoom) {
    room_findings::expectTheOneFault(findings(), GetParam());
}

// Read twice: as the parameters of the room test and by EveryRuleHasItsFixture, so a new rule that
// reports something needs a row here as well as a fixture room.
const Fault kFaults[] = {
    {"view", 2, "hit2", "past the room picture (0,0 .. 1147,659) by 68 px"},
    {"view", 5, "cup.thing1", "lies outside the view that solves it, at rest (0,0 .. 1147,659)"},
    {"target-size", 3, "thing1", "item thing1 is 34 x 31 px where it is tapped, at rest"},
    {"target-size", 9, "ct1.hitobj4", "spot ct1.hitobj4 answers 80 px beyond its object ct1"},
    {"target-overlap", 4, "thing1", "boy_mc stands over item thing1"},
    {"zoom-onto", 6, "hit2", "zooms onto nothing"},
    {"magnifier", 7, "hit1", "the magnifier of hit1 lies over the clue note"},
    {"magnifier", 13, "hit2", "the magnifier of hit2 lies over dial cup.s2"},  // room 14: a pad over them passes
    {"gate", 10, "cup", "the clue note reads at rest (text 16 px high): it must be legible only in the zoom of hit2"},
    {"gate", 11, "cup", "the clue sampler shows when the level starts, before frame hitpla holds"},
    {"gate", 22, "cup", "gate.22.cup names zoom 2; the rule waits for frame hitpla"},
    {"auto-zoom-rest", 53, "power.zs", "switch power.zs calls the auto zoom and can be touched at rest"},
};

INSTANTIATE_TEST_SUITE_P(Rooms, ViewRule, testing::ValuesIn(kFaults), [](const testing::TestParamInfo<Fault>& i) {
    // The name joins rule and level because neither is unique alone: magnifier occurs at 7 and 13,
    // and gate three times. Two rows with the same pair would give duplicate test names, which the
    // framework rejects.
    return testName(std::string(i.param.rule) + "_room_" + std::to_string(i.param.level));
});

TEST(ViewRule, TheRoomThatBreaksNothingHasNoFinding) {
    EXPECT_TRUE(of(14).empty()) << show(of(14));
}

// Findings that belong to no room carry level 0, and class-in-room must be the only rule among
// them. The classes are checked by membership, not as a whole set, so other unplaced classes do
// not break the test.
TEST(ViewRule, ReportsTheClassesThatStandNowhere) {
    std::set<std::string> nowhere;
    for (const rooms::Finding& f : of(0)) {
        EXPECT_EQ(f.rule, "class-in-room");
        nowhere.insert(f.clip);
    }
    EXPECT_TRUE(nowhere.count("ghnbhn_1177")) << "the holder of the tile-swap puzzle";
    EXPECT_TRUE(nowhere.count("swappzz"));
    for (const char* placed : {"fgfvgcopy6_1386", "bgvfhb_1359", "jhjm_930"}) EXPECT_FALSE(nowhere.count(placed)) << placed;
    EXPECT_FALSE(nowhere.count("plainroom_1")) << "the generic layers serve any room";
    EXPECT_FALSE(nowhere.count("bcvbnc_1553")) << "named as fitting no room, with its reason";
}

TEST(ViewRule, EveryRuleHasItsFixture) {
    // class-in-room is entered by hand because its findings have no room and so no row in kFaults.
    // The sets must be equal, which fails both a rule that fires without a row and a row whose
    // rule never fires.
    std::set<std::string> rules, shown = {"class-in-room"};
    for (const rooms::Finding& f : findings()) rules.insert(f.rule);
    for (const Fault& f : kFaults) shown.insert(f.rule);
    EXPECT_EQ(rules, shown);
}

// --- the baseline

rooms::Finding finding(int level, const char* rule, const char* where = "rooms/level07.clip:3") {
    // Clip and message are constant, so keys differ only by level and rule: level 7 with "gate"
    // gives "room 7: cup: gate: a message", the literal the tests below use as a baseline line.
    return {level, "cup", rule, "a message", where};
}

TEST(KnownFindings, AreKeyedWithoutTheirLine) {
    EXPECT_EQ(rooms::knownKey(finding(7, "gate")), "room 7: cup: gate: a message");
    EXPECT_EQ(rooms::knownKey(finding(7, "gate", "rooms/level07.clip:30")), rooms::knownKey(finding(7, "gate")));
}

// Room 7 is both found and listed, so it is known; room 9 is found but not listed, so it is fresh;
// room 8 is listed but no longer found, so it is stale.
TEST(KnownFindings, SortNewKnownAndStale) {
    std::set<std::string> known = {"room 7: cup: gate: a message", "room 8: cup: view: a message"};
    rooms::Triage t = rooms::triage({finding(7, "gate"), finding(9, "view")}, known);
    ASSERT_EQ(t.known.size(), 1u);
    EXPECT_EQ(t.known[0].level, 7);
    ASSERT_EQ(t.fresh.size(), 1u);
    EXPECT_EQ(t.fresh[0].level, 9);
    EXPECT_EQ(t.stale, std::vector<std::string>{"room 8: cup: view: a message"});
}

TEST(KnownFindings, NeverAcceptAClassThatStandsNowhere) {
    rooms::Finding nowhere{0, "vgb_1405", "class-in-room", "dial container vgb_1405 stands in no room and no panel", ""};
    // The baseline holds this very finding's key, yet the finding must still come out as fresh:
    // listing it cannot silence this rule.
    rooms::Triage t = rooms::triage({nowhere}, {rooms::knownKey(nowhere)});
    EXPECT_TRUE(t.known.empty());
    ASSERT_EQ(t.fresh.size(), 1u);
    EXPECT_TRUE(t.stale.empty()) << "it is still found, so its line is not stale either";
}

// The summary is only a part of the output, so a row may quote either the line of counts or the
// line of a single finding.
struct Outcome {
    const char* name;
    std::vector<rooms::Finding> found;
    std::set<std::string> known;
    int code;
    const char* summary;
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

class KnownReport : public testing::TestWithParam<Outcome> {};

// The code is 0 only when nothing is fresh and nothing stale. A baseline line that no longer
// matches fails even with no findings at all, which keeps the list from outliving its faults.
TEST_P(KnownReport, FailsOnNewAndStaleFindingsOnly) {
    std::ostringstream out;
    EXPECT_EQ(rooms::report(rooms::triage(GetParam().found, GetParam().known), out), GetParam().code) << out.str();
    EXPECT_NE(out.str().find(GetParam().summary), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownReport,
    testing::Values(Outcome{"nothing", {}, {}, 0, "0 new findings, 0 known, 0 stale"},
                    Outcome{"all_known", {finding(7, "gate")}, {"room 7: cup: gate: a message"}, 0,
                            "known: room 7: cup: gate: a message (rooms/level07.clip:3)"},
                    Outcome{"new", {finding(7, "gate")}, {}, 1, "1 new findings, 0 known, 0 stale"},
                    Outcome{"stale", {}, {"room 7: cup: gate: a message"}, 1,
                            "stale: room 7: cup: gate: a message (fixed: remove it from the baseline)"}),
    [](const auto& i) { return std::string(i.param.name); });

// Pruning works on the file's text rather than on a set of keys, so room 9 stays ahead of room 7
// and the comments and the blank line survive. Only the line for room 8 goes, as its key is not
// among those still found.
TEST(KnownFindings, PruningKeepsCommentsOrderAndTheLinesStillFound) {
    std::string text = "# why these stay\nroom 9: cup: view: b\n\n# room 7's\nroom 7: cup: gate: a\nroom 8: cup: gate: gone\n";
    EXPECT_EQ(rooms::pruneKnown(text, {"room 7: cup: gate: a", "room 9: cup: view: b"}),
              "# why these stay\nroom 9: cup: view: b\n\n# room 7's\nroom 7: cup: gate: a\n");
}

TEST(KnownFindings, TheFileSkipsCommentsAndBlankLines) {
    platform::testing::TempDir dir;
    // The entry ends in a carriage return and a newline, and the key must come back without
    // either, or it would never equal a computed one.
    platform::testing::writeFile(dir.file("known"), "# a comment\n\nroom 7: cup: gate: a message\r\n");
    EXPECT_EQ(rooms::readKnown(dir.file("known")), std::set<std::string>{"room 7: cup: gate: a message"});
    // A baseline file that does not exist reads as an empty set, which makes every finding new
    // instead of raising an error.
    EXPECT_TRUE(rooms::readKnown(dir.file("missing")).empty());
}

}  // namespace
