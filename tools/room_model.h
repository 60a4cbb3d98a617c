#pragma once
// The rooms as the content tools see them: each level's scene and room picture layer, read with
// the content loader and expanded into a static tree of placed instances, each tagged with the
// catalogue row of its class. The validator and the solver read the rooms through this and read
// the rules from the game's own tables; nothing here runs the game.
//
// Conventions (assets/README.md, "Rooms: files, clues, walkthroughs"):
//   rooms/levelNN.clip   a drawn room: symbol room.N and everything drawn into it
//   rooms/levelNN.walk   its walkthrough, in the headless script language
//   levels/levelN.clip   the level scene, placing the room as baseImage
//   set clue.N.CLIP "…"  one clue record per combination the room holds
//   # placement: CLASS at PATH: REASON   a placement the room's designer chose
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clips/containers.h"
#include "clips/doorpuz.h"
#include "clips/holders.h"
#include "clips/panel_contents.h"
#include "clips/reveal.h"
#include "clips/room_layers.h"
#include "clips/spot_clips.h"
#include "clips/switches.h"
#include "controller/item_rules.h"
#include "controller/puzzle_rules.h"
#include "door/level_table.h"
#include "runtime/content.h"
#include "runtime/registry.h"

namespace rooms {

// What a placed instance is, by the class its symbol names.
enum class Kind {
    Plain,         // no class: a drawing, a dial, a condition clip, a pickable thing, a spot
    RoomLayer,     // clips/room_layers.h
    Spot,          // clips/spot_clips.h (the exit door is one)
    Container,     // clips/containers.h
    Switch,        // clips/switches.h
    Reveal,        // clips/reveal.h
    Holder,        // clips/holders.h
    Blink,         // clips/holders.h
    PanelContent,  // clips/panel_contents.h
    Lock,          // doorpuz1, 2, 4, 5
    PathPuzzle,    // doorpuz6
    TileSwap,      // swappzz
    Scene,         // a door.levelN placed inside a room: always a fault
    OtherClass,    // a game class the tools have no model of
    UnknownClass,  // a class the game does not register
};
const char* kindName(Kind k);

struct Node {
    int id = 0;
    int parent = -1;
    std::string name;  // instance name, "" for an unnamed one
    std::string path;  // dotted instance path from the tree's root ("" for the root itself)
    const rt::Symbol* symbol = nullptr;
    const rt::ChildDef* def = nullptr;     // nullptr for a tree's root
    const rt::Symbol* placedIn = nullptr;  // the symbol whose place line `def` is
    std::vector<int> children;
    Kind kind = Kind::Plain;
    std::string className;
    const clips::RoomLayerRow* layer = nullptr;
    const clips::SpotClipRow* spot = nullptr;
    const clips::ContainerRow* container = nullptr;
    const clips::SwitchRow* sw = nullptr;
    const clips::RevealRow* reveal = nullptr;
    const clips::HolderRow* holder = nullptr;
    const clips::PanelContentRow* content = nullptr;
    const clips::DoorpuzRow* lock = nullptr;

    int frames() const { return symbol ? symbol->frames : 1; }
    int startFrame() const;  // the frame it is created on (goto=F, else 1)
    bool startsVisible() const { return !def || def->visible; }
    // Created stopped: `stopped`, `goto=F`, or a class whose frame 1 stops it.
    bool startsStopped() const;
    // Present while the parent shows `frame` (the root always).
    bool presentAt(int parentFrame) const;
    // The dotted path, or "(SYMBOL)" for an unnamed instance: for messages.
    std::string label() const;
};

// A placed instance tree, root first.
struct Tree {
    std::vector<Node> nodes;
    bool empty() const { return nodes.empty(); }
    const Node& root() const { return nodes.front(); }
    const Node& at(int id) const { return nodes[size_t(id)]; }
    // The first child of that instance name present while `parent` shows `frame`; frame 0: at
    // any frame of the parent.
    const Node* child(int parent, const std::string& name, int frame = 0) const;
    // A dotted path below `from`, each step among the children present at frame 1 of its parent
    // (where the rules find them: nothing in a room leaves frame 1 before it is addressed), or
    // at any frame when `anyFrame`.
    const Node* find(int from, const std::string& path, bool anyFrame = false) const;
    const Node* find(const std::string& path, bool anyFrame = false) const { return empty() ? nullptr : find(0, path, anyFrame); }
    // Whether `node` lies in the subtree of `top`.
    bool under(int node, int top) const;
};

// A `# placement: CLASS at PATH: REASON` line of a room file.
struct Placement {
    std::string className, path, reason;
    int line = 0;
};

struct Room {
    int level = 0, stage = 0, inStage = 0;
    const door::LevelRow* row = nullptr;
    bool drawn = false;         // rooms/levelNN.clip exists
    std::string roomFile;       // "rooms/levelNN.clip" (relative to the content directory)
    std::string walkFile;       // "rooms/levelNN.walk" when it exists, else ""
    std::vector<const rt::Symbol*> scenes;  // every symbol bound to door.levelN
    const rt::Symbol* scene = nullptr;       // the first of them
    const rt::ChildDef* baseImage = nullptr;
    Tree tree;  // the room picture layer and everything in it; empty without a baseImage
    std::vector<Placement> placements;
};

struct Content {
    std::string dir;
    std::shared_ptr<const rt::Library> lib;
    rt::ClassRegistry registry;  // the game's classes
    Tree page;                   // the play page's close-up panels "panelN", under a bare root
    std::vector<Room> rooms;     // levels 1 .. 100
    const Room& room(int level) const { return rooms[size_t(level - 1)]; }
    // A content file's path as the loader named it, relative to the content directory.
    std::string relative(const std::string& file) const;
    // "FILE:LINE" of a placed instance, for messages.
    std::string where(const Node& n) const;
};

// Reads the content directory (throws rt::ContentError on content the loader rejects).
std::unique_ptr<Content> loadRooms(const std::string& dir);

std::string roomFileName(int level);  // "rooms/level07.clip"
std::string walkFileName(int level);  // "rooms/level07.walk"
std::string roomSymbolName(int level);  // "room.7"

// --- what the catalogues and the rule tables say about a placed instance

// The family whose arming call this is.
std::optional<game::dials::FamilyId> familyOf(clips::ArmingCall call);
// The family that an instance arms: a dial container, or a room layer with an arming call.
std::optional<game::dials::FamilyId> armedFamily(const Node& n);
// The rule of a family at a level, or nullptr.
const game::dials::Rule* ruleAt(game::dials::FamilyId f, int level);
std::string dialPath(game::dials::Box box, int i);  // "cup.s2", "s3" on the layer itself

// An item that an instance makes pickable, and on which of its frames.
struct Offer {
    int item = 0;
    int node = -1;   // the offering instance
    int frame = 1;   // its frame whose script wires the item
    int thing = -1;  // its child "thing<item>" present on that frame, or -1
};
std::vector<Offer> offersOf(const Tree& t, const Node& n);
// The spot number an instance wires on its frame 1 ("hitobj<N>"), or 0.
int spotOf(const Node& n);

// The close-up item that opens panel `panel`, or 0.
int panelItem(int panel);
// "panel17" -> 17; 0 for other names.
int panelNumber(const std::string& name);

// The levels to which the rules tie a class: the levels its catalogue row names, the levels whose
// combination rules need an item that only it offers (a dial container offers only where its
// dials fit the rule), those where it is the only dial container of its family whose dials fit
// the rule, and for a layer that arms dials on itself, the levels whose rule reads such dials.
// A tied class needs no placement line; it may still be drawn elsewhere.
std::set<int> tiedLevels(const std::string& className);

// Instance names the rules, the catalogues and the protocol address; a second instance of one of
// these names in the same clip is never found.
bool addressedName(const std::string& name);

// --- results of the tools

struct Finding {
    int level = 0;
    std::string clip;  // instance path in the room ("" for the room as a whole)
    std::string rule;  // the validator rule, e.g. "one-cup"
    std::string message;
    std::string where;  // "FILE:LINE" when known
};
std::string formatFinding(const Finding& f);
// Every finding over every room; drawn rooms get all checks, plain rooms the basic ones.
std::vector<Finding> validateRooms(const Content& c);

struct SolveOptions {
    size_t maxStates = 200000;
    size_t maxReports = 5;  // dead ends and wasted items shown per room
};

struct SolveReport {
    int level = 0;
    bool plain = false;
    bool solvable = false;
    bool truncated = false;  // the search hit maxStates
    size_t states = 0;
    std::vector<std::string> road;      // a shortest road to the exit walk, step by step
    std::vector<std::string> deadEnds;  // "after: step; step; …" from which the room cannot be finished
    std::vector<std::string> wasted;    // items that can be wasted, and how
    std::vector<std::string> notes;     // what kept an unsolvable room shut
};
SolveReport solveRoom(const Content& c, int level, const SolveOptions& o = {});

}  // namespace rooms
