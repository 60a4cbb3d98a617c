// solve-rooms: proves from a room's content and the game's rule tables that the level key can
// reach the exit door, and reports the items that can be wasted and the moves after which the
// room can no longer be finished.
//
// The search runs over an abstract state of the room: each placed instance's frame (0 while it
// does not exist), which pickable things and spots are wired, taken or hidden, the items held and
// picked up, the zoom flag, the open close-up panel, and the puzzles already solved. Moves are
// what a player can do: pick up a thing, use an item on a spot, set a combination, work a lock or
// a puzzle clip, click a switch, zoom into the flag spot, open or close a panel. Their effects
// follow the catalogues' rows and the rule tables; timers are taken as already run.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "clips/doorpuz6.h"
#include "clips/swappzz.h"
#include "controller/mainclass.h"
#include "runtime/loader.h"
#include "tools/room_model.h"

namespace rooms {

namespace {

namespace dials = game::dials;
namespace items = game::items;

// Flags share one byte per node. create() resets that byte and destroy() clears it, so a clip that
// leaves and is placed again has lost its wiring and its taken and solved marks.
enum Bit : uint8_t {
    kWired = 1,   // a thing made pickable, a spot or a click target made touchable
    kTaken = 2,   // a thing picked up (hidden)
    kHidden = 4,  // hidden by placement or by a clip's script
    kSolved = 8,  // a lock or puzzle clip that has opened
};

// Both vectors are indexed by Machine's node numbers. The item sets have 101 bits so that items 1
// to 100 index them directly; bit 0 stays unused.
struct State {
    std::vector<int32_t> frame;  // per node; 0 while it does not exist
    std::vector<uint8_t> bits;
    std::bitset<101> held, picked;
    // One bit per family id, so ids must lie within 0 to 7.
    uint8_t families = 0;  // the dial families whose success has run
    int open = 0;          // the open close-up panel
    bool mkvar = false, fr1 = false, fr2 = false;

    // Serialises the state so that equal states give equal strings. Every part has a fixed width
    // within one room, so no separators are needed: 10 nodes take 50 bytes, the two item sets 202
    // and the rest 3, 255 in all. A field added to State must be added here too, or the search
    // would merge states that differ.
    std::string key() const {
        std::string k;
        k.reserve(frame.size() * 5 + 64);
        for (size_t i = 0; i < frame.size(); ++i) {
            int32_t f = frame[i];
            k.append(reinterpret_cast<const char*>(&f), sizeof f);
            k.push_back(char(bits[i]));
        }
        k += held.to_string();
        k += picked.to_string();
        k.push_back(char(families));
        k.push_back(char(open));
        k.push_back(char(mkvar | fr1 << 1 | fr2 << 2));
        return k;
    }
};

// The room and the play page's panels as one list of nodes: the room's first, then the page's.
class Machine {
public:
    // Keeps pointers and references into the content, which must outlive the machine. Page nodes
    // follow the room's, so with 40 room nodes the page's node 3 has number 43 here.
    Machine(const Content& c, const Room& r) : c_(c), r_(r), roomCount_(int(r.tree.nodes.size())) {
        for (const Node& n : r.tree.nodes) nodes_.push_back(&n);
        for (const Node& n : c.page.nodes) nodes_.push_back(&n);
        // The kinds that say their steps as data: the game's own frame scripts.
        scripts_.resize(nodes_.size());
        // Kinds not listed keep an empty script table, which scripted() answers with None.
        for (size_t u = 0; u < nodes_.size(); ++u)
            switch (const Node& n = *nodes_[u]; n.kind) {
                case Kind::Spot: scripts_[u] = clips::spotScripts(*n.spot); break;
                case Kind::Holder: scripts_[u] = clips::holderScripts(*n.holder); break;
                case Kind::Reveal: scripts_[u] = clips::revealScripts(*n.reveal); break;
                case Kind::Container: scripts_[u] = clips::containerScripts(*n.container); break;
                case Kind::RoomLayer: scripts_[u] = clips::roomLayerScripts(*n.layer); break;
                case Kind::Switch: scripts_[u] = clips::switchScripts(*n.sw); break;
                case Kind::PanelContent: scripts_[u] = clips::panelContentScripts(*n.content); break;
                default: break;
            }
    }

    const Room& room() const { return r_; }
    int size() const { return int(nodes_.size()); }
    const Node& node(int u) const { return *nodes_[size_t(u)]; }
    bool onPage(int u) const { return u >= roomCount_; }
    int pageRoot() const { return roomCount_; }
    // A tree's own numbers start at 0, so page parents need the offset. Both roots answer -1, so a
    // climb from a page clip ends at the page's root and never enters the room.
    int parentOf(int u) const {
        int p = node(u).parent;
        return p < 0 ? -1 : p + (onPage(u) ? roomCount_ : 0);
    }
    int childId(int u, int localChild) const { return localChild + (onPage(u) ? roomCount_ : 0); }

    State start() {
        State s;
        s.frame.assign(nodes_.size(), 0);
        s.bits.assign(nodes_.size(), 0);
        // The page's panels live for the whole visit of the play page.
        if (!c_.page.empty()) create(s, pageRoot());
        if (!r_.tree.empty()) create(s, 0);
        return s;
    }

    // --- finding clips as the rules do: by name among the children that exist now

    int childNamed(const State& s, int u, const std::string& name) const {
        // A failed lookup (-1) passes straight through, so lookups can be nested without a check
        // between them. A clip at frame 0 does not exist and has no children to find.
        if (u < 0 || !s.frame[size_t(u)]) return -1;
        for (int lc : node(u).children) {
            int v = childId(u, lc);
            if (s.frame[size_t(v)] && node(v).name == name) return v;
        }
        return -1;
    }
    // Follows a dotted path one name at a time: "a.b" finds a under u, then b under a. An empty
    // path is u itself, and the first missing name ends the loop with -1.
    int findFrom(const State& s, int u, const std::string& path) const {
        if (path.empty()) return u;
        size_t start = 0;
        while (u >= 0) {
            size_t dot = path.find('.', start);
            u = childNamed(s, u, path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return u;
    }
    int inRoom(const State& s, const std::string& path) const { return r_.tree.empty() ? -1 : findFrom(s, 0, path); }
    int onPageAt(const State& s, const std::string& path) const {
        return c_.page.empty() ? -1 : findFrom(s, pageRoot(), path);
    }
    // A missing clip counts as frame 0, so tests such as "at least frame 2" fail for it without a
    // separate check.
    int frameOf(const State& s, int u) const { return u < 0 ? 0 : s.frame[size_t(u)]; }

    // A panel holds something that acts: a scene clip or puzzle clip, a thing or a spot.
    bool worthOpening(int panel) const {
        // Looks at the placed nodes, not at a state, so the answer for a panel is the same
        // throughout the search. The scan starts after the panel and so relies on descendants
        // having higher numbers than their ancestors.
        if (panel < 0) return false;
        for (int u = panel + 1; u < size(); ++u) {
            bool under = false;
            for (int v = u; v >= 0 && !under; v = parentOf(v)) under = v == panel;
            if (!under) continue;
            const Node& n = node(u);
            if (n.kind != Kind::Plain || n.name.rfind("thing", 0) == 0 || n.name.rfind("hitobj", 0) == 0) return true;
        }
        return false;
    }

    // Touchable now: it exists, nothing above it is hidden, and no panel covers it (room) or it
    // lies in the open panel (page).
    bool reachable(const State& s, int u) const {
        if (u < 0 || !s.frame[size_t(u)]) return false;
        // The climb starts at u itself, so a thing already taken is out of reach by its own mark.
        for (int v = u; v >= 0; v = parentOf(v))
            if (s.bits[size_t(v)] & (kHidden | kTaken)) return false;
        if (!onPage(u)) return s.open == 0;
        if (s.open == 0) return false;
        int panel = onPageAt(s, "panel" + std::to_string(s.open));
        for (int v = u; v >= 0; v = parentOf(v))
            if (v == panel) return true;
        return false;
    }

    // --- the life of clips

    void create(State& s, int u) {
        // The order matters. The frame is set first because childNamed() refuses a clip at frame
        // 0; the children come next because the steps in created() look them up by name; the jump
        // to a later start frame comes last, after frame 1 has had its steps.
        const Node& n = node(u);
        s.frame[size_t(u)] = 1;
        s.bits[size_t(u)] = n.startsVisible() ? 0 : kHidden;
        for (int lc : n.children) {
            int v = childId(u, lc);
            // The page's panels are there on the play page, whatever frames they are placed on.
            if (u == pageRoot() || node(v).presentAt(1)) create(s, v);
        }
        created(s, u);
        if (n.startFrame() > 1) go(s, u, n.startFrame(), false);
    }

    // Clears the whole subtree, so no descendant keeps a frame or a mark from its earlier life.
    void destroy(State& s, int u) {
        s.frame[size_t(u)] = 0;
        s.bits[size_t(u)] = 0;
        for (int lc : node(u).children) {
            int v = childId(u, lc);
            if (s.frame[size_t(v)]) destroy(s, v);
        }
    }

    // Only moves the clip and its children; running the new frame's script is left to go() and
    // playOn(). A child whose span covers both the old and the new frame keeps its own frame and
    // marks. One that drops out is destroyed, and one that enters is created afresh.
    void changeFrame(State& s, int u, int f) {
        s.frame[size_t(u)] = f;
        const Node& n = node(u);
        for (int lc : n.children) {
            int v = childId(u, lc);
            bool now = node(v).def && node(v).def->span.covers(f, n.frames());
            if (s.frame[size_t(v)] && !now) destroy(s, v);
            else if (!s.frame[size_t(v)] && now) create(s, v);
        }
    }

    // gotoAndStop / gotoAndPlay.
    void go(State& s, int u, int f, bool play) {
        // Callers pass lookup results unchecked, so a missing clip makes this a no-op.
        if (u < 0 || !s.frame[size_t(u)]) return;
        // A frame out of range is pulled to the nearest end: 5 on a clip of 3 frames lands on 3.
        f = std::clamp(f, 1, node(u).frames());
        bool stopped = false;
        // Going to the frame the clip already shows does not run its script again, though a play
        // request still plays on from there.
        if (f != s.frame[size_t(u)]) {
            changeFrame(s, u, f);
            Script r = script(s, u, f);
            // The script has itself sent the clip elsewhere and played it from there, so playing
            // on here would advance it a second time.
            if (r == Script::Moved) return;
            stopped = r == Script::Stops;
        }
        if (play && !stopped) playOn(s, u);
    }

    void wire(State& s, int u) {
        if (u >= 0) s.bits[size_t(u)] |= kWired;
    }

    void offer(State& s, int u, int item) {
        if (item > 0) wire(s, childNamed(s, u, "thing" + std::to_string(item)));
    }

    // Only `held` is cleared. `picked` remembers the item for good, and the puzzle and dial
    // conditions that read it stay true after the item is spent.
    void consume(State& s, int item) {
        if (item > 0) s.held.reset(size_t(item));
    }

    // Touches only the hidden mark, so showing a thing that was picked up does not bring it back.
    void show(State& s, int u, bool on) {
        if (u < 0) return;
        if (on) s.bits[size_t(u)] &= uint8_t(~kHidden);
        else s.bits[size_t(u)] |= kHidden;
    }

private:
    // How a frame's script leaves the clip: None lets a running play go on, Stops holds it on this
    // frame, Moved means a nested go() has already carried it on and the caller must do nothing
    // more.
    enum class Script { None, Stops, Moved };

    // What frame 1 hands to its 0 ms step (or does at once) when the clip is created.
    void created(State& s, int u) {
        // Kinds not named here do nothing on creation. The result of scripted() is dropped, since
        // a new clip is not being played by a caller.
        const Node& n = node(u);
        switch (n.kind) {
            case Kind::RoomLayer: scripted(s, u, 1); break;
            case Kind::Spot: scripted(s, u, 1); break;
            case Kind::Switch: wire(s, childNamed(s, u, "zs")); break;
            case Kind::Holder: scripted(s, u, 1); break;
            case Kind::PanelContent: scripted(s, u, 1); break;
            case Kind::Reveal:
                // Only this form runs by itself; the other forms wait on their frame until
                // something sends them on.
                if (n.reveal->form == clips::RevealForm::SelfPlaying) playOn(s, u);
                break;
            default: break;
        }
    }

    // Scene clips that never run past their last frame (the runtime would take others back to 1).
    static bool holdsLast(const Node& n) {
        return n.kind == Kind::Spot || n.kind == Kind::Container || n.kind == Kind::Plain ||
               n.kind == Kind::OtherClass || n.kind == Kind::UnknownClass;
    }

    void playOn(State& s, int u) {
        const Node& n = node(u);
        // A looping clip whose frames never stop it would spin forever, so the walk is bounded to
        // a little over two rounds. With 10 frames it makes at most 22 steps; started on frame 1,
        // it would then rest on frame 3.
        for (int guard = 0; guard < 2 * n.frames() + 2; ++guard) {
            int next = s.frame[size_t(u)] + 1;
            if (next > n.frames()) {
                if (holdsLast(n)) return;
                next = 1;
            }
            changeFrame(s, u, next);
            Script r = script(s, u, next);
            // Stops and Moved both end the walk: after Moved, the nested call has already done the
            // playing.
            if (r != Script::None) return;
        }
    }

    // The script of frame f of the clip u, run as the clip enters it.
    Script script(State& s, int u, int f) {
        // Called only after changeFrame(), so the children of frame f exist and can be found by
        // name.
        const Node& n = node(u);
        switch (n.kind) {
            case Kind::RoomLayer: return scripted(s, u, f);
            case Kind::Blink: return f <= 2 ? Script::Stops : Script::None;
            case Kind::Spot: return scripted(s, u, f);
            case Kind::Container: return scripted(s, u, f);
            case Kind::Switch: {
                if (f == 1) {
                    wire(s, childNamed(s, u, "zs"));
                    return Script::Stops;
                }
                return scripted(s, u, f);
            }
            case Kind::Reveal:
            case Kind::Holder: return scripted(s, u, f);
            case Kind::PanelContent: return scripted(s, u, f);
            case Kind::TileSwap:
                // The solved puzzle's frame 2 offers item 1, the level key, through its child
                // "thing1".
                if (f == 2) offer(s, u, 1);
                return f <= 2 ? Script::Stops : Script::None;
            default: return Script::None;
        }
    }

    // The steps of frame f of a clip whose kind says them as data, carried out as the game's
    // clips carry them out, every later step taken as run.
    Script scripted(State& s, int u, int f) {
        // Indexed by node, not by kind, because each clip's steps come from its own table row.
        const clips::FrameScripts& scripts = scripts_[size_t(u)];
        auto it = scripts.find(f);
        if (it == scripts.end()) return Script::None;
        // A Stop does not end the loop: steps listed after it still run, and the result is decided
        // afterwards over the whole list.
        for (const clips::Effect& e : it->second) switch (e.act) {
                case clips::Act::Stop: break;
                // Leaves at once, so steps listed after this one are not run. The clip may now
                // stand on another frame with other children.
                case clips::Act::PlayFrom: go(s, u, e.value, true); return Script::Moved;
                case clips::Act::Offer: offer(s, u, e.value); break;
                case clips::Act::WireSpot: wire(s, childNamed(s, u, "hitobj" + std::to_string(e.value))); break;
                case clips::Act::ShowChild: show(s, childNamed(s, u, e.name), e.value != 0); break;
                case clips::Act::Consume: consume(s, e.value); break;
                // Runs the other clip's script too, so one effect can set off a chain through
                // several clips. A clip that does not exist now is skipped by go().
                case clips::Act::RoomClipFrame: go(s, inRoom(s, e.name), e.value, false); break;
                case clips::Act::ShowRoomClip: show(s, inRoom(s, e.name), e.value != 0); break;
                // Dials count as armed while their container is there (combinations() reads the
                // family from the row); the view, the page's curtain and the end of the level that
                // the exit walk already is are not part of the search.
                case clips::Act::Arm:
                case clips::Act::AutoZoom:
                case clips::Act::HidePageClip:
                case clips::Act::PageClipFrame:
                case clips::Act::CompleteLevel: break;
            }
        return clips::stops(it->second) ? Script::Stops : Script::None;
    }

    const Content& c_;
    const Room& r_;
    int roomCount_;
    std::vector<const Node*> nodes_;
    std::vector<clips::FrameScripts> scripts_;  // per node, for the kinds that say their steps as data
};

// --- the moves

struct Move {
    // One step the player can take, with a full copy of the state after it. `spent` stays 0 for
    // steps other than item uses, even when they consume something.
    std::string label;
    State next;
    bool walk = false;          // the ending walk: the level is over
    int spent = 0;              // the use item this move consumed through an item-use rule
};

class Search {
public:
    Search(const Content& c, const Room& r) : r_(r), m_(c, r) {}

    Machine& machine() { return m_; }

    // Leaves s untouched and returns one successor per possible step. The order of these calls
    // fixes the order in which the search numbers new states, and so which of several equally
    // short roads gets reported.
    std::vector<Move> moves(const State& s) {
        std::vector<Move> out;
        pickUps(s, out);
        uses(s, out);
        combinations(s, out);
        puzzles(s, out);
        switches(s, out);
        zoomFlag(s, out);
        panels(s, out);
        return out;
    }

private:
    std::string pathOf(int u) const {
        const Node& n = m_.node(u);
        return n.label();
    }

    void pickUps(const State& s, std::vector<Move>& out) {
        for (int u = 0; u < m_.size(); ++u) {
            const Node& n = m_.node(u);
            if (n.name.rfind("thing", 0) != 0 || !(s.bits[size_t(u)] & kWired) || !m_.reachable(s, u)) continue;
            // The 5 skips the word "thing", so "thing12" gives 12. The range check below keeps the
            // number within the item sets.
            int item = game::nameNumber(n.name, 5);
            if (item < 1 || item > items::kItems) continue;
            Move mv{"pick up item " + std::to_string(item) + " (" + pathOf(u) + ")", s};
            // The thing is marked, not destroyed, so its clip stays in place and cannot be picked
            // up twice while it lives.
            mv.next.bits[size_t(u)] |= kTaken;
            mv.next.picked.set(size_t(item));
            mv.next.held.set(size_t(item));
            out.push_back(std::move(mv));
        }
    }

    // A set, because several clips may carry the same spot number while the use rules know only
    // the number.
    std::set<int> spotsNow(const State& s) {
        std::set<int> spots;
        for (int u = 0; u < m_.size(); ++u) {
            const Node& n = m_.node(u);
            if (n.name.rfind("hitobj", 0) != 0 || !(s.bits[size_t(u)] & kWired) || !m_.reachable(s, u)) continue;
            if (int spot = game::nameNumber(n.name, 6)) spots.insert(spot);
        }
        return spots;
    }

    // The ending needs both clips to exist now, and the door to be of the exit door's class, not
    // merely to bear its name.
    bool exitWorks(const State& s) {
        int door = m_.inRoom(s, "esdoor");
        return m_.inRoom(s, "boy_mc") >= 0 && door >= 0 && m_.node(door).className == clips::kExitDoorClass;
    }

    // Sends the set's final clip to frame 2 once every socket stands on frame 2 or later. A socket
    // that is not there counts as frame 0 and keeps the set open.
    void testSockets(State& s, items::Sockets id) {
        const items::SocketSet* set = items::socketSet(id);
        if (!set) return;
        int holder = *set->holder ? m_.inRoom(s, set->holder) : 0;
        if (holder < 0) return;
        for (const char* k : set->sockets)
            if (m_.frameOf(s, m_.findFrom(s, holder, k)) < 2) return;
        m_.go(s, m_.inRoom(s, set->done), 2, false);
    }

    void uses(const State& s, std::vector<Move>& out) {
        std::set<int> spots = spotsNow(s);
        for (int item = 1; item <= items::kItems; ++item) {
            if (!s.held.test(size_t(item))) continue;
            for (int spot : spots) {
                Move mv{"use item " + std::to_string(item) + " on spot " + std::to_string(spot), s};
                bool fired = false;
                // All rules that take this item and spot run within one move, in table order, on
                // the same next state. A later rule therefore sees the frames an earlier one has
                // changed.
                for (const items::UseRule& r : items::useRules()) {
                    if (!items::takes(r, item, spot)) continue;
                    State& n = mv.next;
                    // This extra demand binds only the item it names; other items that the rule
                    // takes pass without it.
                    if (r.only.item == item && m_.frameOf(n, m_.inRoom(n, r.only.clip)) < r.only.frame) continue;
                    if (r.act == items::Act::EndingWalk) {
                        m_.consume(n, item);
                        fired = true;
                        mv.walk = exitWorks(n);
                        if (!mv.walk) mv.label += " (the walk starts but the room has no boy_mc or exit door)";
                        continue;
                    }
                    int target = r.scope == items::Scope::Page ? m_.onPageAt(n, r.clip) : m_.inRoom(n, r.clip);
                    if (target < 0) continue;
                    // A filled socket takes nothing more, so the item is not spent on it by this
                    // rule.
                    if (r.socket && m_.frameOf(n, target) >= 2) continue;
                    fired = true;
                    m_.go(n, target, 2, r.act == items::Act::PlayFrom2);
                    m_.consume(n, item);
                    if (r.set != items::Sockets::None) testSockets(n, r.set);
                }
                if (!fired) continue;
                // Lets solveRoom() check whether the use changed anything besides losing the item.
                mv.spent = item;
                out.push_back(std::move(mv));
            }
        }
    }

    bool holds(const State& s, const dials::Condition& c) {
        // True for an empty clip list. With `exact` only frame 2 passes, so a clip that has gone
        // on to frame 3 no longer counts.
        auto all = [&](int least, bool exact) {
            for (const std::string& p : c.clips) {
                int f = m_.frameOf(s, m_.inRoom(s, p));
                if (exact ? f != 2 : f < least) return false;
            }
            return true;
        };
        switch (c.kind) {
            case dials::Cond::None: return true;
            // The range is checked first because bitset::test throws for a position outside the
            // set.
            case dials::Cond::ItemFlag: return c.item >= 1 && c.item <= 100 && s.picked.test(size_t(c.item));
            case dials::Cond::ZoomFlag: return s.mkvar;
            case dials::Cond::ClipAtLeast:
            case dials::Cond::OtherContainer: return all(c.frame, false);
            case dials::Cond::ClipExactly2: return all(2, true);
            case dials::Cond::PanelContent: return m_.frameOf(s, m_.onPageAt(s, c.panel + ".objj")) >= 2;
            case dials::Cond::ItemFlagAndClip: return c.item >= 1 && c.item <= 100 && s.picked.test(size_t(c.item)) && all(2, false);
        }
        return false;
    }

    // The dials of a rule show its targets: each can be turned there.
    bool dialsReach(const State& s, const dials::Rule& r, const dials::Family& f, std::string& setting) {
        // Also writes the targets into `setting` for the move's label, such as "3,1,4". The
        // reachability test must come before m_.node(d), since d is -1 for a missing dial.
        int level = r_.level;
        int cycle = f.cycle.of(level);
        for (size_t i = 0; i < r.targets.size(); ++i) {
            int d = m_.inRoom(s, dialPath(r.container, int(i) + 1));
            if (!m_.reachable(s, d)) return false;
            int t = r.targets[i];
            // Turning a dial reaches frames 1 to `cycle`. With a cycle of 6, target 7 passes only
            // if the dial already stands on 7.
            bool canShow = (t <= cycle && t <= m_.node(d).frames()) || m_.frameOf(s, d) == t;
            if (!canShow) return false;
            setting += (i ? "," : "") + std::to_string(t);
        }
        return true;
    }

    void combinations(const State& s, std::vector<Move>& out) {
        int level = r_.level;
        std::set<int> tried;
        for (int u = 0; u < m_.size(); ++u) {
            if (!s.frame[size_t(u)] || m_.onPage(u)) continue;
            auto id = armedFamily(m_.node(u));
            // Several clips may arm the same family, but it gives one move per state, and none
            // once its success has run.
            if (!id || tried.count(*id) || (s.families >> *id & 1)) continue;
            tried.insert(*id);
            const dials::Family& f = dials::family(*id);
            const dials::Rule* r = ruleAt(*id, level);
            if (!r) continue;
            // Armed: the family's own dials at this level are the rule's.
            if (f.dialsIn.of(level) != r->container || f.dials.of(level) < int(r->targets.size())) continue;
            std::string setting;
            if (!dialsReach(s, *r, f, setting) || !holds(s, r->condition)) continue;
            std::string box = r->container == dials::Box::Room ? "the room's dials" : dials::boxName(r->container);
            Move mv{"set " + box + " to " + setting + " (" + f.arming + ")", s};
            State& n = mv.next;
            n.families |= uint8_t(1u << *id);
            // The order decides whether the item goes before or after the success clip's script
            // runs. Any order other than the two tested here consumes nothing at this point.
            if (f.order == dials::Order::ConsumeSuccessSilence) m_.consume(n, r->item);
            m_.go(n, m_.inRoom(n, dials::boxName(f.done)), 2, false);
            if (f.order == dials::Order::ZoomSuccessConsume) m_.consume(n, r->item);
            out.push_back(std::move(mv));
        }
    }

    void puzzles(const State& s, std::vector<Move>& out) {
        for (int u = 0; u < m_.size(); ++u) {
            const Node& n = m_.node(u);
            // The solved mark is needed because a lock does not change its own frame; without it
            // the same move would be offered again.
            if (!m_.reachable(s, u) || (s.bits[size_t(u)] & kSolved)) continue;
            if (n.kind == Kind::Lock) {
                const clips::DoorpuzRow& row = *n.lock;
                bool ok = true;
                std::string setting;
                for (int k = 1; k <= row.dials && ok; ++k) {
                    int d = m_.childNamed(s, u, "s" + std::to_string(k));
                    int t = row.targets[size_t(k - 1)];
                    // Row targets count from 0 while the dials count from "s1". As above, the
                    // reachability test guards the frame lookup against a missing dial.
                    ok = m_.reachable(s, d) && t <= row.cycle && t <= m_.node(d).frames();
                    setting += (k > 1 ? "," : "") + std::to_string(t);
                }
                if (!ok) continue;
                // Only the listed conditions can refuse; with any other value the lock opens on
                // its dials alone.
                switch (row.condition) {
                    case clips::LockCondition::RoomClipDone:
                        ok = m_.frameOf(s, m_.childNamed(s, 0, row.conditionClip ? row.conditionClip : "")) >= 2;
                        break;
                    case clips::LockCondition::ItemFlag: ok = row.item > 0 && s.picked.test(size_t(row.item)); break;
                    case clips::LockCondition::ZoomFlag: ok = s.mkvar; break;
                }
                if (!ok) continue;
                Move mv{"set the lock " + pathOf(u) + " to " + setting, s};
                State& nx = mv.next;
                nx.bits[size_t(u)] |= kSolved;
                m_.consume(nx, row.item);
                // The target is either a direct child of the room's root or the content clip of a
                // page panel. The panel need not be open, because the page's panels exist from the
                // start.
                int target = row.target == clips::LockTarget::RoomClip ? m_.childNamed(nx, 0, row.targetName)
                                                                        : m_.onPageAt(nx, std::string(row.targetName) + ".objj");
                m_.go(nx, target, 2, false);
                out.push_back(std::move(mv));
            } else if (n.kind == Kind::PathPuzzle && s.picked.test(clips::kPathItem)) {
                // Asks whether the item was ever picked up, not whether it is still held, so
                // spending it elsewhere does not bar the puzzle. The tile puzzle below works the
                // same way.
                Move mv{"draw the path of " + pathOf(u), s};
                mv.next.bits[size_t(u)] |= kSolved;
                m_.consume(mv.next, clips::kPathItem);
                m_.go(mv.next, m_.childNamed(mv.next, 0, "cup"), 2, false);
                out.push_back(std::move(mv));
            } else if (n.kind == Kind::TileSwap && s.picked.test(clips::kTileItem) && s.frame[size_t(u)] == 1) {
                Move mv{"put the tiles of " + pathOf(u) + " in order", s};
                mv.next.bits[size_t(u)] |= kSolved;
                m_.consume(mv.next, clips::kTileItem);
                m_.go(mv.next, u, 2, false);
                out.push_back(std::move(mv));
            }
        }
    }

    void switches(const State& s, std::vector<Move>& out) {
        for (int u = 0; u < m_.size(); ++u) {
            const Node& n = m_.node(u);
            if (n.kind != Kind::Switch || !m_.reachable(s, u)) continue;
            // The click lands on the child "zs", which must be wired and touchable itself; a
            // visible switch alone is not enough.
            int zs = m_.childNamed(s, u, "zs");
            if (!(zs >= 0 && (s.bits[size_t(zs)] & kWired) && m_.reachable(s, zs))) continue;
            const clips::SwitchGate& g = n.sw->gate;
            if (g.roomClip && m_.frameOf(s, m_.childNamed(s, 0, g.roomClip)) < 2) continue;
            if (g.itemFlag && !s.picked.test(size_t(g.itemFlag))) continue;
            int next = s.frame[size_t(u)] + 1;
            // A switch does not wrap round: on its last frame it has no further move.
            if (next > n.frames()) continue;
            Move mv{"click " + pathOf(u), s};
            m_.go(mv.next, u, next, n.sw->step == clips::StepMode::Play);
            out.push_back(std::move(mv));
        }
    }

    // The flag is only ever set, so zooming in is one move and needs no move back. It is not
    // offered while a panel is open.
    void zoomFlag(const State& s, std::vector<Move>& out) {
        if (s.mkvar || s.open || !r_.row || !r_.row->hasZoomFlag()) return;
        Move mv{"zoom into hit" + std::to_string(r_.row->flagSpot), s};
        mv.next.mkvar = true;
        out.push_back(std::move(mv));
    }

    void panels(const State& s, std::vector<Move>& out) {
        // With a panel open, closing it is the only panel move, so one panel cannot be opened over
        // another.
        if (s.open) {
            Move mv{"close panel" + std::to_string(s.open), s};
            State& n = mv.next;
            const items::CloseUp* cu = items::closeUpOfPanel(s.open);
            n.open = 0;
            // Closing can spend the panel's item, but only after item 1 has been picked up, and
            // once for each of the two flags. The flags are part of the state key, so a first and
            // a second closing stay distinct.
            if (cu && cu->close != items::Close::Plain && n.picked.test(1)) {
                bool& once = cu->close == items::Close::KeyFr2 ? n.fr2 : n.fr1;
                if (!once) {
                    once = true;
                    m_.consume(n, cu->item);
                }
            }
            out.push_back(std::move(mv));
            return;
        }
        for (const items::CloseUp& cu : items::closeUps()) {
            if (!s.held.test(size_t(cu.item))) continue;
            std::string name = "panel" + std::to_string(cu.panel);
            // A panel with nothing of its own to do is not worth opening.
            if (!m_.worthOpening(m_.onPageAt(s, name))) continue;
            Move mv{"open " + name + " (item " + std::to_string(cu.item) + ")", s};
            mv.next.open = cu.panel;
            out.push_back(std::move(mv));
        }
    }

    const Room& r_;
    Machine m_;
};

std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
    return s;
}

}  // namespace

// Explores the states breadth first from the start, then judges the resulting graph. If some state
// allows the ending walk the room is solvable, and the same graph yields dead ends and wasted
// items; otherwise the notes collect what never happened in any state.
SolveReport solveRoom(const Content& c, int level, const SolveOptions& o) {
    SolveReport rep;
    rep.level = level;
    const Room& r = c.room(level);
    // A room that is not drawn is reported as solvable without a search.
    if (!r.drawn) {
        rep.plain = true;
        rep.solvable = true;
        return rep;
    }
    if (r.tree.empty()) {
        rep.notes.push_back("the level scene places no room picture layer");
        return rep;
    }
    Search search(c, r);
    struct Entry {
        int parent;
        std::string label;
    };
    // Entries, states, next and exits run in parallel: index i in each is the same state, and 0 is
    // the start. Whatever adds a state must extend all four.
    std::vector<Entry> entries;
    std::vector<State> states;
    std::unordered_map<std::string, int> seen;
    std::vector<std::vector<int>> next;
    std::vector<char> exits;  // the state has a move that starts the ending walk
    struct Spent {
        int from, item;
        std::string label;
    };
    std::vector<Spent> vain;

    State s0 = search.machine().start();
    seen.emplace(s0.key(), 0);
    states.push_back(s0);
    entries.push_back({-1, ""});
    next.emplace_back();
    exits.push_back(0);
    std::deque<int> queue{0};
    while (!queue.empty()) {
        int id = queue.front();
        queue.pop_front();
        std::vector<Move> moves = search.moves(states[size_t(id)]);
        for (Move& mv : moves) {
            // The walk ends the level, so it makes no new state; only the state it starts from is
            // marked.
            if (mv.walk) {
                exits[size_t(id)] = 1;
                continue;
            }
            std::string k = mv.next.key();
            auto it = seen.find(k);
            if (it == seen.end()) {
                // Past the limit new states and the edges to them are dropped. After that the
                // verdict, the dead ends and the waste speak only for the part explored, which is
                // why the report carries `truncated`.
                if (states.size() >= o.maxStates) {
                    rep.truncated = true;
                    continue;
                }
                int nid = int(states.size());
                it = seen.emplace(k, nid).first;
                states.push_back(std::move(mv.next));
                entries.push_back({id, mv.label});
                next.emplace_back();
                exits.push_back(0);
                queue.push_back(nid);
            } else if (it->second == id) {
                // The move led back to the state it came from, and such an edge says nothing about
                // reaching the exit.
                continue;
            }
            next[size_t(id)].push_back(it->second);
            if (mv.spent) {
                // Spent with nothing to show for it: the state is the one before, less the item.
                State before = states[size_t(id)];
                before.held.reset(size_t(mv.spent));
                // Compares with k because mv.next may have been moved into `states` above and can
                // no longer be read.
                if (before.key() == k) vain.push_back({id, mv.spent, mv.label});
            }
        }
    }
    rep.states = states.size();

    // Follows the parents back to state 0, which has no label, and turns the list round. A parent
    // is set once, at first discovery, so this is a shortest road.
    auto roadTo = [&](int id) {
        std::vector<std::string> road;
        for (int v = id; v > 0; v = entries[size_t(v)].parent) road.push_back(entries[size_t(v)].label);
        std::reverse(road.begin(), road.end());
        return road;
    };

    // States are numbered in breadth-first order, so the lowest number with an exit is also one of
    // the fewest moves away.
    int firstExit = -1;
    for (size_t i = 0; i < states.size() && firstExit < 0; ++i)
        if (exits[i]) firstExit = int(i);
    rep.solvable = firstExit >= 0;

    if (rep.solvable) {
        rep.road = roadTo(firstExit);
        // The walk is no state of its own, so its step is added by hand: an exit state 11 moves
        // deep gives a road of 12.
        rep.road.push_back("use item 1 on spot 1: the ending walk");
        // Which states can still reach the exit: backwards from those that have it.
        std::vector<std::vector<int>> prev(states.size());
        for (size_t i = 0; i < states.size(); ++i)
            for (int j : next[i]) prev[size_t(j)].push_back(int(i));
        std::vector<char> live(states.size(), 0);
        std::deque<int> back;
        for (size_t i = 0; i < states.size(); ++i)
            if (exits[i]) live[i] = 1, back.push_back(int(i));
        // Marking a state as it is queued, not as it is taken out, keeps each state to one visit
        // even when the graph has cycles.
        while (!back.empty()) {
            int v = back.front();
            back.pop_front();
            for (int p : prev[size_t(v)])
                if (!live[size_t(p)]) live[size_t(p)] = 1, back.push_back(p);
        }
        std::set<std::string> culprits;
        for (size_t i = 1; i < states.size() && rep.deadEnds.size() < o.maxReports; ++i) {
            // Keeps only the first lost state on a road: its parent could still finish, so the
            // last move is the one that spoils the room. Index 0 is skipped because the start has
            // no parent.
            if (live[i] || !live[size_t(entries[i].parent)]) continue;
            // One report per move label. The first found has a shortest road, and later roads to
            // the same mistake are left out.
            if (!culprits.insert(entries[i].label).second) continue;
            rep.deadEnds.push_back(join(roadTo(int(i)), "; "));
        }
        // Items a finishing road can carry out of the room unused.
        // `always`: whenever a finishing road picks it up, it leaves unused: nothing here needs it.
        std::bitset<101> some, picked, used;
        for (size_t i = 0; i < states.size(); ++i) {
            if (!exits[i]) continue;
            std::bitset<101> left = states[i].held;
            // Item 1 is the key that the ending walk itself uses, so holding it here is no waste.
            left.reset(1);
            some |= left;
            picked |= states[i].picked;
            // Picked up but no longer held means spent. If item 7 is held at one exit and spent at
            // another, it is in both `some` and `used`, and is reported without the "whenever"
            // clause.
            used |= states[i].picked & ~states[i].held;
        }
        for (int k = 2; k <= items::kItems; ++k) {
            if (!some.test(size_t(k)) || rep.wasted.size() >= o.maxReports) continue;
            bool always = picked.test(size_t(k)) && !used.test(size_t(k));
            rep.wasted.push_back("item " + std::to_string(k) + " can leave the room unused" +
                                 (always ? " whenever it is picked up (nothing here uses it)" : "") +
                                 ": it is carried into the next level");
        }
        std::set<std::string> told;
        for (const Spent& v : vain) {
            // The limit is doubled because the list already holds up to maxReports entries from
            // the loop above.
            if (rep.wasted.size() >= 2 * o.maxReports) break;
            if (!told.insert(v.label).second) continue;
            std::vector<std::string> road = roadTo(v.from);
            rep.wasted.push_back("item " + std::to_string(v.item) + " can be spent for nothing: " + v.label +
                                 (road.empty() ? "" : " after " + join(road, "; ")));
        }
    } else {
        // What kept it shut: what never happened on any road.
        std::bitset<101> ever;
        uint8_t families = 0;
        bool walkable = false;
        // Gathers over all explored states, so an item or family missing afterwards was missing on
        // every road tried.
        for (const State& st : states) {
            ever |= st.picked;
            families |= st.families;
            walkable |= st.held.test(1);
        }
        std::vector<std::string> never;
        for (const Node& n : r.tree.nodes)
            for (const Offer& off : offersOf(r.tree, n))
                if (!ever.test(size_t(off.item))) never.push_back(std::to_string(off.item));
        // The numbers are sorted as text, so "10" comes before "2"; the order only serves to bring
        // repeats together for unique.
        std::sort(never.begin(), never.end());
        never.erase(std::unique(never.begin(), never.end()), never.end());
        if (!never.empty()) rep.notes.push_back("items offered but never picked up on any road: " + join(never, ", "));
        for (const Node& n : r.tree.nodes) {
            auto id = armedFamily(n);
            if (!id || (families >> *id & 1)) continue;
            // Tells a family whose rule exists but was never met from one that has no rule for
            // this level.
            std::string why = ruleAt(*id, level) ? "never opens" : "has no rule at this level";
            rep.notes.push_back(n.label() + " (" + dials::family(*id).arming + ") " + why);
        }
        if (!walkable) rep.notes.push_back("the level key is never held");
        else rep.notes.push_back("the level key is held but never used on the exit door's spot 1");
    }
    return rep;
}

}  // namespace rooms

#ifdef ROOMTOOLS_MAIN

namespace {

// Returns the exit code for bad arguments; the help option prints the same text but discards the
// code and exits with 0.
int usage() {
    std::cerr << "usage: solve-rooms [--content DIR] [--max-states N] [--road] [LEVEL...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    rooms::SolveOptions o;
    std::vector<int> levels;
    bool road = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--road") road = true;
        else if (a == "--content" && i + 1 < argc) dir = argv[++i];
        else if (a == "--max-states" && i + 1 < argc) o.maxStates = size_t(std::atol(argv[++i]));
        else if (a == "-h" || a == "--help") return usage(), 0;
        else {
            int l = std::atoi(a.c_str());
            // Comparing with the number written back rejects what atoi lets through: "5x" and "05"
            // both read as 5, but neither equals "5".
            if (l < 1 || l > door::kLevelCount || std::to_string(l) != a) return usage();
            levels.push_back(l);
        }
    }
    if (dir.empty()) dir = std::string(DOORS_SOURCE_DIR) + "/assets";
    // With no level named, every level is searched.
    if (levels.empty())
        for (int l = 1; l <= door::kLevelCount; ++l) levels.push_back(l);
    std::unique_ptr<rooms::Content> content;
    try {
        content = rooms::loadRooms(dir);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return 2;
    }
    int drawn = 0, shut = 0;
    for (int l : levels) {
        rooms::SolveReport rep = rooms::solveRoom(*content, l, o);
        if (rep.plain) {
            std::cout << "level " << l << ": plain\n";
            continue;
        }
        // Plain levels do not count here, so the closing line speaks of drawn rooms only.
        ++drawn;
        if (rep.solvable) {
            std::cout << "level " << l << ": solvable in " << rep.road.size() << " moves (" << rep.states << " states"
                      << (rep.truncated ? ", search cut short" : "") << ")\n";
            if (road)
                for (size_t k = 0; k < rep.road.size(); ++k) std::cout << "  " << k + 1 << ". " << rep.road[k] << "\n";
            for (const std::string& d : rep.deadEnds) std::cout << "  dead end after: " << d << "\n";
            for (const std::string& w : rep.wasted) std::cout << "  wasted: " << w << "\n";
        } else {
            ++shut;
            std::cout << "level " << l << ": CANNOT BE FINISHED (" << rep.states << " states"
                      << (rep.truncated ? ", search cut short" : "") << ")\n";
            for (const std::string& n : rep.notes) std::cout << "  " << n << "\n";
        }
    }
    std::cout << drawn - shut << " drawn rooms solvable, " << shut << " cannot be finished\n";
    // The exit code is 1 when some room cannot be finished. Dead ends and wasted items are printed
    // but leave it at 0, and 2 is kept for bad arguments or content that fails to load.
    return shut ? 1 : 0;
}

#endif
