/*
 * Holds the fixed tables that decide what an inventory item does: which panel shows it close up,
 * which spot it acts on, and which sockets complete a puzzle. Selecting an item searches the
 * close-up table by item and closing searches it by panel, so both numbers must stay unique. A
 * click on a spot walks the use rules, built on first use from short rows whose effects come from
 * small constexpr helpers. A rule may name a socket set, which the controller then looks up to
 * test for completion. Nothing changes after construction, so the spans and pointers handed out
 * stay valid; progress is kept in the controller.
 */
#include "controller/item_rules.h"

#include <algorithm>

namespace game::items {

namespace {

constexpr Close plain = Close::Plain;
// Panels 17 and 19 share the one flag `fr1`: with item 1 held, whichever closes first consumes its
// item, and a later close of the other finds the flag set, so that item stays hidden without being
// consumed.
constexpr Close keyFr1 = Close::KeyFr1;
constexpr Close keyFr2 = Close::KeyFr2;

// Panels 1 to 26 open at the same place; each parks at its own place far below the page.
// panel30 and panel43 belong to no item.
const CloseUp kCloseUps[] = {
    // item panel  open            park             close
    {3,  1,  563.3, 329.2, 523.3, 1495.2, plain},
    {4,  2,  563.3, 329.2, 523.3, 1495.2, plain},
    {6,  3,  563.3, 329.2, 523.3, 1495.2, plain},
    {7,  4,  563.3, 329.2, 523.3, 1495.2, plain},
    {10, 5,  563.3, 329.2, 523.3, 1495.2, plain},
    {12, 6,  563.3, 329.2, 523.3, 1495.2, plain},
    {14, 7,  563.3, 329.2, 523.3, 1495.2, plain},
    {20, 8,  563.3, 329.2, 523.3, 2095.2, plain},
    {21, 9,  563.3, 329.2, 523.3, 2195.2, plain},
    {24, 10, 563.3, 329.2, 523.3, 2495.2, plain},
    {25, 11, 563.3, 329.2, 523.3, 2595.2, plain},
    {26, 12, 563.3, 329.2, 523.3, 2695.2, plain},
    {33, 13, 563.3, 329.2, 523.3, 3395.2, plain},
    {34, 14, 563.3, 329.2, 523.3, 3495.2, plain},
    {38, 15, 563.3, 329.2, 523.3, 3895.2, plain},
    {39, 16, 563.3, 329.2, 523.3, 3995.2, plain},
    {40, 17, 563.3, 329.2, 523.3, 4095.2, keyFr1},
    {41, 18, 563.3, 329.2, 523.3, 4195.2, plain},
    {43, 19, 563.3, 329.2, 523.3, 4395.2, keyFr1},
    {44, 20, 563.3, 329.2, 523.3, 4495.2, plain},
    {47, 21, 563.3, 329.2, 523.3, 4795.2, plain},
    {49, 22, 563.3, 329.2, 523.3, 4995.2, plain},
    {53, 24, 563.3, 329.2, 523.3, 5395.2, plain},
    {54, 25, 563.3, 329.2, 523.3, 5495.2, plain},
    {55, 26, 563.3, 329.2, 523.3, 5595.2, plain},
    {56, 23, 563.3, 329.2, 523.3, 5695.2, keyFr2},
    {57, 27, 573.3, 329.2, 527.3, 5795.2, plain},
    {58, 28, 583.3, 329.2, 528.3, 5895.2, plain},
    {59, 29, 593.3, 329.2, 529.3, 5995.2, plain},
    {63, 31, 633.3, 331.2, 531.3, 6395.2, plain},
    {64, 32, 593.3, 332.2, 532.3, 6495.2, plain},
    {66, 33, 593.3, 333.2, 533.3, 6695.2, plain},
    {67, 34, 593.3, 343.2, 534.3, 6795.2, plain},
    {68, 35, 593.3, 353.2, 535.3, 6895.2, plain},
    {72, 36, 593.3, 363.2, 536.3, 7295.2, plain},
    {74, 37, 593.3, 373.2, 537.3, 7495.2, plain},
    {78, 38, 593.3, 383.2, 538.3, 7895.2, plain},
    {79, 39, 593.3, 393.2, 539.3, 7995.2, plain},
    {83, 40, 593.3, 303.2, 530.3, 8305.2, plain},
    {85, 41, 593.3, 303.2, 530.3, 8505.2, plain},
    {89, 42, 593.3, 303.2, 530.3, 8905.2, plain},
    {92, 44, 593.3, 303.2, 530.3, 9205.2, plain},
    {98, 45, 593.3, 303.2, 530.3, 8805.2, plain},
    {99, 46, 593.3, 303.2, 530.3, 9905.2, plain},
};

// --- the rule table

constexpr Only none{};
// Restricts one item of a row; the row's other items skip the test. The clip is looked up in the
// room even when the effect targets a panel. With only(32, "tv"), item 32 is refused and kept
// while "tv" is on frame 1, whereas item 19 passes regardless.
constexpr Only only(int item, const char* clip, int frame = 2) {
    return {item, clip, frame};
}

struct Effect {
    Act act;
    Scope scope;
    const char* clip;
    bool socket;
    Sockets set;
};

// The null clip is allowed because `fire` skips the target lookup for EndingWalk; any other act
// needs a path. The item is still consumed.
constexpr Effect walk() {
    return {Act::EndingWalk, Scope::Room, nullptr, false, Sockets::None};
}
constexpr Effect playRoom(const char* clip) {
    return {Act::PlayFrom2, Scope::Room, clip, false, Sockets::None};
}
constexpr Effect playPanel(const char* panel) {
    return {Act::PlayFrom2, Scope::Page, panel, false, Sockets::None};
}
// Same act as `fill`, but without the socket flag, so a panel clip already on frame 2 does not
// refuse the item.
constexpr Effect stopPanel(const char* panel) {
    return {Act::StopAt2, Scope::Page, panel, false, Sockets::None};
}
// The socket flag makes `fire` refuse, and keep, an item whose target is already at frame 2 or
// later. The set is tested after the clip has moved, so the socket just filled counts. With None
// the socket stands alone and completes nothing.
constexpr Effect fill(const char* socket, Sockets set = Sockets::None) {
    return {Act::StopAt2, Scope::Room, socket, true, set};
}

constexpr Sockets room = Sockets::Room;
constexpr Sockets hitplaCt = Sockets::HitplaCt;
constexpr Sockets hitplaParts = Sockets::HitplaParts;

struct Row {
    int row;
    int spot;
    std::vector<int> items;
    Only only;
    Effect effect;
};

// Flattens the nested effect by position, so the argument order must follow the fields of UseRule.
UseRule make(const Row& r) {
    return {r.row, r.spot, r.items, r.only, r.effect.act, r.effect.scope, r.effect.clip, r.effect.socket, r.effect.set};
}

// Built once, on the first call, and kept for the life of the program. No item and spot pair
// occurs in two rows; keep it so, because `hitfunction` does not stop at the first match and would
// fire both. Items 50, 51 and 70 fit any of the three `hitplaParts` sockets: the spot decides, so
// 50 on spot 5 fills "hitpla.s2".
const std::vector<UseRule>& table() {
    static const std::vector<UseRule> rules = [] {
        const Row rows[] = {
            // clang-format off
            // row spot items                                        condition          effect
            {1,  1,  {1},                                            none,              walk()},
            {2,  2,  {2},                                            none,              playRoom("hitpla")},
            {3,  2,  {8},                                            none,              playRoom("hitpla")},
            {4,  2,  {9, 11, 15, 16, 17},                            none,              playRoom("hitpla")},
            {5,  3,  {5},                                            none,              playPanel("panel3.objj")},
            {6,  3,  {13},                                           none,              playPanel("panel7.objj")},
            {7,  2,  {19, 22, 28, 32},                               only(32, "tv"),    playRoom("hitpla")},
            {8,  3,  {27, 18},                                       none,              playRoom("hitpla1")},
            {9,  4,  {29},                                           none,              fill("ct1", room)},
            {10, 5,  {30},                                           none,              fill("ct2", room)},
            {11, 6,  {31},                                           none,              fill("ct3", room)},
            {12, 4,  {36},                                           none,              fill("hitpla.ct1", hitplaCt)},
            {13, 5,  {37},                                           none,              fill("hitpla.ct2", hitplaCt)},
            {14, 6,  {35},                                           none,              fill("hitpla.ct3", hitplaCt)},
            {15, 3,  {23},                                           none,              playPanel("panel10.objj")},
            {16, 11, {8, 42, 45, 48, 62, 65, 2, 69},                 none,              playRoom("hitpla")},
            {17, 12, {46},                                           none,              playRoom("hitpla1")},
            {18, 11, {61},                                           none,              playRoom("cup.hitpla")},
            {19, 4,  {50, 51, 70, 80, 86},                           none,              fill("hitpla.s1", hitplaParts)},
            {20, 5,  {50, 51, 70, 81, 87},                           none,              fill("hitpla.s2", hitplaParts)},
            {21, 6,  {50, 51, 70, 82, 88},                           none,              fill("hitpla.s3", hitplaParts)},
            {22, 22, {90, 2, 73, 75, 77, 84, 93, 100, 16, 27},       none,              playRoom("hitpla")},
            {23, 23, {8},                                            none,              playRoom("hitpla1")},
            {24, 24, {94},                                           none,              fill("cup.ss1")},
            {25, 25, {95},                                           none,              fill("cup.ss2")},
            {26, 26, {96},                                           none,              fill("cup.ss3")},
            {27, 27, {97},                                           none,              fill("cup.ss4")},
            {28, 3,  {71},                                           none,              stopPanel("panel36.objj")},
            {29, 33, {76},                                           none,              playRoom("hitpla1.hitpla1")},
            // clang-format on
        };
        std::vector<UseRule> out;
        for (const Row& r : rows) out.push_back(make(r));
        return out;
    }();
    return rules;
}

// An empty holder means the room itself. Socket names are relative to the holder, while `fill`
// takes the full path from the room: "ct1" under "hitpla" must be the clip that row 12 calls
// "hitpla.ct1". Example: with ct2 and ct3 filled, item 29 on spot 4 stops ct1 at frame 2; all
// three then pass, the scene zooms, and "hitpla" goes to frame 2.
const SocketSet kSocketSets[] = {
    // set          holder    sockets                  auto zoom first  done
    {room,        "",       {"ct1", "ct2", "ct3"}, true,  "hitpla"},
    {hitplaCt,    "hitpla", {"ct1", "ct2", "ct3"}, false, "hitpla"},
    {hitplaParts, "hitpla", {"s1", "s2", "s3"},    false, "hitpla"},
};

}  // namespace

std::span<const CloseUp> closeUps() {
    return kCloseUps;
}

// Null means the item has no panel and simply stays selected. Opening a panel drops the selection
// that `hitfunction` needs, so items listed here are kept out of the use rules.
const CloseUp* closeUpOfItem(int item) {
    for (const CloseUp& c : kCloseUps)
        if (c.item == item) return &c;
    return nullptr;
}

// Null for a panel without a row, such as 30; the close handlers then return before sliding
// anything.
const CloseUp* closeUpOfPanel(int panel) {
    for (const CloseUp& c : kCloseUps)
        if (c.panel == panel) return &c;
    return nullptr;
}

std::span<const UseRule> useRules() {
    return table();
}

// Matches item and spot alone. The row's extra condition is left to `fire`, so item 32 on spot 2
// is taken here even while "tv" is on frame 1.
bool takes(const UseRule& r, int item, int spot) {
    return r.spot == spot && std::find(r.items.begin(), r.items.end(), item) != r.items.end();
}

std::span<const SocketSet> socketSets() {
    return kSocketSets;
}

// None has no row and gives null.
const SocketSet* socketSet(Sockets id) {
    for (const SocketSet& s : kSocketSets)
        if (s.id == id) return &s;
    return nullptr;
}

bool isCloseUp(int item) {
    return closeUpOfItem(item) != nullptr;
}

// True if some spot takes the item, whatever the spot or condition: 32 gives true, 3 gives false.
bool isUseItem(int item) {
    for (const UseRule& r : table())
        if (std::find(r.items.begin(), r.items.end(), item) != r.items.end()) return true;
    return false;
}

}  // namespace game::items
