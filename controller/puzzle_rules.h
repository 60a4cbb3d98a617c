#pragma once
// The data of the eight dial-puzzle families: which dials each one arms at which level, how far
// its dials turn before they come back to frame 1, its combination rules in the order they are
// tested, and which dials its success silences. The mechanism that reads them is in puzzles.cpp.
#include <initializer_list>
#include <string>
#include <vector>

#include "controller/api/clip_host.h"  // FamilyId

namespace game::dials {

// Where dials lie, and which clip a success sends to its done frame.
enum class Box { Cup, Cupk, Room };
const char* boxName(Box b);  // "cup", "cupk"; "" for the room picture layer itself

// A value chosen by level: "3 at levels 55, 64; 5 at 58, 60, 66, 70; 10 at every other level".
template <class T>
struct ByLevel {
    struct At {
        std::vector<int> levels;
        T value;
    };
    std::vector<At> at;
    T otherwise;

    T of(int lev) const {
        for (const At& a : at)
            for (int l : a.levels)
                if (l == lev) return a.value;
        return otherwise;
    }
};

enum class Cond {
    None,
    ItemFlag,        // nK is set
    ZoomFlag,        // mkvar of the current scene
    ClipAtLeast,     // each named clip of the room at `frame` or later
    ClipExactly2,    // each named clip of the room exactly at frame 2
    OtherContainer,  // the room's other dial container at frame 2 or later
    PanelContent,    // objj of a close-up panel at frame 2 or later
    ItemFlagAndClip  // nK is set and a named clip of the room at frame 2 or later
};

struct Condition {
    Cond kind = Cond::None;
    int item = 0;                    // the flag of ItemFlag and ItemFlagAndClip
    std::vector<std::string> clips;  // paths below the room picture layer: "cu1", "cu1.toast1"
    int frame = 2;                   // the "or later" of ClipAtLeast
    std::string panel;               // the panel of PanelContent
};

// The extra conditions as the rule tables write them.
Condition none();
Condition flag(int item);
Condition zoom();
Condition atLeast(std::initializer_list<const char*> clips, int frame = 2);
Condition exactly2(std::initializer_list<const char*> clips);
Condition other(Box container);
Condition panelContent(const char* panel);
Condition flagAnd(int item, const char* clip);

// The "also on success" column.
struct Also {
    bool autoZoom = false;               // the scene's autobackfun, before the success operation
    int silenceFrom = 0, silenceTo = 0;  // dials the rule silences itself, after it
};
inline constexpr Also nothing{};
inline constexpr Also autoZoomFirst{true, 0, 0};
constexpr Also silence(int from, int to) { return {false, from, to}; }

// One row of a rule table. `dials`, `cycle` and `disarmed` repeat what the family's own tables
// give for the level, so that a row can be read against the rule tables as a whole; a test keeps
// them in step.
struct Rule {
    std::vector<int> levels;  // one, or the two levels that share the rule
    Box container;            // where the dials are
    int dials;                // s1 .. sN armed
    int cycle;
    std::vector<int> targets;  // frames of s1 .. sN
    Condition condition;
    int item;      // consumed on success; 0: none
    int disarmed;  // s1 .. sK silenced by the success operation
    Also also;
};

// Families of stage 1 zoom first and consume last; the others consume first.
enum class Order { ZoomSuccessConsume, ConsumeSuccessSilence };

struct Family {
    const char* arming;   // names, for trace lines
    const char* step;
    const char* success;
    ByLevel<Box> dialsIn;
    ByLevel<int> dials;     // how many the arming call arms
    ByLevel<int> cycle;
    ByLevel<int> silenced;  // how many the success operation silences
    Box done;               // what the success timer stops at frame 2
    Order order;
    std::vector<Rule> rules;  // in the order they are tested
};

const Family& family(FamilyId id);

}  // namespace game::dials
