// The rule tables of the eight dial-puzzle families. A row reads:
//   {levels}, container, dials armed, cycle, {targets of s1..sN}, extra condition, item consumed,
//   dials disarmed at success, also on success
#include "controller/puzzle_rules.h"

#include <array>

namespace game::dials {

// The name serves as a path below the room picture layer: dialPath puts it before a dial, so Cup
// gives "cup.s1", and succeed uses it alone to find the container that goes to its done frame.
const char* boxName(Box b) {
    switch (b) {
        case Box::Cup: return "cup";
        case Box::Cupk: return "cupk";
        case Box::Room: break;
    }
    // Room has no container of its own; inRoom takes the empty path for the layer itself.
    return "";
}

// The default member values do the work: the kind is None, which conditionHolds answers with true.
// Such a row is solved by its level and dials alone, as at level 14 by 5, 3, 2, 5.
Condition none() {
    return {};
}

// This only reads the item's flag. Taking the item away is decided by the item column, so a row
// names the number twice: level 3 has flag(3) and then 3. With 0 in that column the item would be
// required but kept.
Condition flag(int item) {
    return {Cond::ItemFlag, item, {}, 2, {}};
}

// Nothing is stored but the kind, because the flag is read from whatever scene is current when the
// rule is tested.
Condition zoom() {
    return {Cond::ZoomFlag, 0, {}, 2, {}};
}

// All the clips must pass. Without a second argument the frame is 2; level 33 asks for 15, so its
// hitpla fails at frame 14 and holds from 15 on. The names are copied into strings, since the
// array behind an initializer_list does not outlive the call.
Condition atLeast(std::initializer_list<const char*> clips, int frame) {
    return {Cond::ClipAtLeast, 0, {clips.begin(), clips.end()}, frame, {}};
}

// Equality, unlike atLeast: a clip that has moved on to frame 3 no longer counts. The test
// compares with a fixed 2, so changing the frame stored here would have no effect.
Condition exactly2(std::initializer_list<const char*> clips) {
    return {Cond::ClipExactly2, 0, {clips.begin(), clips.end()}, 2, {}};
}

// Tested just like atLeast, with the container's name as the clip. It makes one puzzle of a room
// wait for the other: at level 35 the cup dials need cupk at frame 2, which is where the success
// of puzlefun3 sends it. Level 87 has it the other way round, cupk waiting for cup.
Condition other(Box container) {
    return {Cond::OtherContainer, 0, {boxName(container)}, 2, {}};
}

// The panel is kept apart from the clips because it is looked up on the page and not in the room;
// panelDone adds ".objj", so "panel7" becomes "panel7.objj". The pointer becomes a std::string and
// so must not be null.
Condition panelContent(const char* panel) {
    return {Cond::PanelContent, 0, {}, 2, panel};
}

// Both halves must hold: at level 49 the flag of item 38 must be set and tv must stand at frame 2
// or later. The flag is tested first, so the clip is not looked up until the item is there.
Condition flagAnd(int item, const char* clip) {
    return {Cond::ItemFlagAndClip, item, {clip}, 2, {}};
}

namespace {

constexpr Box cup = Box::Cup, cupk = Box::Cupk, room = Box::Room;

// --- stage 1

Family puzlefunFamily() {
    // One table serves as both the armed and the silenced count, so a success silences exactly the
    // dials that were armed. With an empty level list, of() falls through to 4 whatever the level.
    ByLevel<int> dials{{}, 4};  // s1 .. s4 of cup at every level
    return {
        "puzlefun", "click_fun", "successfun",
        {{}, cup},
        dials,
        {{{{5, 18, 25}, 4}}, 10},
        dials,
        cup,
        Order::ZoomSuccessConsume,
        {
            // clang-format off
            {{2},  cup, 4, 10, {4, 2, 2, 3},  atLeast({"place1"}),   0,  4, nothing},
            {{3},  cup, 4, 10, {2, 4, 10, 8}, flag(3),               3,  4, nothing},
            {{10}, cup, 4, 10, {4, 2, 6, 3},  zoom(),                0,  4, nothing},
            {{11}, cup, 4, 10, {10, 2, 7, 3}, atLeast({"hitpla"}),   0,  4, nothing},
            {{12}, cup, 4, 10, {3, 5, 3, 4},  zoom(),                0,  4, nothing},
            {{14}, cup, 4, 10, {5, 3, 2, 5},  none(),                0,  4, nothing},
            {{18}, cup, 4, 4,  {4, 3, 2, 1},  zoom(),                0,  4, nothing},
            {{20}, cup, 4, 10, {7, 2, 4, 3},  atLeast({"pla"}),      0,  4, nothing},
            {{21}, cup, 4, 10, {9, 2, 7, 3},  panelContent("panel7"), 14, 4, nothing},
            {{25}, cup, 4, 4,  {1, 2, 3, 4},  atLeast({"hitpla"}),   0,  4, nothing},
            // clang-format on
        },
    };
}

// The only family with dials outside a container. At levels 5, 17 and 24 a dial's path is "s1"
// instead of "cup.s1", and the rows of those levels must say room too, because ruleHolds takes the
// container from the row and arm takes it from the family.
Family puzlefun1Family() {
    // The fallback of 0 means that a level missing from the lists arms nothing: level 19 gets five
    // dials, level 7 none. A new rule in this family therefore needs its level entered here as
    // well.
    ByLevel<int> dials{{{{5, 6, 8, 13, 15, 16, 22, 23}, 3}, {{17}, 6}, {{19}, 5}, {{24}, 4}}, 0};
    // A cycle has to reach the highest target of its level. Level 17 has targets up to 6 and is
    // listed with 6; under the fallback of 4, a click on frame 4 would go back to 1 and never
    // arrive at 5 or 6.
    return {
        "puzlefun1", "click_fun1", "successfun1",
        {{{{5, 17, 24}, room}}, cup},
        dials,
        {{{{8, 13, 16, 22}, 10}, {{17, 19}, 6}}, 4},
        dials,
        cup,  // also at levels 5, 17 and 24, whose dials lie in the room itself
        Order::ZoomSuccessConsume,
        {
            // clang-format off
            {{5},  room, 3, 4,  {4, 3, 2},          panelContent("panel3"), 6,  3, nothing},
            {{6},  cup,  3, 4,  {4, 3, 2},          flag(7),                7,  3, nothing},
            {{8},  cup,  3, 10, {4, 10, 2},         zoom(),                 0,  3, nothing},
            {{13}, cup,  3, 10, {7, 5, 3},          flag(10),               10, 3, nothing},
            {{15}, cup,  3, 4,  {4, 3, 2},          zoom(),                 0,  3, nothing},
            {{16}, cup,  3, 10, {4, 10, 2},         flag(12),               12, 3, nothing},
            {{17}, room, 6, 6,  {4, 5, 6, 2, 1, 3}, zoom(),                 0,  6, autoZoomFirst},
            {{19}, cup,  5, 6,  {6, 5, 4, 3, 2},    zoom(),                 0,  5, nothing},
            {{22}, cup,  3, 10, {10, 7, 2},         atLeast({"hitpla"}),    0,  3, nothing},
            {{23}, cup,  3, 4,  {2, 3, 4},          atLeast({"hitpla"}),    0,  3, nothing},
            {{24}, room, 4, 4,  {1, 2, 3, 4},       zoom(),                 0,  4, autoZoomFirst},
            // clang-format on
        },
    };
}

// --- stage 2

Family puzlefun2Family() {
    // Here an unlisted level still gets four dials, unlike in puzlefun1. Only levels with another
    // count need an entry: 26 and 46 have three dials, 28 has seven.
    ByLevel<int> dials{{{{26, 46}, 3}, {{28}, 7}}, 4};
    // Level 46 has a row here and one in puzlefun3. The two do not meet: this one reads three
    // dials in cup with a cycle of 3, the other five dials in cupk with a cycle of 26, and each
    // family has its own step handler.
    return {
        "puzlefun2", "click_fun2", "successfunk",
        {{}, cup},
        dials,
        {{{{26, 46}, 3}, {{28}, 8}, {{49}, 26}}, 10},
        dials,
        cup,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{26}, cup, 3, 3,  {1, 2, 3},             atLeast({"hitpla"}),           0,  3, nothing},
            {{27}, cup, 4, 10, {5, 4, 8, 7},          none(),                        0,  4, nothing},
            {{28}, cup, 7, 8,  {2, 5, 4, 3, 6, 8, 7}, flag(20),                      20, 7, nothing},
            {{29}, cup, 4, 10, {7, 3, 4, 4},          zoom(),                        0,  4, nothing},
            {{30}, cup, 4, 10, {2, 7, 10, 3},         exactly2({"kk", "kk.s1", "kk.s2"}), 0, 4, nothing},
            {{31}, cup, 4, 10, {4, 3, 8, 7},          flag(21),                      21, 4, nothing},
            {{32}, cup, 4, 10, {6, 5, 4, 3},          exactly2({"kk", "kk.s1"}),     0,  4, nothing},
            {{33}, cup, 4, 10, {2, 1, 4, 7},          atLeast({"hitpla"}, 15),       0,  4, nothing},
            {{34}, cup, 4, 10, {5, 2, 3, 4},          panelContent("panel10"),       24, 4, nothing},
            {{35}, cup, 4, 10, {7, 2, 5, 3},          other(cupk),                   0,  4, nothing},
            {{36}, cup, 4, 10, {10, 2, 4, 9},         zoom(),                        0,  4, nothing},
            {{39}, cup, 4, 10, {7, 2, 4, 3},          flag(26),                      26, 4, nothing},
            {{42}, cup, 4, 10, {9, 2, 6, 4},          atLeast({"hitpla"}),           0,  4, nothing},
            {{45}, cup, 4, 10, {6, 7, 3, 6},          zoom(),                        0,  4, nothing},
            {{46}, cup, 3, 3,  {3, 1, 2},             zoom(),                        0,  3, nothing},
            {{47}, cup, 4, 10, {1, 5, 7, 8},          flag(34),                      34, 4, nothing},
            {{49}, cup, 4, 26, {12, 15, 22, 5},       flagAnd(38, "tv"),             38, 4, nothing},
            // clang-format on
        },
    };
}

// The one family whose armed and silenced counts differ, so its success operation alone does not
// silence every dial at each level.
Family puzlefun3Family() {
    // At level 50, arm sets up s1 to s6 of cupk, successfunkk silences s1 to s4, and the row's
    // silence(5, 6) then takes the last two. Called outside solve, successfunkk would leave s5 and
    // s6 armed. The silenced count falls back to 0, so a new level must be entered there or its
    // dials stay live after the success.
    return {
        "puzlefun3", "click_fun3", "successfunkk",
        {{}, cupk},
        {{{{46}, 5}, {{50}, 6}}, 4},
        {{{{31, 35, 38}, 5}, {{43, 46, 50}, 26}}, 10},
        // s1 .. s4 at the levels of its rules; levels 46 and 50 silence the rest themselves.
        {{{{31, 35, 38, 43, 46, 50}, 4}}, 0},
        cupk,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{31}, cupk, 4, 5,  {2, 3, 4, 5},          zoom(),                0,  4, nothing},
            {{35}, cupk, 4, 5,  {2, 3, 4, 5},          atLeast({"ct"}),       0,  4, nothing},
            {{38}, cupk, 4, 5,  {4, 5, 2, 3},          atLeast({"s1", "s2"}), 0,  4, nothing},
            {{43}, cupk, 4, 26, {12, 15, 22, 5},       atLeast({"hitpla"}),   0,  4, nothing},
            {{46}, cupk, 5, 26, {13, 9, 19, 19, 21},   flag(33),              33, 4, silence(5, 5)},
            {{50}, cupk, 6, 26, {8, 5, 12, 16, 13, 5}, atLeast({"mm"}),       0,  4, silence(5, 6)},
            // clang-format on
        },
    };
}

// --- stage 3

Family puzlefun5Family() {
    // The dial count and the cycle are separate choices with separate level lists. Level 55 has
    // three dials that turn through 3 frames; level 58 keeps the four dials of the fallback but
    // turns them through 5.
    ByLevel<int> dials{{{{55, 64}, 3}}, 4};
    // A nested clip is tested by its own path: level 53 needs cu1 and also cu1.toast1 at frame 2
    // or later, since the frame of a parent says nothing about the frame of its child.
    return {
        "puzlefun5", "click_fun5", "successfunk5",
        {{}, cup},
        dials,
        {{{{55, 64}, 3}, {{58, 60, 66, 70}, 5}}, 10},
        dials,
        cup,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{51}, cup, 4, 10, {6, 5, 4, 3},  flag(41),                     41, 4, nothing},
            {{52}, cup, 4, 10, {5, 2, 4, 3},  zoom(),                       0,  4, nothing},
            {{53}, cup, 4, 10, {6, 2, 3, 10}, atLeast({"cu1", "cu1.toast1"}), 0, 4, nothing},
            {{54}, cup, 4, 10, {2, 4, 3, 2},  zoom(),                       0,  4, nothing},
            {{55}, cup, 3, 3,  {1, 2, 3},     none(),                       0,  3, nothing},
            {{56}, cup, 4, 10, {6, 2, 7, 3},  atLeast({"tv"}),              0,  4, nothing},
            {{58}, cup, 4, 5,  {2, 3, 4, 5},  flag(47),                     47, 4, nothing},
            {{60}, cup, 4, 5,  {2, 3, 4, 5},  atLeast({"heat"}),            0,  4, nothing},
            {{62}, cup, 4, 10, {2, 4, 5, 3},  flag(53),                     53, 4, nothing},
            {{63}, cup, 4, 10, {4, 6, 7, 5},  flag(54),                     54, 4, nothing},
            {{64}, cup, 3, 3,  {1, 2, 3},     atLeast({"cc"}),              0,  3, nothing},
            {{65}, cup, 4, 10, {6, 2, 5, 7},  flag(55),                     55, 4, nothing},
            {{66}, cup, 4, 5,  {2, 3, 4, 5},  flag(58),                     58, 4, nothing},
            {{67}, cup, 4, 10, {5, 4, 3, 2},  flag(59),                     59, 4, nothing},
            {{68}, cup, 4, 10, {7, 5, 3, 2},  zoom(),                       0,  4, nothing},
            {{69}, cup, 4, 10, {7, 5, 6, 3},  flag(64),                     64, 4, nothing},
            {{70}, cup, 4, 5,  {2, 3, 4, 5},  zoom(),                       0,  4, nothing},
            {{71}, cup, 4, 10, {5, 6, 6, 3},  flag(66),                     66, 4, nothing},
            {{72}, cup, 4, 10, {2, 3, 2, 5},  atLeast({"cc"}),              0,  4, nothing},
            {{73}, cup, 4, 10, {7, 5, 4, 2},  atLeast({"hitpla"}),          0,  4, nothing},
            // clang-format on
        },
    };
}

// The armed and silenced counts are written out twice here instead of sharing one table. A change
// to one has to be made in the other, or a success leaves dials armed or reaches for dials that
// were never armed.
Family puzlefun6Family() {
    // Three levels show how the lists combine: 69 is in both and gets eight dials with a cycle of
    // 26, 66 is only in the cycle list and gets four dials with a cycle of 4, and 52 is in neither
    // and gets 4 and 10.
    return {
        "puzlefun6", "click_fun6", "successfunk6",
        {{}, cupk},
        {{{{51, 58, 59, 75}, 6}, {{67}, 3}, {{74}, 5}, {{69}, 8}}, 4},
        {{{{67}, 3}, {{66}, 4}, {{51, 58, 59, 69, 74, 75}, 26}}, 10},
        // Exactly the dials armed.
        {{{{51, 58, 59, 75}, 6}, {{67}, 3}, {{74}, 5}, {{69}, 8}}, 4},
        cupk,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{51}, cupk, 6, 26, {5, 19, 3, 1, 16, 5},         atLeast({"cc"}),     0,  6, nothing},
            {{52}, cupk, 4, 10, {7, 2, 5, 3},                 atLeast({"hitpla"}), 0,  4, nothing},
            {{58}, cupk, 6, 26, {9, 13, 9, 19, 19, 21},       atLeast({"hitpla"}), 0,  6, nothing},
            {{59}, cupk, 6, 26, {19, 1, 22, 5, 13, 5},        flag(49),            49, 6, nothing},
            {{66}, cupk, 4, 4,  {1, 2, 3, 4},                 flag(57),            57, 4, nothing},
            {{67}, cupk, 3, 3,  {1, 2, 3},                    none(),              0,  3, nothing},
            {{68}, cupk, 4, 10, {10, 7, 9, 3},                flag(63),            63, 4, nothing},
            {{69}, cupk, 8, 26, {5, 19, 3, 1, 16, 5, 13, 5},  zoom(),              0,  8, nothing},
            {{72}, cupk, 4, 10, {2, 4, 3, 4},                 flag(67),            67, 4, nothing},
            {{74}, cupk, 5, 26, {13, 9, 19, 19, 21},          flagAnd(68, "cc1"),  68, 5, nothing},
            {{75}, cupk, 6, 26, {19, 1, 22, 5, 13, 5},        atLeast({"hitpla"}), 0,  6, nothing},
            // clang-format on
        },
    };
}

// --- stage 4

Family puzlefun8Family() {
    // ByLevel::of returns the first entry that lists the level, so a level belongs in one entry
    // only; in a second one it would be ignored.
    ByLevel<int> dials{{{{88}, 11}, {{77, 81}, 5}, {{94}, 6}, {{98}, 3}}, 4};
    // Levels 77 and 81 share a row, so both must stand in the dial list and in the cycle list,
    // here with 5 and 26. Level 97 also tests clips inside the dial container: ss1 to ss4 of cup
    // must be exactly at frame 2 besides the four dials being on target.
    return {
        "puzlefun8", "click_fun8", "successfunk8",
        {{}, cup},
        dials,
        {{{{82, 83}, 5}, {{77, 81, 88, 92, 94}, 26}}, 10},
        dials,
        cup,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{76},     cup, 4,  10, {6, 5, 3, 4},         panelContent("panel36"), 72, 4, nothing},
            {{77, 81}, cup, 5,  26, {13, 9, 19, 19, 21},  flag(74),                74, 5, nothing},
            {{80},     cup, 4,  10, {5, 4, 7, 3},         atLeast({"tv"}),         0,  4, nothing},
            {{82},     cup, 4,  5,  {2, 3, 4, 5},         none(),                  0,  4, nothing},
            {{83},     cup, 4,  5,  {2, 3, 4, 5},         none(),                  0,  4, nothing},
            {{84},     cup, 4,  10, {2, 5, 2, 9},         flag(79),                79, 4, nothing},
            {{87},     cup, 4,  10, {6, 5, 3, 2},         zoom(),                  0,  4, nothing},
            {{88},     cup, 11, 26, {13, 15, 18, 22, 1, 12, 5, 14, 20, 9, 24}, flag(85), 85, 11, nothing},
            {{90},     cup, 4,  10, {4, 7, 2, 9},         flag(89),                89, 4, nothing},
            {{91},     cup, 4,  10, {7, 2, 4, 3},         zoom(),                  0,  4, nothing},
            {{92},     cup, 4,  26, {12, 15, 22, 5},      zoom(),                  0,  4, nothing},
            {{93},     cup, 4,  10, {7, 5, 2, 3},         zoom(),                  0,  4, nothing},
            {{94},     cup, 6,  26, {19, 1, 22, 5, 13, 5}, flag(49),               49, 6, nothing},
            {{95},     cup, 4,  10, {2, 4, 3, 9},         zoom(),                  0,  4, nothing},
            {{97},     cup, 4,  10, {3, 2, 4, 1},         exactly2({"cup.ss1", "cup.ss2", "cup.ss3", "cup.ss4"}), 0, 4, nothing},
            {{98},     cup, 3,  10, {7, 5, 2},            flag(99),                99, 3, nothing},
            {{99},     cup, 4,  10, {6, 5, 4, 3},         zoom(),                  0,  4, nothing},
            // clang-format on
        },
    };
}

// Works in cupk, where puzlefun8 works in cup, so levels such as 77, 94 and 98 can have a row in
// both. Each puzzle is then armed, stepped and silenced by its own family.
Family puzlefun9Family() {
    // 5 at level 74 though no rule of this family is there.
    ByLevel<int> dials{{{{77, 78, 94}, 6}, {{79, 85, 86, 88, 95, 96, 98, 100}, 3}, {{74}, 5}, {{83}, 9}}, 4};
    // The eight levels listed with three dials are the same eight listed with a cycle of 4, and
    // all their rows have the targets 2, 3, 4. Moving a level out of one list means looking at the
    // other and at its row.
    return {
        "puzlefun9", "click_fun9", "successfunk9",
        {{}, cupk},
        dials,
        {{{{79, 85, 86, 88, 95, 96, 98, 100}, 4}, {{87}, 5}, {{77, 78, 83, 93, 94}, 26}}, 10},
        dials,
        cupk,
        Order::ConsumeSuccessSilence,
        {
            // clang-format off
            {{77},      cupk, 6, 26, {9, 12, 15, 22, 5, 21},         zoom(),               0,  6, nothing},
            {{78, 94},  cupk, 6, 26, {8, 5, 12, 16, 13, 5},          atLeast({"hitpla"}),  0,  6, nothing},
            {{79},      cupk, 3, 4,  {2, 3, 4},                      zoom(),               0,  3, nothing},
            {{83},      cupk, 9, 26, {18, 5, 12, 5, 1, 19, 5, 13, 5}, atLeast({"hitpla1"}), 0, 9, nothing},
            {{85, 86},  cupk, 3, 4,  {2, 3, 4},                      zoom(),               0,  3, nothing},
            {{87},      cupk, 4, 5,  {2, 3, 4, 5},                   other(cup),           0,  4, nothing},
            {{88},      cupk, 3, 4,  {2, 3, 4},                      atLeast({"cc"}),      0,  3, nothing},
            {{93},      cupk, 4, 26, {12, 15, 22, 5},                atLeast({"hitpla"}),  0,  4, nothing},
            {{95},      cupk, 3, 4,  {2, 3, 4},                      flag(92),             92, 3, nothing},
            {{96, 100}, cupk, 3, 4,  {2, 3, 4},                      atLeast({"hitpla"}),  0,  3, nothing},
            {{98},      cupk, 3, 4,  {2, 3, 4},                      flag(98),             98, 3, nothing},
            // clang-format on
        },
    };
}

}  // namespace

// The tables are built at the first call and live until the program ends, so the references that
// step and solve hold to a family and its rules stay valid whatever a success changes in the
// scene.
const Family& family(FamilyId id) {
    // The position is the FamilyId, so the order must follow that enum; two entries swapped would
    // still compile and would give each family the other's dials and rules. With too few entries
    // the array is filled up with empty families.
    static const std::array<Family, kFamilies> families{
        puzlefunFamily(),  puzlefun1Family(), puzlefun2Family(), puzlefun3Family(),
        puzlefun5Family(), puzlefun6Family(), puzlefun8Family(), puzlefun9Family(),
    };
    // The index is not checked. kFamilies is the count and not a family, so it must not be passed.
    return families[size_t(id)];
}

}  // namespace game::dials
