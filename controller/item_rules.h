#pragma once
// The data of the inventory's items: which items open a close-up panel and where that panel
// slides, the item-use rules (an item on a spot, and what that does), and the three socket sets.
// The mechanism that reads them is in inventory.cpp.
#include <array>
#include <span>
#include <vector>

namespace game::items {

inline constexpr int kSlots = 30;
inline constexpr int kItems = 100;

// --- close-up items and their panels

enum class Close {
    Plain,   // shows the item again
    KeyFr1,  // consumes the item once the level key was picked up; guarded by fr1
    KeyFr2,  // the same, guarded by fr2 (panel 23, close23func)
};

struct CloseUp {
    int item;
    int panel;  // "panel<N>" on the play page
    double openX, openY;
    double parkX, parkY;
    Close close;
};

std::span<const CloseUp> closeUps();
const CloseUp* closeUpOfItem(int item);
const CloseUp* closeUpOfPanel(int panel);
// How long a panel takes to slide in or out.
inline constexpr double kSlideSeconds = 0.5;

// --- item-use rules

// Where a rule's clip is looked up.
enum class Scope {
    Room,  // the current scene's room picture layer
    Page,  // the play page (the close-up panels' contents)
};

enum class Act {
    EndingWalk,  // boywalk; the rule names no clip
    PlayFrom2,   // the clip goes to frame 2 and plays on
    StopAt2,     // the clip goes to frame 2 and stays
};

enum class Sockets {
    None,
    Room,         // ct1 .. ct3 of the room
    HitplaCt,     // ct1 .. ct3 of the room's hitpla
    HitplaParts,  // s1 .. s3 of the room's hitpla
};

// An extra condition that holds for one item of a row only: that item counts while the room's
// clip shows `frame` or later.
struct Only {
    int item = 0;  // 0: no condition
    const char* clip = nullptr;
    int frame = 2;
};

struct UseRule {
    int row;
    int spot;
    std::vector<int> items;
    Only only;
    Act act;
    Scope scope;
    const char* clip;  // dotted path below the room or the page; nullptr for EndingWalk
    bool socket;       // the clip is a socket: a filled one (frame 2 or later) takes nothing
    Sockets set;       // tested after the filling
};

std::span<const UseRule> useRules();
bool takes(const UseRule& r, int item, int spot);

struct SocketSet {
    Sockets id;
    const char* holder;  // below the room; "" for the room itself
    std::array<const char*, 3> sockets;
    bool autoZoomFirst;  // the scene's auto zoom before the done clip stops
    const char* done;    // below the room: stops at frame 2 once all are filled
};

std::span<const SocketSet> socketSets();
const SocketSet* socketSet(Sockets id);

// The item kinds, as the rules and the panels make them.
bool isCloseUp(int item);
bool isUseItem(int item);

}  // namespace game::items
