// The room validator over tests/fixtures/rooms_faults: a content of its own in which each drawn
// room breaks one rule once. Only the fixture's levels are looked at (the others have no scene).
#include <gtest/gtest.h>

#include <set>

#include "tests/app/room_findings.h"
#include "tests/platform/temp_dir.h"
#include "tools/room_model.h"

namespace {

using platform::testing::testName;

const std::string kFaults = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_faults";

const rooms::Content& faults() {
    static std::unique_ptr<rooms::Content> c = rooms::loadRooms(kFaults);
    return *c;
}

const std::vector<rooms::Finding>& findings() {
    static std::vector<rooms::Finding> f = rooms::validateRooms(faults());
    return f;
}

std::vector<rooms::Finding> of(int level) {
    return room_findings::ofLevel(findings(), level);
}

using room_findings::Fault;
using room_findings::show;

class Validator : public testing::TestWithParam<Fault> {};

TEST_P(Validator, FindsTheOneFaultOfItsRoom) {
    room_findings::expectTheOneFault(findings(), GetParam());
}

const Fault kFaults_[] = {
    {"scene", 1, "stop_mc", "places no stop_mc"},
    {"scene", 2, "baseImage", "places room.2 as baseImage, not fx.other2"},
    {"class", 3, "gadget", "no_such_class_1"},
    {"auto-zoom", 4, "ct1", "level 4 has none"},
    {"no-rule", 5, "cup", "no combination rule at level 5"},
    {"exit", 6, "", "no boy_mc"},
    {"zoom-flag", 7, "lock", "doorpuz5 needs the zoom flag"},
    {"unique-name", 9, "tv", "a second tv"},
    {"needs-item", 11, "", "the level key"},
    {"one-cup", 12, "cup", "a second cup"},
    {"placed-as", 13, "ct9", "ct1"},
    {"offer", 16, "shelf", "holds no thing17"},
    {"offered-twice", 18, "shelf.thing1", "item 1 is offered again"},
    {"covered", 20, "thing1", "under boy_mc"},
    {"condition", 22, "cup", "hitpla"},
    {"stopped", 23, "tv", "place it stopped"},
    {"placement", 25, "shelf", "# placement: jnhmkjnk_1347 at shelf"},
    {"panel-once", 29, "", "room 27 of stage 2 uses it already"},
    {"walkthrough", 30, "", "rooms/level30.walk"},
    {"panel", 31, "", "panel10.objj is a plain clip"},
    {"clue", 82, "cup", "clue.82.cup"},
    {"dials", 83, "cup.s4", "cycles through 5"},
};

INSTANTIATE_TEST_SUITE_P(Rooms, Validator, testing::ValuesIn(kFaults_),
                         [](const testing::TestParamInfo<Fault>& i) {
                             return testName(std::string(i.param.rule) + "_room_" + std::to_string(i.param.level));
                         });

TEST(Validator, TheRoomThatBreaksNothingHasNoFinding) {
    EXPECT_TRUE(of(14).empty()) << show(of(14));
    EXPECT_TRUE(of(27).empty()) << show(of(27));  // the first of the stage to use panel17
}

TEST(Validator, APlainRoomGetsOnlyTheBasicChecks) {
    // Room 1's tv plays by itself, which a drawn room may not; a plain room is not held to it.
    for (const rooms::Finding& f : of(1)) EXPECT_EQ(f.rule, "scene") << show(of(1));
    EXPECT_FALSE(faults().room(1).drawn);
}

TEST(Validator, EveryRuleHasItsFixture) {
    std::set<std::string> rules;
    for (const rooms::Finding& f : findings()) rules.insert(f.rule);
    std::set<std::string> shown;
    for (const Fault& f : kFaults_) shown.insert(f.rule);
    EXPECT_EQ(rules, shown);
}

struct Tie {
    const char* className;
    std::set<int> levels;
    friend void PrintTo(const Tie& t, std::ostream* os) { *os << t.className; }
};

class LevelTie : public testing::TestWithParam<Tie> {};

// Read from the catalogues and the rule tables: by a catalogue's level, by the only offer of an
// item a rule needs, by the only class whose dials fit a rule.
TEST_P(LevelTie, FollowsFromTheRules) {
    EXPECT_EQ(rooms::tiedLevels(GetParam().className), GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, LevelTie,
    testing::Values(Tie{"dfthgtyj_1283", {3}},           // only offer of item 3
                    Tie{"dsyhgfthn_994", {5, 17, 24}},   // dials on the layer; items 5 and 6 at 5
                    Tie{"ruyhtiuj_1435", {5, 17, 24}},   // dials on the layer: how many is its drawing's
                    Tie{"jmjm_1419", {19}},              // the only five-dial box of its family
                    Tie{"lo__locopy2_1210", {34}},       // item 23 solves panel10's content
                    Tie{"fujtguijyikuh_842", {59}},      // item 49: the other offer does not open at 59
                    Tie{"kjgb_443", {81}},               // item 74: at 77 a container offers it too
                    Tie{"fgfvgcopy5_751", {52, 66, 68, 72}},
                    Tie{"gvbh_123", {97}},               // fills the sockets the rule of 97 reads
                    Tie{"hjn_1194", {}},                 // a group of levels: the designer chooses
                    Tie{"jnhmkjnk_1347", {}}),
    [](const testing::TestParamInfo<Tie>& i) { return testName(i.param.className); });

// The clip file conventions, as the tools find them.
TEST(RoomModel, ReadsTheConventionsOfARoom) {
    const rooms::Room& r = faults().room(4);
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(r.roomFile, "rooms/level04.clip");
    EXPECT_EQ(r.walkFile, "rooms/level04.walk");
    ASSERT_FALSE(r.tree.empty());
    EXPECT_EQ(r.tree.root().symbol->name, "room.4");
    ASSERT_EQ(r.placements.size(), 4u);
    EXPECT_EQ(r.placements[0].className, "hgb_1131");
    EXPECT_EQ(r.placements[0].path, "hitpla");
    EXPECT_EQ(r.placements[0].reason, "holds the three socket items and the key");
    const rooms::Node* holder = r.tree.find("hitpla");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->kind, rooms::Kind::Holder);
    std::vector<rooms::Offer> offers = rooms::offersOf(r.tree, *holder);
    ASSERT_EQ(offers.size(), 4u);
    EXPECT_EQ(offers[3].item, 1);
    EXPECT_EQ(offers[3].frame, 2);
    EXPECT_GE(offers[3].thing, 0);
    EXPECT_EQ(rooms::spotOf(*r.tree.find("ct2")), 5);
    EXPECT_EQ(faults().lib->values.at("clue.14.cup"), "the note over the box: 4 2 1 4");
}

}  // namespace
