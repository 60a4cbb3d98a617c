// validate-rooms: checks every room against the rules, statically, from the content and the
// game's tables. Drawn rooms get every check; plain rooms the basic ones (their scene, the exit,
// the key, names and classes). Each finding names the room, the clip and the rule.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/script.h"
#include "app/walkthrough.h"
#include "clips/doorpuz6.h"
#include "clips/swappzz.h"
#include "controller/mainclass.h"
#include "runtime/loader.h"
#include "tools/room_model.h"
#include "tools/room_paint.h"
#include "tools/validate_view.h"

namespace rooms {

namespace {

namespace dials = game::dials;
namespace items = game::items;
namespace fs = std::filesystem;

// Where a combination's clue is recorded: "clue.N.CLIP".
std::string clueKey(int level, const std::string& clip) {
    // clues() builds the same prefix to read records back, so the two spellings must stay in step:
    // level 4 and clip cup give "clue.4.cup" here, and clues() cuts "clue.4." off again to get
    // cup.
    return "clue." + std::to_string(level) + "." + clip;
}

// Runs the rules over one room at a time. r_ points to the room being checked, and both add() and
// addAt() take the level of a finding from it, so it must be set before a check runs. The checks
// don't change the content; they look clips up in the room's tree, compare them with the game's
// tables and append to the shared list of findings.
class Checker {
public:
    // Both arguments are kept as references, so the content and the vector must outlive the
    // checker.
    Checker(const Content& c, std::vector<Finding>& out) : c_(c), out_(out) {}

    // The order matters in two places: scene() runs before the empty-tree return, so a room with
    // no scene or no picture still gets its finding, and the later checks may then count on a tree
    // with a root.
    void room(const Room& r) {
        r_ = &r;
        // The record of needs already reported is per room; left uncleared, it would carry pairs
        // over from the rooms checked before.
        asked_.clear();
        scene();
        if (r.tree.empty()) return;
        classes();
        exitDoor();
        uniqueNames();
        levelKey();
        // Plain rooms end here. The checks below compare the room with its own file, its placement
        // lines and its walkthrough, or with rules that are asked of drawn rooms alone.
        if (!r.drawn) return;
        roomFile();
        oneCup();
        placedAs();
        armedDials();
        puzzleParts();
        offers();
        covered();
        autoZoom();
        zoomFlag();
        panels();
        clues();
        needs();
        conditions();
        stopped();
        placements();
        walkthrough();
    }

    // Across the rooms of a stage: the panels whose contents keep their solved state.
    void panelsOnce() {
        // Works from the panels to the rooms: for a panel that keeps its state, the drawn rooms
        // offering its item are grouped by stage, and a stage with more than one such room is
        // reported.
        for (const items::CloseUp& cu : items::closeUps()) {
            if (cu.close == items::Close::Plain) continue;
            std::map<int, std::vector<int>> byStage;
            // offered() counts an item only where it can be picked up, so a room that merely names
            // the item doesn't claim the panel.
            for (const Room& r : c_.rooms)
                if (r.drawn && !r.tree.empty() && offered(r).count(cu.item)) byStage[r.stage].push_back(r.level);
            // The first level of a stage keeps the panel and the later ones get the findings: if
            // rooms 5, 7 and 9 of one stage offer the item, 7 and 9 are reported and both messages
            // name 5.
            for (auto& [stage, levels] : byStage)
                for (size_t i = 1; i < levels.size(); ++i) {
                    // The finding belongs to the later room, and add() reads level and file from
                    // r_, so r_ is moved here by hand.
                    r_ = &c_.room(levels[i]);
                    add(nullptr, "panel-once",
                        "panel" + std::to_string(cu.panel) + " keeps its solved content for the whole stage, and room " +
                            std::to_string(levels[0]) + " of stage " + std::to_string(stage) +
                            " uses it already (both offer item " + std::to_string(cu.item) + ")");
                }
        }
    }

private:
    // Valid only once r_ points to a room; the checks reach the room's clips through it.
    const Tree& tree() const { return r_->tree; }

    // A null node means the finding concerns the room as a whole or something that is absent; the
    // clip label is then left empty.
    void add(const Node* n, const std::string& rule, const std::string& msg) {
        // Without a node the place is the room's own file for a drawn room, or when there is no
        // scene to point at; otherwise it is the file of the scene.
        std::string where = n ? c_.where(*n) : r_->drawn || !r_->scene ? r_->roomFile : c_.relative(r_->scene->file);
        out_.push_back({r_->level, n ? n->label() : "", rule, msg, where});
    }
    // For findings that have no node in the room's tree, such as scene parts, placement lines and
    // walkthrough lines: the caller supplies both the clip name and the place.
    void addAt(const std::string& clip, const std::string& rule, const std::string& msg, const std::string& where) {
        out_.push_back({r_->level, clip, rule, msg, where});
    }

    std::string levelName() const { return "level " + std::to_string(r_->level); }

    // --- basic checks

    void scene() {
        // Works on the level scene's symbol, not on the room's tree. It stops at the first thing
        // the later steps depend on: without a symbol there is no list of elements to search, and
        // without a baseImage there is no room picture.
        const Room& r = *r_;
        std::string cls = "door.level" + std::to_string(r.level);
        if (r.scenes.empty()) return addAt("", "scene", "no symbol is bound to class " + cls, "");
        std::string at = c_.relative(r.scene->file) + ":" + std::to_string(r.scene->line);
        // The first bound symbol is taken as the scene, and each further one is reported at its
        // own line with the first named for comparison.
        for (size_t i = 1; i < r.scenes.size(); ++i)
            addAt("", "scene", "a second symbol " + r.scenes[i]->name + " is bound to " + cls + " (first: " + r.scene->name + ")",
                  c_.relative(r.scenes[i]->file) + ":" + std::to_string(r.scenes[i]->line));
        if (!r.baseImage) return addAt("baseImage", "scene", "the level scene places no baseImage", at);
        // The elements of a symbol are of several types and only child placements carry a name, so
        // the others are passed over. Frames are not looked at: a part placed on a later frame
        // counts as placed.
        auto placed = [&](const std::string& name) {
            for (const rt::Element& el : r.scene->elements)
                if (const auto* d = std::get_if<rt::ChildDef>(&el); d && d->name == name) return true;
            return false;
        };
        // The row is tested in the loop condition, so a level without a table row is asked for no
        // zoom spots. A row with 3 spots asks for hit1, hit2 and hit3.
        for (int k = 1; r.row && k <= r.row->spots; ++k)
            if (!placed("hit" + std::to_string(k)))
                addAt("hit" + std::to_string(k), "scene",
                      "the level table gives " + levelName() + " " + std::to_string(r.row->spots) + " zoom spots; hit" +
                          std::to_string(k) + " is not placed",
                      at);
        for (const char* part : {"back_btn", "stop_mc"})
            if (!placed(part)) addAt(part, "scene", "the level scene places no " + std::string(part), at);
    }

    void classes() {
        // One chain of cases, so a clip gets at most one class finding. The order matters: the
        // test for a room layer placed inside the room needs n.def, while the test after it
        // handles the node without a def, which is the room picture layer itself.
        for (const Node& n : tree().nodes) {
            if (n.kind == Kind::UnknownClass)
                add(&n, "class", "class " + n.className + " of symbol " + n.symbol->name + " is not a game class");
            else if (n.kind == Kind::Scene)
                add(&n, "class", "a level scene (" + n.className + ") placed inside a room");
            else if (n.kind == Kind::RoomLayer && n.def)
                add(&n, "class", "a room picture layer class (" + n.className + ") placed inside the room");
            else if (!n.def && n.kind != Kind::RoomLayer && n.kind != Kind::Plain)
                add(&n, "class", "the room picture layer is bound to " + n.className + ", a " + kindName(n.kind) +
                                     "; it must be a room layer class or none");
            else if (n.kind == Kind::PanelContent)
                add(&n, "class", "a panel content (" + n.className + ") belongs in a close-up panel of the play page");
            else if (n.kind == Kind::OtherClass)
                add(&n, "class", n.className + " is a class of the game's pages, not of a room");
        }
    }

    void exitDoor() {
        // Looked up directly under the room's root (id 0) on frame 1, so a door nested in another
        // clip doesn't count. The tests then go from presence to class to hitobj1, and only the
        // first that fails is reported.
        const Node* door = tree().child(0, "esdoor", 1);
        if (!door) add(nullptr, "exit", "the room has no esdoor on its frame 1: the level cannot end");
        else if (door->className != clips::kExitDoorClass)
            add(door, "exit", "esdoor must be the exit door (class " + std::string(clips::kExitDoorClass) + "), not " +
                                  (door->className.empty() ? std::string("a plain clip") : door->className));
        else if (!tree().child(door->id, "hitobj1", 1))
            add(door, "exit", "the exit door has no hitobj1 on its frame 1: the key has nowhere to go");
        // The boy is checked apart from the door, so a room can get both findings at once.
        const Node* boy = tree().child(0, "boy_mc", 1);
        if (!boy) add(nullptr, "exit", "the room has no boy_mc: the ending walk never reaches the door");
        else if (boy->frames() < 3)
            add(boy, "exit", "boy_mc needs 3 frames (standing, walking, gone), not " + std::to_string(boy->frames()));
    }

    // Compares the clips within one parent only: the same name under two different parents gives
    // two different paths and is no conflict.
    void uniqueNames() {
        for (const Node& p : tree().nodes) {
            std::map<std::string, const Node*> first;
            for (int ci : p.children) {
                const Node& n = tree().at(ci);
                // Names that the code does not address can repeat freely, because no lookup
                // depends on them.
                if (!addressedName(n.name)) continue;
                // A node without a def is the room's root, so this passes over the two boxes there
                // alone; a cup inside another clip is still compared here.
                if (!p.def && (n.name == "cup" || n.name == "cupk")) continue;  // one-cup says so
                // emplace leaves an existing entry alone, so the map keeps the earliest clip of a
                // name, which is also the one named in the message.
                auto [it, fresh] = first.emplace(n.name, &n);
                if (fresh) continue;
                // Two of a name on frames that never meet are found one at a time.
                const rt::FrameSpan& a = it->second->def->span;
                const rt::FrameSpan& b = n.def->span;
                int total = p.frames();
                // A last frame of 0 stands for the parent's final frame, so it is replaced by the
                // frame count before the spans are compared.
                int aEnd = a.last ? a.last : total, bEnd = b.last ? b.last : total;
                // The later start lies after the earlier end exactly when the spans share no
                // frame. Spans 1-2 and 3-5 give 3 > 2 and pass; spans 1-3 and 3-5 give 3 > 3,
                // which is false, so they meet on frame 3 and are reported.
                if (std::max(a.first, b.first) > std::min(aEnd, bEnd)) continue;
                add(&n, "unique-name", "a second " + n.name + " in " + (p.path.empty() ? std::string("the room") : p.path) +
                                           "; the rules find only the first, at " + c_.where(*it->second));
            }
        }
    }

    // Every item offered where it can really be picked up: the room's offers with their things,
    // and the keys of the lock contents of the panels the room opens.
    std::set<int> offered(const Room& r) const {
        // Two steps, in this order: the second asks whether the item that opens a panel is already
        // in the set, so the room's own offers must be gathered first.
        std::set<int> items;
        for (const Node& n : r.tree.nodes)
            for (const Offer& o : offersOf(r.tree, n))
                if (o.thing >= 0) items.insert(o.item);
        // A lock in a panel yields the level key (item 1) only when three things hold: it lies in
        // a numbered panel, the room offers that panel's item, and the lock holds thing1 on its
        // frame 2.
        for (const Node& n : c_.page.nodes)
            if (n.content && n.content->kind == clips::ContentKind::Lock && panelOf(n) && items.count(panelItem(panelOf(n))))
                if (c_.page.child(n.id, "thing1", 2)) items.insert(1);
        return items;
    }

    int panelOf(const Node& pageNode) const {
        // Climbs from a clip of the play page to its ancestor directly under the page's root and
        // reads the number from that ancestor's name. For the root itself the loop doesn't run and
        // the result is 0, which offered() takes as no panel.
        for (int v = pageNode.id; v > 0; v = c_.page.at(v).parent)
            if (c_.page.at(v).parent == 0) return panelNumber(c_.page.at(v).name);
        return 0;
    }

    // The same lack is filed under needs-item for a drawn room and under exit for a plain one, so
    // the rule name in a finding depends on the kind of room.
    void levelKey() {
        if (!offered(*r_).count(1))
            add(nullptr, r_->drawn ? "needs-item" : "exit", "nothing in the room offers the level key (item 1 as thing1)");
    }

    // --- drawn rooms

    void roomFile() {
        // Checks the name of the picture's symbol first and its file second. A wrong name returns
        // at once, since the file of some other symbol says nothing about this room.
        const Room& r = *r_;
        std::string want = roomSymbolName(r.level);
        const rt::Symbol* sym = r.tree.root().symbol;
        std::string at = r.scene ? c_.relative(r.scene->file) + ":" + std::to_string(r.baseImage->line) : "";
        if (!sym || sym->name != want)
            return addAt("baseImage", "scene",
                         "a drawn room's level scene places " + want + " as baseImage, not " + r.baseImage->symbol, at);
        if (c_.relative(sym->file) != r.roomFile)
            addAt("baseImage", "scene", want + " is defined in " + c_.relative(sym->file) + ", not in " + r.roomFile,
                  c_.relative(sym->file) + ":" + std::to_string(sym->line));
    }

    // Stricter than uniqueNames(), which leaves these two names at the root to this check: frame
    // spans are not compared, so two cups on frames that never meet are still reported.
    void oneCup() {
        for (const char* box : {"cup", "cupk"}) {
            const Node* first = nullptr;
            for (int ci : tree().root().children) {
                const Node& n = tree().at(ci);
                if (n.name != box) continue;
                if (!first) first = &n;
                else add(&n, "one-cup", std::string("a second ") + box + " in the room (first at " + c_.where(*first) + ")");
            }
        }
    }

    // Paths the item-use rules act on for a spot, in the room.
    static std::set<std::string> rulePaths(int spot) {
        // Rules that act on the page, or that name no clip, add nothing, so the set can be empty;
        // placedAs() then has only the class's own place to accept.
        std::set<std::string> paths;
        for (const items::UseRule& r : items::useRules())
            if (r.spot == spot && r.scope == items::Scope::Room && r.clip) paths.insert(r.clip);
        return paths;
    }

    // Paths that something sends to frame 2 or plays from there.
    std::set<std::string> drivenPaths() const {
        // Gathers the paths from the tables that can move a clip of the room: item use, socket
        // sets, the done boxes of the dial families, locks, spot clips and switches. A new table
        // that drives room clips has to be added here, or placedAs() will report its clips as
        // never sent.
        std::set<std::string> p;
        for (const items::UseRule& r : items::useRules())
            if (r.scope == items::Scope::Room && r.clip) p.insert(r.clip);
        for (const items::SocketSet& s : items::socketSets()) p.insert(s.done);
        for (int f = 0; f < dials::kFamilies; ++f) p.insert(dials::boxName(dials::family(dials::FamilyId(f)).done));
        for (const clips::DoorpuzRow& l : clips::doorpuzCatalogue())
            if (l.target == clips::LockTarget::RoomClip) p.insert(l.targetName);
        p.insert("cup");  // the path puzzle opens it
        for (const clips::SpotClipRow& s : clips::spotClipCatalogue())
            if (s.effect == clips::DoneEffect::StopRoomClip && s.target) p.insert(s.target);
        for (const clips::SwitchRow& s : clips::switchCatalogue())
            for (const clips::SwitchFrame& f : s.frames)
                if (f.target) p.insert(f.target);
        return p;
    }

    // Compares full paths, not names: the rules find their clips by path, so the right class in
    // the wrong parent would not be reached.
    void placedAs() {
        std::set<std::string> driven = drivenPaths();
        for (const Node& n : tree().nodes) {
            if (n.kind == Kind::Container && n.path != n.container->placedAs)
                add(&n, "placed-as", "dial container " + n.className + " must be placed as " + n.container->placedAs +
                                         " in the room: its family finds its dials there");
            if (n.kind == Kind::Spot) {
                std::set<std::string> ok = rulePaths(n.spot->spot);
                // A spot clip may stand at its class's own place or at a path some rule of its
                // spot acts on; the finding lists them all.
                ok.insert(n.spot->placedAs);
                if (!ok.count(n.path)) {
                    std::string list;
                    for (const std::string& p : ok) list += (list.empty() ? "" : ", ") + p;
                    add(&n, "placed-as", "spot clip " + n.className + " (spot " + std::to_string(n.spot->spot) +
                                             ") must be placed as one of " + list + ": the rules of its spot act there");
                }
            }
            // A self-playing reveal moves without help, and a holder whose done frame is 1 already
            // stands on it. The others stay where they are until something in drivenPaths() names
            // them.
            bool waits = (n.kind == Kind::Reveal && n.reveal->form != clips::RevealForm::SelfPlaying) ||
                         (n.kind == Kind::Holder && n.holder->doneFrame > 1);
            if (waits && !driven.count(n.path))
                add(&n, "placed-as", std::string(kindName(n.kind)) + " " + n.className +
                                         " waits to be sent to its done frame, and nothing sends " + n.path + " there");
            // The number after the six letters of hitobj is the spot, so hitobj12 has to lie
            // directly in a clip that wires spot 12. The parent test keeps the root out, which has
            // no parent to look up.
            if (n.name.rfind("hitobj", 0) == 0 && n.parent >= 0) {
                const Node& p = tree().at(n.parent);
                int spot = game::nameNumber(n.name, 6);
                if (spotOf(p) != spot)
                    add(&n, "placed-as", n.name + " lies in " + (p.path.empty() ? std::string("the room layer") : p.label()) +
                                             ", which does not wire spot " + std::to_string(spot) +
                                             ": only a spot clip of that spot makes it touchable");
            }
        }
    }

    // A missing dial is charged to the clip that arms it, since there is no dial to point at; the
    // other findings go to the dial itself.
    void checkDial(const Node* owner, const std::string& path, const std::string& who, int cycle) {
        const Node* d = tree().find(path);
        if (!d) return add(owner, "dials", who + " arms " + path + ", which is not in the room");
        // Extra frames are accepted. With a cycle of 10, a dial of 12 frames passes and one of 8
        // is reported, because the cycle would ask for frames it doesn't have.
        if (d->frames() < cycle)
            add(d, "dials", "the dial has " + std::to_string(d->frames()) + " frames; " + who + " cycles through " +
                                std::to_string(cycle));
        if (!d->startsStopped()) add(d, "stopped", "the dial plays by itself: place it stopped");
    }

    // Starts from the clips that make an arming call. The family comes from the clip and the rule
    // from family and level together, so the same clip can be right in one room and have no rule
    // in another.
    void armedDials() {
        int level = r_->level;
        for (const Node& n : tree().nodes) {
            auto id = armedFamily(n);
            if (!id) continue;
            const dials::Family& f = dials::family(*id);
            const dials::Rule* rule = ruleAt(*id, level);
            std::string who = std::string(f.arming) + " at " + levelName();
            if (!rule) {
                add(&n, "no-rule", std::string(kindName(n.kind)) + " " + n.className + " makes the arming call " + f.arming +
                                       ", which has no combination rule at " + levelName() + ": it never opens");
                // Without a rule the dials are not examined: the code below reads the rule's
                // targets, and the missing rule is already reported.
                continue;
            }
            // The container's class fixes how many dials it has, and the rule has one target for
            // each dial it sets, so the two counts must agree at this level.
            if (n.container && n.container->dials != int(rule->targets.size()))
                add(&n, "no-rule", "dial container " + n.className + " has " + std::to_string(n.container->dials) +
                                       " dials; the rule of " + f.arming + " at " + levelName() + " sets " +
                                       std::to_string(rule->targets.size()));
            // The number of dials, where they lie and how far they cycle can each differ by level,
            // so all three are asked for this level. Dials are counted from 1.
            int count = f.dials.of(level);
            for (int i = 1; i <= count; ++i) checkDial(&n, dialPath(f.dialsIn.of(level), i), who, f.cycle.of(level));
        }
    }

    void puzzleParts() {
        for (const Node& n : tree().nodes) puzzleParts(tree(), n);
    }

    // Checks the puzzles that keep their moving parts inside themselves. The tree is passed in
    // because a node's id has meaning only within the tree it came from.
    void puzzleParts(const Tree& t, const Node& n) {
        // A frame count of 1 asks only that the part exists. Above 1 the part must also have at
        // least that many frames and start stopped, so that it shows a settled value before the
        // player turns it.
        auto need = [&](const std::string& name, int frames, const std::string& why) {
            const Node* p = t.child(n.id, name, 1);
            if (!p) return add(&n, "dials", n.className + " has no " + name + " on its frame 1 (" + why + ")");
            if (frames > 1 && p->frames() < frames)
                add(p, "dials", name + " has " + std::to_string(p->frames()) + " frames; " + n.className + " needs " +
                                    std::to_string(frames));
            if (frames > 1 && !p->startsStopped()) add(p, "stopped", name + " plays by itself: place it stopped");
        };
        if (n.kind == Kind::Lock)
            for (int k = 1; k <= n.lock->dials; ++k) need("s" + std::to_string(k), n.lock->cycle, "a dial of the lock");
        // A tile must be able to show each tile's picture, so the number of tiles serves both as
        // the number of parts and as the frames each one needs.
        if (n.kind == Kind::TileSwap)
            for (int k = 1; k <= clips::kTiles; ++k) need("s" + std::to_string(k), clips::kTiles, "a tile");
        if (n.kind == Kind::PathPuzzle) {
            for (const char* part : {"tiger", "ball", "mc"}) need(part, 1, "the handle, the probe and the line");
            // The loop goes one past the checkpoint count: with 4 checkpoints, r1 to r5 would have
            // to be there.
            for (int k = 1; k <= clips::kPathCheckpoints + 1; ++k) need("r" + std::to_string(k), 1, "a checkpoint");
        }
    }

    // Two passes. The first walks the offers and notes which thing clips they use; the second
    // looks for numbered thing clips that no offer used. The second relies on the first having
    // finished for the whole room.
    void offers() {
        std::map<int, const Node*> first;
        std::set<int> wiredThings;
        for (const Node& n : tree().nodes)
            for (const Offer& o : offersOf(tree(), n)) {
                if (o.thing >= 0) wiredThings.insert(o.thing);
                // The plain room class is let off here: an offer of its own without a matching
                // thing clip is no finding.
                bool generic = n.kind == Kind::RoomLayer && n.className == clips::kPlainRoomClass;
                if (o.thing < 0 && !generic)
                    add(&n, "offer", n.className + " offers item " + std::to_string(o.item) + " on its frame " +
                                         std::to_string(o.frame) + " but holds no thing" + std::to_string(o.item) + " there");
                // An offer without a thing can't be picked up, so it must not count as the first
                // offer of its item below.
                if (o.thing < 0) continue;
                auto [it, fresh] = first.emplace(o.item, &n);
                if (!fresh)
                    add(&tree().at(o.thing), "offered-twice", "item " + std::to_string(o.item) + " is offered again (first by " +
                                                                  it->second->label() + ")");
            }
        for (const Node& n : tree().nodes) {
            // Only names of thing followed by a number other than 0 are looked at, leaving out
            // those that an offer has already claimed.
            if (n.name.rfind("thing", 0) != 0 || !game::nameNumber(n.name, 5) || wiredThings.count(n.id)) continue;
            const Node& p = tree().at(n.parent);
            // A switch can list child names in its own table; a thing named there is part of the
            // switch's picture and not something to pick up. Entries of that list may be null,
            // hence the test of c.
            bool drawnOnly = p.sw && std::any_of(p.sw->children.begin(), p.sw->children.end(),
                                                 [&](const char* c) { return c && n.name == c; });
            if (!drawnOnly)
                add(&n, "offer", n.name + " looks pickable but nothing makes it so: its clip offers no item " +
                                     std::to_string(game::nameNumber(n.name, 5)) + " on that frame");
        }
    }

    // A cover drawn by a switch the player steps, and gone on a later frame of it (a shutter
    // that rolls up), hides what lies under it only until then.
    bool lifts(const Painted& p, const std::set<int>& stepped) const {
        // below is the child through which the climb reached the current node. It stays -1 while
        // the climb is still at the node that owns the painted shape.
        int below = -1;
        for (int n = p.node; n >= 0; below = n, n = tree().at(n).parent) {
            const Node& s = tree().at(n);
            // Switches the player can't step from the start don't count: nothing shows that such a
            // cover would ever go.
            if (!s.sw || !stepped.count(n)) continue;
            // Frame 1 is left out because the cover is painted at the start. Drawn by the switch
            // itself, the shape's own span decides; drawn deeper, the presence of the child does.
            // A shutter child on frames 1-2 of a 4-frame switch is gone on frame 3, so it lifts.
            for (int f = 2; f <= s.frames(); ++f)
                if (below < 0 ? !p.shape->span.covers(f, s.frames()) : !tree().at(below).presentAt(f)) return true;
        }
        return false;
    }

    // What the player touches at the start must not lie under something drawn over it: a tap on
    // its middle reaches it.
    void covered() {
        std::vector<Target> targets = startTargetList(*r_);
        // The switches that are targets at the start, by their owner's id; lifts() uses them to
        // tell a cover the player can clear from one that stays.
        std::set<int> stepped;
        for (const Target& t : targets)
            if (t.kind == TargetKind::Switch) stepped.insert(t.owner);
        // The painted shapes come in drawing order, the last one on top, which is why the search
        // below runs backwards.
        std::vector<Painted> painted = Paint(*r_).list();
        for (const Target& target : targets) {
            int t = target.node;
            rt::Rect box;
            bool any = false;
            // Joins the boxes of the shapes drawn under the target into one, in stage coordinates,
            // since the shapes can have different transforms. The first shape has to start the
            // box: joining with an empty one would pull in the origin.
            for (const Painted& p : painted)
                if (tree().under(p.node, t)) {
                    box = any ? box.united(p.toStage.apply(shapeBox(*p.shape))) : p.toStage.apply(shapeBox(*p.shape));
                    any = true;
                }
            if (!any) continue;  // hidden, or nothing drawn: the other rules say so
            // For a box at x 100, y 50, 40 wide and 20 high, the tap is tried at (120, 60).
            rt::Point mid{box.x + box.w / 2, box.y + box.h / 2};
            for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
                // The point is taken back into the shape's own coordinates for the hit test, so a
                // shape whose transform can't be inverted, such as one scaled to nothing, is
                // passed over.
                if (!it->toStage.invertible() || !rt::shapeHit(*it->shape, it->toStage.inverted().apply(mid))) continue;
                // The topmost shape under the point decides. If it belongs to the target, or is a
                // cover that lifts, the search ends without a finding.
                if (tree().under(it->node, t) || lifts(*it, stepped)) break;
                // A shape often belongs to an unnamed clip, so the message climbs to the nearest
                // named ancestor, or to the root if there is none.
                int over = it->node;
                while (over > 0 && tree().at(over).name.empty()) over = tree().at(over).parent;
                add(&tree().at(t), "covered", "the middle of " + tree().at(t).label() + " lies under " +
                                                  tree().at(over).label() + ", which takes the touch");
                break;
            }
        }
    }

    // The rules of the families armed in this room at its level.
    std::vector<std::pair<const Node*, const dials::Rule*>> rules() const {
        // Clips whose family has no rule at this level are left out, as armedDials() reports them.
        // Callers may therefore use the rule without a null test and take the family of the clip
        // as present.
        std::vector<std::pair<const Node*, const dials::Rule*>> out;
        for (const Node& n : tree().nodes)
            if (auto id = armedFamily(n))
                if (const dials::Rule* r = ruleAt(*id, r_->level)) out.push_back({&n, r});
        return out;
    }

    // Nothing to check when the scene has an auto zoom. Otherwise it goes through the things that
    // can call it: combination rules, the end action of a dial container, the frames of a switch
    // and filled socket sets.
    void autoZoom() {
        if (r_->row && r_->row->hasAutoZoom()) return;
        auto flag = [&](const Node* n, const std::string& what) {
            add(n, "auto-zoom", what + " calls the auto zoom, and the scene of " + levelName() + " has none");
        };
        for (const auto& [n, r] : rules())
            if (r->also.autoZoom) flag(n, "the combination rule of " + levelName());
        for (const Node& n : tree().nodes) {
            if (n.container && n.container->endAction == clips::EndAction::ShowHitplaAndAutoZoom) flag(&n, n.className);
            if (n.sw)
                for (const clips::SwitchFrame& f : n.sw->frames)
                    if (f.action == clips::RoomAction::StopAtTwoThenAutoZoom) flag(&n, n.className);
        }
        for (const items::SocketSet& s : items::socketSets()) {
            if (!s.autoZoomFirst) continue;
            // Sockets can lie inside a holder or directly in the room: a holder named box and a
            // socket named a give box.a, and without a holder the path is just a.
            std::string holder = *s.holder ? std::string(s.holder) + "." : "";
            for (const char* k : s.sockets)
                if (const Node* n = tree().find(holder + k); n && n->spot) {
                    flag(n, "filling the sockets " + holder + s.sockets[0] + " .. " + s.sockets[2]);
                    // One socket found is enough to show that the set is used here, so the set is
                    // reported once and not for each socket.
                    break;
                }
        }
    }

    // The panels whose close-up items the room offers.
    std::set<int> panelsUsed() const {
        // A panel counts as used when the item that opens it can be picked up in this room; this
        // links the room to the contents drawn on the play page.
        std::set<int> used;
        std::set<int> items = offered(*r_);
        for (const items::CloseUp& cu : items::closeUps())
            if (items.count(cu.item)) used.insert(cu.panel);
        return used;
    }

    // Three kinds of user are checked: locks in the room, locks in panels the room can open, and
    // combination rules. Findings about a panel's lock have no node, because that clip belongs to
    // the page and not to the room.
    void zoomFlag() {
        if (r_->row && r_->row->hasZoomFlag()) return;
        std::set<int> used = panelsUsed();
        auto lockNeedsFlag = [](const Node& n) { return n.lock && n.lock->condition == clips::LockCondition::ZoomFlag; };
        for (const Node& n : tree().nodes)
            if (lockNeedsFlag(n)) add(&n, "zoom-flag", n.className + " needs the zoom flag, and " + levelName() + " has none");
        for (const Node& n : c_.page.nodes)
            if (lockNeedsFlag(n) && used.count(panelOf(n)))
                add(nullptr, "zoom-flag", n.className + " in panel" + std::to_string(panelOf(n)) +
                                              " needs the zoom flag, and " + levelName() + " has none");
        for (const auto& [n, r] : rules())
            if (r->condition.kind == dials::Cond::ZoomFlag)
                add(n, "zoom-flag", "the rule of " + levelName() + " needs the zoom flag, and the level has none");
    }

    // The panel contents the room needs: read by its rules, or opened by its items and holding
    // a state of their own.
    void panels() {
        // The set first takes the panels read by a combination rule, whether or not the room
        // offers their item; needs() asks for that item separately.
        std::set<int> need;
        for (const auto& [n, r] : rules())
            if (r->condition.kind == dials::Cond::PanelContent) need.insert(panelNumber(r->condition.panel));
        for (int p : panelsUsed()) {
            const items::CloseUp* cu = items::closeUpOfPanel(p);
            bool stateful = cu && cu->close != items::Close::Plain;
            // A panel that closes plainly still holds a state if an item can be used on its
            // content. The rule's clip is a path such as panel3.objj, and the part before the dot
            // gives the number 3.
            for (const items::UseRule& u : items::useRules())
                if (u.scope == items::Scope::Page && u.clip && panelNumber(std::string(u.clip).substr(0, std::string(u.clip).find('.'))) == p)
                    stateful = true;
            if (stateful) need.insert(p);
        }
        for (int p : need) {
            std::string name = "panel" + std::to_string(p);
            // The content must exist under the fixed name objj and be made for the same item that
            // opens the panel; a content meant for another item is reported too.
            const Node* content = c_.page.find(name + ".objj", true);
            int item = panelItem(p);
            if (!content)
                add(nullptr, "panel", "the room needs " + name + " (item " + std::to_string(item) +
                                          ") and its content objj, which the play page does not draw");
            else if (!content->content || content->content->item != item)
                add(nullptr, "panel", name + ".objj is " + (content->className.empty() ? "a plain clip" : content->className) +
                                          ", not a panel content for item " + std::to_string(item));
        }
    }

    // The combinations the room holds, by the clip named in their clue records.
    std::map<std::string, const Node*> combinations() const {
        // The keys are the clip names used in clue records: baseImage for a rule held by the room
        // itself, the box name for other rules, the path for a puzzle in the room and panelN for
        // one in a panel. Combinations sharing a key share one clue record.
        std::map<std::string, const Node*> out;
        for (const auto& [n, r] : rules())
            out[r->container == dials::Box::Room ? "baseImage" : dials::boxName(r->container)] = n;
        for (const Node& n : tree().nodes)
            if (n.kind == Kind::Lock || n.kind == Kind::TileSwap || n.kind == Kind::PathPuzzle) out[n.path] = &n;
        // A puzzle on the page counts only if the room can open its panel. Its node is stored as
        // null, so its findings are filed against the room.
        std::set<int> used = panelsUsed();
        for (const Node& n : c_.page.nodes)
            if ((n.kind == Kind::Lock || n.kind == Kind::TileSwap || n.kind == Kind::PathPuzzle) && used.count(panelOf(n)))
                out["panel" + std::to_string(panelOf(n))] = nullptr;
        return out;
    }

    // Checks both ways: each combination needs a record that isn't empty, and each record of this
    // level must name a combination the room holds.
    void clues() {
        std::map<std::string, const Node*> combos = combinations();
        const auto& values = c_.lib->values;
        for (const auto& [clip, n] : combos) {
            auto it = values.find(clueKey(r_->level, clip));
            if (it == values.end())
                add(n, "clue", "no clue record " + clueKey(r_->level, clip) + " for the combination of " + clip);
            else if (it->second.empty())
                add(n, "clue", clueKey(r_->level, clip) + " is empty: say where the clue is and how it maps to the frames");
        }
        // The dot at the end keeps the levels apart: "clue.4." matches "clue.4.cup" but not
        // "clue.41.cup".
        std::string prefix = "clue." + std::to_string(r_->level) + ".";
        for (const auto& [key, value] : values)
            if (key.rfind(prefix, 0) == 0 && !combos.count(key.substr(prefix.size())))
                add(nullptr, "clue", key + " records a clue for " + key.substr(prefix.size()) +
                                         ", which holds no combination in this room");
    }

    // The set lists alternatives, and one of them on offer is enough. With {3, 5}, a room offering
    // item 5 passes, and a room with neither gets the single finding "needs item 3 or 5".
    void need(const Node* n, const std::set<int>& any, const std::string& what) {
        if (!asked_.insert({n, any}).second) return;  // one finding per clip and need
        std::set<int> have = offered(*r_);
        for (int i : any)
            if (have.count(i)) return;
        std::string list;
        for (int i : any) list += (list.empty() ? "" : " or ") + std::to_string(i);
        add(n, "needs-item", what + " needs item " + list + ", which nothing in the room offers");
    }

    void needs() {
        for (const auto& [n, r] : rules()) {
            std::string what = "the rule of " + levelName();
            if (r->condition.item) need(n, {r->condition.item}, what);
            // The rule's own item is asked for only when it differs from the item of its
            // condition, which the line above has already covered.
            if (r->item && r->item != r->condition.item) need(n, {r->item}, what);
            if (r->condition.kind == dials::Cond::PanelContent) {
                int p = panelNumber(r->condition.panel);
                // A condition on a panel's content brings two needs: the item that opens the
                // panel, and one of the items that can be used on what is inside.
                need(n, {panelItem(p)}, what + " (to open " + r->condition.panel + ")");
                std::set<int> solvers;
                for (const items::UseRule& u : items::useRules())
                    if (u.scope == items::Scope::Page && u.clip && r->condition.panel + ".objj" == u.clip)
                        solvers.insert(u.items.begin(), u.items.end());
                if (!solvers.empty()) need(n, solvers, what + " (to solve " + r->condition.panel + "'s content)");
            }
        }
        for (const Node& n : tree().nodes) {
            // The exit door is left out because levelKey() already checks that the room offers its
            // key.
            if (n.kind == Kind::Spot && n.className != clips::kExitDoorClass) {
                std::set<int> any;
                // Only rules that act on this very path count, so a spot clip standing at another
                // place takes on no need from them. The items of the matching rules are pooled,
                // and one of them satisfies the need.
                for (const items::UseRule& u : items::useRules())
                    if (u.spot == n.spot->spot && u.scope == items::Scope::Room && u.clip && n.path == u.clip)
                        any.insert(u.items.begin(), u.items.end());
                if (!any.empty()) need(&n, any, "spot " + std::to_string(n.spot->spot) + " of " + n.path);
            }
            if (n.sw) {
                if (n.sw->gate.itemFlag) need(&n, {n.sw->gate.itemFlag}, "the gate of switch " + n.className);
                // An item that a frame uses up is asked for apart from the gate's item, unless it
                // is the same one.
                for (const clips::SwitchFrame& f : n.sw->frames)
                    if (f.consumes && f.consumes != n.sw->gate.itemFlag) need(&n, {f.consumes}, "switch " + n.className);
            }
            if (n.lock && n.lock->item) need(&n, {n.lock->item}, n.className);
            if (n.kind == Kind::PathPuzzle) need(&n, {clips::kPathItem}, "the path puzzle");
            if (n.kind == Kind::TileSwap) need(&n, {clips::kTileItem}, "the tile-swap puzzle");
        }
        std::set<int> used = panelsUsed();
        // Locks on the page need their item only if the room can open their panel; with no node in
        // the room to blame, null is passed.
        for (const Node& n : c_.page.nodes)
            if (n.lock && n.lock->item && used.count(panelOf(n)))
                need(nullptr, {n.lock->item}, n.className + " in panel" + std::to_string(panelOf(n)));
    }

    // Clips that the rules and the classes read or move by name must be in the room.
    void conditions() {
        // Reports a path that the room's tree doesn't hold against the clip or rule that refers to
        // it, so the finding points at the user and not at the missing clip.
        auto must = [&](const Node* by, const std::string& path, const std::string& who) {
            if (!tree().find(path)) add(by, "condition", who + " reads or moves " + path + ", which is not in the room");
        };
        // A condition on a panel's content is left out: it is about the play page, and panels()
        // checks it there.
        for (const auto& [n, r] : rules())
            if (r->condition.kind != dials::Cond::PanelContent)
                for (const std::string& p : r->condition.clips) must(n, p, "the rule of " + levelName());
        for (const Node& n : tree().nodes) {
            if (n.sw) {
                if (n.sw->gate.roomClip) must(&n, n.sw->gate.roomClip, "the gate of switch " + n.className);
                for (const clips::SwitchFrame& f : n.sw->frames)
                    if (f.target) must(&n, f.target, "switch " + n.className);
            }
            if (n.spot && n.spot->effect == clips::DoneEffect::StopRoomClip && n.spot->target)
                must(&n, n.spot->target, "spot clip " + n.className);
            if (n.lock) {
                if (n.lock->condition == clips::LockCondition::RoomClipDone && n.lock->conditionClip)
                    must(&n, n.lock->conditionClip, n.className);
                if (n.lock->target == clips::LockTarget::RoomClip) must(&n, n.lock->targetName, n.className);
            }
            if (n.kind == Kind::PathPuzzle) must(&n, "cup", "the path puzzle");
        }
        // A success stops its family's done box; a room without it opens nothing.
        for (const auto& [n, r] : rules()) {
            (void)r;
            // Taking the value without a test holds because rules() returns only clips that have
            // an armed family.
            const dials::Family& f = dials::family(*armedFamily(*n));
            must(n, dials::boxName(f.done), std::string("the success of ") + f.arming);
        }
    }

    // The plain clips whose frame the rules and the classes read: they must show frame 1 until
    // code moves them.
    static const std::set<std::string>& frameRead() {
        // Built once, on the first call, and shared by all rooms: the names come from the game's
        // tables and not from the room.
        static const std::set<std::string> names = [] {
            std::set<std::string> n = {"boy_mc"};
            for (int f = 0; f < dials::kFamilies; ++f)
                for (const dials::Rule& r : dials::family(dials::FamilyId(f)).rules)
                    for (const std::string& c : r.condition.clips)
                        for (size_t at = 0; at <= c.size();) {
                            // find() gives a huge value when no dot is left, and min() turns it
                            // into the length. For "box.lamp" the first round takes box and moves
                            // to 4; the second takes lamp and moves to 9, past the length of 8,
                            // which ends the loop.
                            size_t dot = std::min(c.find('.', at), c.size());
                            n.insert(c.substr(at, dot - at));
                            at = dot + 1;
                        }
            for (const items::UseRule& u : items::useRules())
                if (u.only.clip) n.insert(u.only.clip);
            for (const clips::SwitchRow& r : clips::switchCatalogue())
                if (r.gate.roomClip) n.insert(r.gate.roomClip);
            for (const clips::DoorpuzRow& r : clips::doorpuzCatalogue())
                if (r.conditionClip) n.insert(r.conditionClip);
            return n;
        }();
        return names;
    }

    void stopped() {
        for (const Node& n : tree().nodes) {
            // Only clips without a game class are looked at, and a clip of one frame has nothing
            // to play. The name is compared, not the path, so a clip of that name anywhere in the
            // room must be stopped.
            if (n.kind != Kind::Plain || n.frames() < 2 || !frameRead().count(n.name) || n.startsStopped()) continue;
            add(&n, "stopped", n.name + " has " + std::to_string(n.frames()) +
                                   " frames and plays by itself; the rules read its frame: place it stopped");
        }
    }

    // A class the rules do not tie to this level: the designer chose this room for it.
    bool chosen(const Node& n) const {
        // Decides which clips need a placement line. The plain and bare room classes and the exit
        // door are ordinary parts of a room and need no reason; kinds not listed fall to the
        // default and need none either.
        switch (n.kind) {
            case Kind::RoomLayer:
                if (n.className == clips::kPlainRoomClass || n.className == clips::kBareRoomClass) return false;
                break;
            case Kind::Spot:
                if (n.className == clips::kExitDoorClass) return false;
                break;
            case Kind::Switch:
            case Kind::Container:
            case Kind::Reveal:
            case Kind::Holder:
            case Kind::Blink:
            case Kind::Lock:
            case Kind::PathPuzzle:
            case Kind::TileSwap: break;
            default: return false;
        }
        // A class the rules tie to this very level explains itself; one tied only to other levels
        // still counts as chosen.
        return !tiedLevels(n.className).count(r_->level);
    }

    // Matches clips and placement lines both ways: a chosen clip needs a line, and a line needs a
    // clip. A line left behind after a clip is moved or renamed is thus found as well.
    void placements() {
        const Room& r = *r_;
        std::set<const Placement*> usedLines;
        for (const Node& n : tree().nodes) {
            if (!chosen(n)) continue;
            // The room layer has no def, so it goes by baseImage, the name the level scene gives
            // it.
            std::string path = n.def ? n.path : "baseImage";
            auto it = std::find_if(r.placements.begin(), r.placements.end(),
                                   [&](const Placement& p) { return p.className == n.className && p.path == path; });
            if (it == r.placements.end())
                add(&n, "placement", "no line \"# placement: " + n.className + " at " + path +
                                         ": REASON\" says why this level holds it (the rules do not fix its level)");
            else
                usedLines.insert(&*it);
        }
        for (const Placement& p : r.placements) {
            // Class and path must both match, but the clip need not be a chosen one: a line for a
            // clip that needs no reason is accepted.
            bool names = std::any_of(tree().nodes.begin(), tree().nodes.end(), [&](const Node& n) {
                return n.className == p.className && (n.def ? n.path : std::string("baseImage")) == p.path;
            });
            if (!names)
                addAt(p.path, "placement", "the placement line names " + p.className + " at " + p.path +
                                               ", which the room does not hold",
                      r.roomFile + ":" + std::to_string(p.line));
        }
    }

    // Reads the walkthrough line by line without playing it: only the quoting and the first word
    // of a line are checked, not whether the steps solve the room.
    void walkthrough() {
        const Room& r = *r_;
        if (r.walkFile.empty())
            return addAt("", "walkthrough", "a drawn room needs its walkthrough " + walkFileName(r.level), r.roomFile);
        std::ifstream in(fs::path(c_.dir) / r.walkFile, std::ios::binary);
        std::string line;
        std::vector<std::string> words;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            std::string at = r.walkFile + ":" + std::to_string(n);
            if (!app::splitWords(line, words)) {
                addAt("", "walkthrough", "an unclosed quote", at);
                // A line with an unclosed quote can't be split reliably, so its words are not
                // looked at, and reading goes on with the next line.
                continue;
            }
            if (words.empty()) continue;
            if (!app::walkthroughCommand(words[0]))
                addAt("", "walkthrough", words[0] + " is not allowed in a walkthrough: only taps, touches, waits and expectations",
                      at);
        }
    }

    const Content& c_;
    std::vector<Finding>& out_;
    // Null until room() or panelsOnce() sets it.
    const Room* r_ = nullptr;
    // The pairs of clip and item set already handled by need() in this room. The first caller's
    // wording is the one that appears in the finding.
    std::set<std::pair<const Node*, std::set<int>>> asked_;
};

}  // namespace

// Findings come room by room in the order of the content. The check across rooms comes last, once
// the rooms are done, because it moves the checker's current room.
std::vector<Finding> validateRooms(const Content& c) {
    std::vector<Finding> out;
    Checker check(c, out);
    for (const Room& r : c.rooms) check.room(r);
    check.panelsOnce();
    return out;
}

}  // namespace rooms

#ifdef ROOMTOOLS_MAIN

int main(int argc, char** argv) {
    std::string dir, known, writeKnown, pruneKnown;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value fails this test and those below it and ends in
        // the usage text with exit code 2; asking for help prints the same text but exits with 0.
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        else if (a == "--known" && i + 1 < argc) known = argv[++i];
        else if (a == "--write-known" && i + 1 < argc) writeKnown = argv[++i];
        else if (a == "--prune-known" && i + 1 < argc) pruneKnown = argv[++i];
        else {
            std::cerr << "usage: validate-rooms [--content DIR] [--known FILE | --write-known FILE | --prune-known FILE]\n";
            return a == "-h" || a == "--help" ? 0 : 2;
        }
    }
    // The default list of known findings goes with the default content only: with --content and no
    // --known, the findings are compared with an empty list.
    if (dir.empty()) {
        dir = std::string(DOORS_SOURCE_DIR) + "/assets";
        if (known.empty()) known = std::string(DOORS_SOURCE_DIR) + "/tools/room_findings.known";
    }
    std::unique_ptr<rooms::Content> content;
    try {
        // Content that can't be loaded ends the run with 2, the same code as a wrong command line.
        content = rooms::loadRooms(dir);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return 2;
    }
    std::vector<rooms::Finding> findings = rooms::validateRooms(*content);
    // Added before the branches below, so the known list, the totals and the report cover the view
    // checks as well as the room checks.
    std::vector<rooms::Finding> views = rooms::validateViews(*content);
    findings.insert(findings.end(), views.begin(), views.end());
    // Tested before --write-known, so pruning wins if both are given. It never adds a line: new
    // findings stay out of the file.
    if (!pruneKnown.empty()) {
        // The known ones still found, in the file's order and with its comments.
        std::set<std::string> found;
        for (const rooms::Finding& f : findings) found.insert(rooms::knownKey(f));
        std::ifstream in(pruneKnown, std::ios::binary);
        std::stringstream text;
        // The whole text has to be in memory before the output stream opens the same file, because
        // opening it for writing empties it.
        text << in.rdbuf();
        std::string kept = rooms::pruneKnown(text.str(), found);
        std::ofstream out(pruneKnown, std::ios::binary);
        out << kept;
        std::cout << "stale findings removed from " << pruneKnown << "\n";
        return out ? 0 : 2;
    }
    if (!writeKnown.empty()) {
        // Written anew with every finding of today.
        std::set<std::string> keys;
        // The set sorts the keys and folds equal ones together, so the file has a stable order and
        // its count can be lower than the number of findings.
        for (const rooms::Finding& f : findings) keys.insert(rooms::knownKey(f));
        std::ofstream out(writeKnown, std::ios::binary);
        out << "# Findings of validate-rooms known today, one a line; each is mended and then removed.\n";
        for (const std::string& k : keys) out << k << "\n";
        std::cout << keys.size() << " findings written to " << writeKnown << "\n";
        return out ? 0 : 2;
    }
    std::set<int> levels;
    // Counts each room once: findings in rooms 4, 4 and 9 print as 3 findings in 2 rooms.
    for (const rooms::Finding& f : findings) levels.insert(f.level);
    int drawn = 0;
    for (const rooms::Room& r : content->rooms) drawn += r.drawn;
    // The value returned by the report becomes the exit code of the program; the totals printed
    // after it don't change it.
    int code = rooms::report(rooms::triage(findings, known.empty() ? std::set<std::string>{} : rooms::readKnown(known)), std::cout);
    std::cout << findings.size() << " findings in " << levels.size() << " rooms (" << drawn << " drawn, "
              << content->rooms.size() - size_t(drawn) << " plain)\n";
    return code;
}

#endif
