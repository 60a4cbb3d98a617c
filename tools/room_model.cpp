/*
 * Loads a content directory into a model of the levels and answers what the game's tables say
 * about the clips in them. loadRooms reads the library, fills the class registry, then builds one
 * tree for the play page and one for each level whose scene has a baseImage. Every tree grows
 * through addPlaced and expand, and classify ties a node to its catalogue row on the way. The
 * query functions then read those row pointers together with the dial and item rule tables. Nodes,
 * rooms and offers refer to each other by index or by raw pointer into the library, so the Content
 * must outlive what is taken from it.
 */
#include "tools/room_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/classes.h"
#include "controller/mainclass.h"
#include "runtime/loader.h"

namespace rooms {

namespace fs = std::filesystem;
namespace dials = game::dials;

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Plain: return "plain clip";
        case Kind::RoomLayer: return "room picture layer";
        case Kind::Spot: return "spot clip";
        case Kind::Container: return "dial container";
        case Kind::Switch: return "switch";
        case Kind::Reveal: return "reveal clip";
        case Kind::Holder: return "item holder";
        case Kind::Blink: return "blinking clip";
        case Kind::PanelContent: return "panel content";
        case Kind::Lock: return "dial lock";
        case Kind::PathPuzzle: return "path puzzle";
        case Kind::TileSwap: return "tile-swap puzzle";
        case Kind::Scene: return "level scene";
        case Kind::OtherClass: return "game class";
        case Kind::UnknownClass: return "unknown class";
    }
    // Reached only by a value that has no case above, so a Kind added without a case is reported
    // as "?".
    return "?";
}

// --- nodes and trees

int Node::startFrame() const {
    // The clamp keeps a goto beyond the clip's end usable: goto=9 on a clip of 5 frames starts on
    // 5. A missing symbol counts as one frame, which gives 1.
    return def && def->startFrame ? std::clamp(*def->startFrame, 1, frames()) : 1;
}

bool Node::startsStopped() const {
    if (!def) return true;
    // A start frame counts as a stop even without the stopped flag, whatever the class is.
    if (def->stopped || def->startFrame) return true;
    switch (kind) {
        // These kinds are judged by length alone: with one frame there is nowhere to play to, with
        // more the clip is taken to be running.
        case Kind::Plain:
        case Kind::OtherClass:
        case Kind::UnknownClass:
        case Kind::Lock:
        case Kind::PathPuzzle:
        case Kind::Scene: return frames() == 1;
        // A reveal clip waits on its first frame unless its row says that it plays by itself.
        case Kind::Reveal: return reveal && reveal->form != clips::RevealForm::SelfPlaying;
        default: return true;
    }
}

bool Node::presentAt(int parentFrame) const {
    if (!def) return true;
    // A node does not know its parent's length, so a very large frame count is passed here, where
    // the lookups in Tree pass the parent's real one.
    return def->span.covers(parentFrame, 1 << 30);
}

std::string Node::label() const {
    if (!def) return path.empty() ? std::string("the room layer") : path;
    if (!name.empty()) return path;
    std::string parentPath = path.substr(0, path.rfind('.') == std::string::npos ? 0 : path.rfind('.'));
    std::string self = "(" + def->symbol + ")";
    return parentPath.empty() ? self : parentPath + "." + self;
}

namespace {

// A span's last frame as the parent sees it.
bool covers(const Node& child, const Node& parent, int frame) {
    // A node without a def is a tree's root, which has no span and so counts as present on every
    // frame.
    return !child.def || child.def->span.covers(frame, parent.frames());
}

}  // namespace

// Children are tried in the order they were placed and the first match wins, so of two children
// with the same name on the same frame the later one is never returned. An index outside the tree
// gives nullptr instead of reading past the nodes.
const Node* Tree::child(int parent, const std::string& name, int frame) const {
    if (parent < 0 || size_t(parent) >= nodes.size()) return nullptr;
    const Node& p = at(parent);
    for (int c : p.children) {
        const Node& n = at(c);
        if (n.name == name && (frame == 0 || covers(n, p, frame))) return &n;
    }
    return nullptr;
}

// Walks the path one name at a time: "cup.s2" looks for cup below `from`, then for s2 below cup.
// The first step that finds nothing ends the walk with nullptr. `from` itself is not
// range-checked, so it must be the id of a node in this tree.
const Node* Tree::find(int from, const std::string& path, bool anyFrame) const {
    if (empty()) return nullptr;
    if (path.empty()) return &at(from);
    const Node* cur = &at(from);
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string step = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        cur = child(cur->id, step, anyFrame ? 0 : 1);
        // The last step has no dot after it; without this break the loop would look for the same
        // name again, one level further down.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return cur;
}

// Climbs the parent links until they reach the root's -1. A node counts as lying under itself.
bool Tree::under(int node, int top) const {
    for (int n = node; n >= 0; n = at(n).parent)
        if (n == top) return true;
    return false;
}

// --- classes

namespace {

// Linear search that returns the first row for the class. `rows` is taken by value, so the
// returned pointer stays good only if it is a view onto a lasting table and not a container with
// its own copies.
template <class Row, class Span>
const Row* byClass(Span rows, const std::string& cls) {
    for (const Row& r : rows)
        if (cls == r.className) return &r;
    return nullptr;
}

// The tests run in order and the first catalogue that knows the class decides the kind. Each
// assignment inside a condition leaves its field null when the lookup fails, so at most one row
// pointer ends up set. Blink clips get a kind but no row. A class that no test knows is split by
// whether the registry has it.
void classify(Node& n, const rt::ClassRegistry& reg) {
    const std::string& c = n.className;
    if (c.empty()) return;
    if ((n.layer = byClass<clips::RoomLayerRow>(clips::roomLayerCatalogue(), c))) n.kind = Kind::RoomLayer;
    else if ((n.spot = clips::spotClipRow(c.c_str()))) n.kind = Kind::Spot;
    else if ((n.container = clips::containerRow(c.c_str()))) n.kind = Kind::Container;
    else if ((n.sw = clips::findSwitch(c.c_str()))) n.kind = Kind::Switch;
    else if ((n.reveal = byClass<clips::RevealRow>(clips::revealCatalogue(), c))) n.kind = Kind::Reveal;
    else if ((n.holder = byClass<clips::HolderRow>(clips::holderCatalogue(), c))) n.kind = Kind::Holder;
    else if (byClass<clips::BlinkRow>(clips::blinkCatalogue(), c)) n.kind = Kind::Blink;
    else if ((n.content = byClass<clips::PanelContentRow>(clips::panelContentCatalogue(), c))) n.kind = Kind::PanelContent;
    else if ((n.lock = clips::doorpuzRow(c.c_str()))) n.kind = Kind::Lock;
    else if (c == "doorpuz6") n.kind = Kind::PathPuzzle;
    else if (c == "swappzz") n.kind = Kind::TileSwap;
    else if (c.rfind("door.level", 0) == 0) n.kind = Kind::Scene;
    else n.kind = reg.has(c) ? Kind::OtherClass : Kind::UnknownClass;
}

// Bounds the recursion, so that a symbol which places itself, directly or through others, cannot
// expand forever. Nodes placed by a symbol at depth 40 are still added, but their own children are
// not.
constexpr int kMaxDepth = 40;

void expand(Tree& t, const rt::Library& lib, const rt::ClassRegistry& reg, int id, int depth);

// Adds the child that `def` places in `placedIn` under node `parent`, and everything under it.
void addPlaced(Tree& t, const rt::Library& lib, const rt::ClassRegistry& reg, int parent, const rt::ChildDef* def,
               const rt::Symbol* placedIn, std::string path, int depth) {
    Node n;
    // The id is the node's index in the vector, so it must be taken before the push_back below.
    // Nodes are never removed, which keeps ids valid.
    n.id = int(t.nodes.size());
    n.parent = parent;
    n.name = def->name;
    n.path = std::move(path);
    n.def = def;
    n.placedIn = placedIn;
    n.symbol = lib.find(def->symbol);
    // A def whose symbol is not in the library still gets a node: it has no class, stays Plain and
    // has no children.
    n.className = n.symbol ? n.symbol->className : "";
    classify(n, reg);
    t.nodes.push_back(n);
    // The parent is reached again by index because the push_back may have moved all the nodes.
    // Linking before expanding keeps children in placement order, and a parent's id is always
    // lower than its children's.
    t.nodes[size_t(parent)].children.push_back(n.id);
    expand(t, lib, reg, n.id, depth + 1);
}

void expand(Tree& t, const rt::Library& lib, const rt::ClassRegistry& reg, int id, int depth) {
    const rt::Symbol* sym = t.at(id).symbol;
    if (!sym || depth > kMaxDepth) return;
    for (const rt::Element& el : sym->elements) {
        const auto* def = std::get_if<rt::ChildDef>(&el);
        if (!def) continue;
        // This reference points into the node vector and may dangle once addPlaced adds a node, so
        // it is fetched anew for each element and the child's path is built as a separate string
        // before the call.
        const std::string& pp = t.at(id).path;
        std::string step = def->name.empty() ? "(" + def->symbol + ")" : def->name;
        addPlaced(t, lib, reg, id, def, sym, pp.empty() ? step : pp + "." + step, depth);
    }
}

// Expands `root` into a full tree. A null root still gives a tree with one Plain node, so empty()
// is false even then.
Tree treeOf(const rt::Library& lib, const rt::ClassRegistry& reg, const rt::Symbol* root) {
    Tree t;
    Node r;
    r.symbol = root;
    r.className = root ? root->className : "";
    classify(r, reg);
    t.nodes.push_back(r);
    expand(t, lib, reg, 0, 0);
    return t;
}

// The play page's close-up panels: the root's children "panel<N>", each with what is in it.
Tree pageOf(const rt::Library& lib, const rt::ClassRegistry& reg) {
    Tree t;
    Node r;  // the page is not modelled beyond its panels
    const rt::Symbol* main = lib.find(lib.settings.root);
    r.symbol = main;
    t.nodes.push_back(r);
    // Without the root symbol the page is a lone node, and every panel lookup on it finds nothing.
    if (!main) return t;
    for (const rt::Element& el : main->elements) {
        const auto* def = std::get_if<rt::ChildDef>(&el);
        // Keeps only the first instance of each panel name, on whatever frame it is present. Names
        // for which panelNumber gives 0 are skipped, "panel0" among them.
        if (!def || panelNumber(def->name) == 0 || t.child(0, def->name)) continue;
        addPlaced(t, lib, reg, 0, def, main, def->name, 0);
    }
    return t;
}

// A file that cannot be opened gives an empty list, and lines that do not match are passed over
// silently.
std::vector<Placement> readPlacements(const std::string& file) {
    std::vector<Placement> out;
    std::ifstream in(file, std::ios::binary);
    // The path ends at the first colon and may hold no blanks; the reason may hold both but must
    // not be empty. "# placement: swappzz at cup.mc: needs space" gives swappzz, cup.mc and "needs
    // space".
    static const std::regex re(R"(^\s*#\s*placement:\s*(\S+)\s+at\s+([^:\s]+)\s*:\s*(.*\S)\s*$)");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted for every line, matching or not, so that the stored number is the line's place
        // in the file, starting at 1.
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (std::regex_match(line, m, re)) out.push_back({m[1], m[2], m[3], n});
    }
    return out;
}

std::string twoDigits(int level) {
    char buf[16];
    // Pads to at least two digits without cutting longer numbers: 7 gives "07", 100 gives "100".
    std::snprintf(buf, sizeof buf, "%02d", level);
    return buf;
}

}  // namespace

std::string roomFileName(int level) {
    return "rooms/level" + twoDigits(level) + ".clip";
}

std::string walkFileName(int level) {
    return "rooms/level" + twoDigits(level) + ".walk";
}

std::string roomSymbolName(int level) {
    return "room." + std::to_string(level);
}

std::string Content::relative(const std::string& file) const {
    std::error_code ec;
    fs::path rel = fs::relative(file, dir, ec);
    // A file outside the content directory, or one whose relative path cannot be worked out, keeps
    // the name it came with.
    if (ec || rel.empty() || *rel.begin() == "..") return file;
    return rel.generic_string();
}

std::string Content::where(const Node& n) const {
    // A placed instance is reported at its place line, which lies in the file of the symbol that
    // places it. Only a root falls back to the line of its own symbol.
    if (n.def && n.placedIn) return relative(n.placedIn->file) + ":" + std::to_string(n.def->line);
    if (n.symbol) return relative(n.symbol->file) + ":" + std::to_string(n.symbol->line);
    return "";
}

std::unique_ptr<Content> loadRooms(const std::string& dir) {
    auto c = std::make_unique<Content>();
    c->dir = dir;
    c->lib = rt::loadContent(dir);
    // Must come before any tree is built, since classify asks the registry to tell a game class
    // from an unknown one.
    game::registerGameClasses(c->registry);
    c->page = pageOf(*c->lib, c->registry);
    // Groups the symbols by class once, so that each level below finds its scenes with a single
    // lookup.
    std::map<std::string, std::vector<const rt::Symbol*>> byClass;
    for (const auto& [name, sym] : c->lib->symbols)
        if (!sym->className.empty()) byClass[sym->className].push_back(sym.get());
    for (int level = 1; level <= door::kLevelCount; ++level) {
        Room r;
        r.level = level;
        // Levels come in stages of 25, both numbers starting at 1: level 25 is stage 1, place 25,
        // and level 26 is stage 2, place 1.
        r.stage = (level - 1) / 25 + 1;
        r.inStage = (level - 1) % 25 + 1;
        r.row = door::levelRow(level);
        r.roomFile = roomFileName(level);
        // With an error code the file checks do not throw; a failed check reads as a missing file.
        std::error_code ec;
        r.drawn = fs::is_regular_file(fs::path(dir) / r.roomFile, ec);
        if (fs::is_regular_file(fs::path(dir) / walkFileName(level), ec)) r.walkFile = walkFileName(level);
        if (r.drawn) r.placements = readPlacements((fs::path(dir) / r.roomFile).string());
        auto it = byClass.find("door.level" + std::to_string(level));
        if (it != byClass.end()) r.scenes = it->second;
        r.scene = r.scenes.empty() ? nullptr : r.scenes.front();
        if (r.scene)
            for (const rt::Element& el : r.scene->elements)
                if (const auto* def = std::get_if<rt::ChildDef>(&el); def && def->name == "baseImage") {
                    r.baseImage = def;
                    break;
                }
        if (r.baseImage) r.tree = treeOf(*c->lib, c->registry, c->lib->find(r.baseImage->symbol));
        // A level gets its entry even when it has no drawing or no scene, because Content::room
        // finds it by position, level - 1.
        c->rooms.push_back(std::move(r));
    }
    return c;
}

// --- the rules as the tools read them

std::optional<dials::FamilyId> familyOf(clips::ArmingCall call) {
    return call;  // a row names its family itself
}

std::optional<dials::FamilyId> armedFamily(const Node& n) {
    if (n.container) return familyOf(n.container->arm);
    if (n.layer) return familyOf(n.layer->arm);
    return std::nullopt;
}

// The first rule that lists the level wins, so a later rule of the same family for that level has
// no effect here.
const dials::Rule* ruleAt(dials::FamilyId f, int level) {
    for (const dials::Rule& r : dials::family(f).rules)
        if (std::find(r.levels.begin(), r.levels.end(), level) != r.levels.end()) return &r;
    return nullptr;
}

std::string dialPath(dials::Box box, int i) {
    std::string d = "s" + std::to_string(i);
    return box == dials::Box::Room ? d : std::string(dials::boxName(box)) + "." + d;
}

// Works in two passes: the switch collects pairs of item and frame from the node's row, then each
// pair is matched to the child that shows the item. An item without such a child is still
// returned, with thing -1, so a caller can tell a missing drawing from a missing offer.
std::vector<Offer> offersOf(const Tree& t, const Node& n) {
    std::vector<std::pair<int, int>> at;  // item, frame
    auto add = [&](int item, int frame) {
        // Item 0 in a row means no item and is dropped here, so the cases below need not test for
        // it.
        if (item > 0) at.push_back({item, frame});
    };
    switch (n.kind) {
        case Kind::RoomLayer:
            for (int i : n.layer->items) add(i, 1);
            break;
        case Kind::Spot:
            add(n.spot->frame1Item, 1);
            // The reward counts only when the done frame comes after frame 1.
            if (n.spot->doneFrame > 1) add(n.spot->reward.item, n.spot->doneFrame);
            break;
        case Kind::Container:
            if (n.container->reward && n.container->rewardFrame) add(n.container->reward, n.container->rewardFrame);
            break;
        case Kind::Switch:
            for (const clips::SwitchFrame& f : n.sw->frames)
                if (f.frame > 1) add(f.offers, f.frame);
            break;
        case Kind::Reveal: add(n.reveal->reward, n.reveal->doneFrame); break;
        case Kind::Holder:
            for (int i : n.holder->items) add(i, 1);
            if (n.holder->doneFrame > 1) add(n.holder->doneOffer, n.holder->doneFrame);
            break;
        case Kind::PanelContent:
            // The item and frame are fixed here, as they are for the tile-swap puzzle below, and
            // not read from the row.
            if (n.content->kind == clips::ContentKind::Lock) add(1, 2);
            break;
        case Kind::TileSwap: add(1, 2); break;
        default: break;
    }
    std::vector<Offer> out;
    for (auto [item, frame] : at) {
        // The child must be present on the very frame that wires the item: item 7 on frame 3 needs
        // a "thing7" whose span covers frame 3.
        const Node* thing = t.child(n.id, "thing" + std::to_string(item), frame);
        out.push_back({item, n.id, frame, thing ? thing->id : -1});
    }
    return out;
}

int spotOf(const Node& n) {
    if (n.spot) return n.spot->spot;
    if (n.content && n.content->kind == clips::ContentKind::Spot) return 3;
    return 0;
}

int panelItem(int panel) {
    const game::items::CloseUp* cu = game::items::closeUpOfPanel(panel);
    return cu ? cu->item : 0;
}

// Everything after "panel" must be digits, so "panel" and "panel17b" give 0. The cast matters
// because isdigit is undefined for negative char values.
int panelNumber(const std::string& name) {
    if (name.size() <= 5 || name.compare(0, 5, "panel") != 0) return 0;
    for (size_t i = 5; i < name.size(); ++i)
        if (!std::isdigit((unsigned char)name[i])) return 0;
    return std::atoi(name.c_str() + 5);
}

namespace {

// Adds each step of a dotted path as a name of its own, since each is looked up separately:
// "cup.s2" adds cup and s2. A null path, as an unused table field may hold, adds nothing.
void addPath(std::set<std::string>& names, const char* path) {
    if (!path) return;
    std::string p = path;
    size_t start = 0;
    while (true) {
        size_t dot = p.find('.', start);
        names.insert(p.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

// Collected on the first call and then kept, so the tables must not change afterwards.
const std::set<std::string>& namedByTables() {
    static const std::set<std::string> names = [] {
        // Fixed names that are put in directly, ahead of those gathered from the tables.
        std::set<std::string> s = {"baseImage", "boy_mc", "esdoor", "cup", "cupk", "back_btn", "stop_mc", "zs",
                                   "objj", "tt", "tiger", "ball", "mc"};
        for (int f = 0; f < dials::kFamilies; ++f)
            for (const dials::Rule& r : dials::family(dials::FamilyId(f)).rules)
                for (const std::string& c : r.condition.clips) addPath(s, c.c_str());
        for (const game::items::UseRule& r : game::items::useRules()) {
            addPath(s, r.clip);
            addPath(s, r.only.clip);
        }
        for (const game::items::SocketSet& set : game::items::socketSets()) {
            addPath(s, set.holder);
            addPath(s, set.done);
            for (const char* k : set.sockets) addPath(s, k);
        }
        for (const clips::SpotClipRow& r : clips::spotClipCatalogue()) {
            addPath(s, r.placedAs);
            addPath(s, r.target);
        }
        for (const clips::SwitchRow& r : clips::switchCatalogue()) {
            addPath(s, r.gate.roomClip);
            for (const clips::SwitchFrame& f : r.frames) addPath(s, f.target);
            for (const char* c : r.children) addPath(s, c);
        }
        for (const clips::ContainerRow& r : clips::containerCatalogue()) {
            addPath(s, r.placedAs);
            // The row keeps its children as one string with blanks between the names, hence the
            // split into words.
            std::istringstream in(r.children ? r.children : "");
            for (std::string w; in >> w;) s.insert(w);
        }
        for (const clips::DoorpuzRow& r : clips::doorpuzCatalogue()) {
            addPath(s, r.conditionClip);
            // The target name is a clip only for this kind of target; for other kinds it must not
            // enter the set.
            if (r.target == clips::LockTarget::RoomClip) addPath(s, r.targetName);
        }
        // An empty path leaves an empty name in the set, which would stand for every unnamed
        // instance.
        s.erase("");
        return s;
    }();
    return names;
}

// At least one digit must follow the prefix, and nothing but digits: "s3" passes for "s", while
// "s" and "ss3" do not. That is why addressedName lists "ss" beside "s".
bool numbered(const std::string& name, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (name.size() <= n || name.compare(0, n, prefix) != 0) return false;
    return std::all_of(name.begin() + long(n), name.end(), [](char c) { return std::isdigit((unsigned char)c); });
}

}  // namespace

bool addressedName(const std::string& name) {
    if (name.empty()) return false;
    for (const char* p : {"thing", "hitobj", "hit", "s", "ss", "ct", "r", "rt", "panel"})
        if (numbered(name, p)) return true;
    return namedByTables().count(name) > 0;
}

namespace {

namespace items = game::items;

// --- level ties: where the rules put a class, so that no placement line needs to say why

// The items a class offers, by its catalogue row, wherever it is drawn.
std::vector<int> rowOffers(const std::string& cls) {
    // Unlike offersOf, this looks at the row alone and ignores frames, so it also takes what a
    // switch offers on its frame 1.
    std::vector<int> out;
    auto add = [&](int i) {
        if (i > 0) out.push_back(i);
    };
    for (const clips::RoomLayerRow& r : clips::roomLayerCatalogue())
        if (cls == r.className) for (int i : r.items) add(i);
    if (const clips::SpotClipRow* r = clips::spotClipRow(cls.c_str())) add(r->frame1Item), add(r->reward.item);
    if (const clips::ContainerRow* r = clips::containerRow(cls.c_str())) add(r->reward);
    if (const clips::SwitchRow* r = clips::findSwitch(cls.c_str()))
        for (const clips::SwitchFrame& f : r->frames) add(f.offers);
    for (const clips::RevealRow& r : clips::revealCatalogue())
        if (cls == r.className) add(r.reward);
    for (const clips::HolderRow& r : clips::holderCatalogue())
        if (cls == r.className) {
            for (int i : r.items) add(i);
            add(r.doneOffer);
        }
    return out;
}

// Covers the same six catalogues as rowOffers; a catalogue added to one must be added to the
// other, or its offers go unseen. Duplicates are kept, and the search for a lone offerer in
// tiedLevels counts entries, so it relies on a class having one row across these tables.
std::vector<std::string> allClasses() {
    std::vector<std::string> out;
    for (const clips::RoomLayerRow& r : clips::roomLayerCatalogue()) out.push_back(r.className);
    for (const clips::SpotClipRow& r : clips::spotClipCatalogue()) out.push_back(r.className);
    for (const clips::ContainerRow& r : clips::containerCatalogue()) out.push_back(r.className);
    for (const clips::SwitchRow& r : clips::switchCatalogue()) out.push_back(r.className);
    for (const clips::RevealRow& r : clips::revealCatalogue()) out.push_back(r.className);
    for (const clips::HolderRow& r : clips::holderCatalogue()) out.push_back(r.className);
    return out;
}

// The items a level's combination rules need: the items they test or consume, those that open
// and solve the panel contents they read, and those that fill the clips they read.
std::set<int> rulesNeed(int level) {
    std::set<int> need;
    for (int f = 0; f < dials::kFamilies; ++f) {
        const dials::Rule* r = ruleAt(dials::FamilyId(f), level);
        if (!r) continue;
        if (r->condition.item) need.insert(r->condition.item);
        if (r->item) need.insert(r->item);
        // A copy, because the panel's content may be added to it below.
        std::vector<std::string> read = r->condition.clips;
        if (r->condition.kind == dials::Cond::PanelContent) {
            // This may add 0 when no close-up item opens the panel. That does no harm in
            // tiedLevels, since rowOffers never lists 0 and so no class matches it.
            need.insert(panelItem(panelNumber(r->condition.panel)));
            read.push_back(r->condition.panel + ".objj");
        }
        // The items that solve a panel content or fill a socket the rule reads (not those that
        // merely play a clip it reads: many items do).
        for (const items::UseRule& u : items::useRules())
            if (u.clip && (u.socket || u.scope == items::Scope::Page) && std::find(read.begin(), read.end(), u.clip) != read.end())
                need.insert(u.items.begin(), u.items.end());
    }
    return need;
}

// A container offers its reward only where its family has a rule with its number of dials.
bool opensAt(const clips::ContainerRow& c, int level) {
    auto f = familyOf(c.arm);
    const dials::Rule* r = f ? ruleAt(*f, level) : nullptr;
    // The counts must be equal: a container with 3 dials does not open at a level whose rule has 4
    // targets, nor at one where its family has no rule.
    return r && int(r->targets.size()) == c.dials;
}

}  // namespace

std::set<int> tiedLevels(const std::string& cls) {
    // The whole table is worked out on the first call, because the lone-offerer test has to
    // compare all classes at each level; later calls only look up their class.
    static std::map<std::string, std::set<int>> ties = [] {
        std::map<std::string, std::set<int>> t;
        for (const clips::SpotClipRow& r : clips::spotClipCatalogue())
            if (r.level) t[r.className].insert(r.level);
        for (const clips::SwitchRow& r : clips::switchCatalogue())
            if (r.level) t[r.className].insert(r.level);
        for (const clips::ContainerRow& r : clips::containerCatalogue())
            for (int l : r.levels)
                if (l) t[r.className].insert(l);
        std::vector<std::string> classes = allClasses();
        for (int level = 1; level <= door::kLevelCount; ++level) {
            // The only offer of an item the level's rules need.
            for (int item : rulesNeed(level)) {
                std::vector<std::string> by;
                for (const std::string& c : classes) {
                    std::vector<int> o = rowOffers(c);
                    if (std::find(o.begin(), o.end(), item) == o.end()) continue;
                    const clips::ContainerRow* box = clips::containerRow(c.c_str());
                    // Only a container has to pass the dial test; other classes count wherever
                    // their row lists the item.
                    if (!box || opensAt(*box, level)) by.push_back(c);
                }
                // Two possible offerers tie neither. If a level needs item 7 and both a spot and a
                // container offer it, the spot is tied only when the container's dials do not fit
                // there.
                if (by.size() == 1) t[by[0]].insert(level);
            }
            // The only dial container of its family whose dials fit the level's rule; a layer
            // whose family's dials lie on the layer at this level (how many is its drawing's
            // business, which the dials check holds to the rule).
            for (int f = 0; f < dials::kFamilies; ++f) {
                const dials::Rule* r = ruleAt(dials::FamilyId(f), level);
                if (!r) continue;
                std::vector<std::string> fit;
                for (const clips::ContainerRow& c : clips::containerCatalogue())
                    if (familyOf(c.arm) == dials::FamilyId(f) && opensAt(c, level)) fit.push_back(c.className);
                if (fit.size() == 1) t[fit[0]].insert(level);
                // Layers are not counted against each other: each layer that arms this family is
                // tied to the level when the rule's dials lie on the layer itself.
                for (const clips::RoomLayerRow& l : clips::roomLayerCatalogue())
                    if (familyOf(l.arm) == dials::FamilyId(f) && r->container == dials::Box::Room) t[l.className].insert(level);
            }
        }
        return t;
    }();
    auto it = ties.find(cls);
    // A class without ties gives an empty set. The result is a copy, so callers may change it
    // freely.
    return it == ties.end() ? std::set<int>{} : it->second;
}


// Gives one line, such as "room 7: cup.s2: one-cup: message (rooms/level07.clip:12)". An empty
// clip is written as "-", so the parts keep their places, and the brackets are left out when the
// position is unknown.
std::string formatFinding(const Finding& f) {
    std::string s = "room " + std::to_string(f.level) + ": ";
    s += f.clip.empty() ? std::string("-") : f.clip;
    s += ": " + f.rule + ": " + f.message;
    if (!f.where.empty()) s += " (" + f.where + ")";
    return s;
}

}  // namespace rooms
