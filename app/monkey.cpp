/*
 * Plays the headless game at random and tests its state after every action. run() opens all levels
 * in the store, starts the session, then alternates act() and check(); check() gathers what
 * gameViolations() finds and times how long no way to the menus can be reached. All of the
 * monkey's choices come from one seeded generator, so adding, removing or reordering a draw
 * changes the rest of the run for a given seed.
 */
#include "app/monkey.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "controller/mainclass.h"
#include "runtime/loader.h"

namespace app {

namespace {

using rt::Clip;

constexpr int kSlots = 30, kItems = 100, kStages = 4, kPerStage = 25;
// The walk at the end of a level and the panel slides hide every way back for a while; longer
// than this (virtual time) and the player is stuck.
constexpr double kStuckMs = 30000;
// Violations beyond this many are still counted but no longer printed.
constexpr int kShownViolations = 20;

// Walks up from the clip and puts each name in front, giving paths such as optionsPanel.menuBtn.
// It stops at a clip whose parent is the top of the tree, so the root itself is not part of the
// path and is reported as "root".
std::string pathOf(const Clip* c) {
    std::string p;
    for (; c && c->parent() && c->parent()->parent(); c = c->parent())
        p = (c->name().empty() ? std::string("?") : c->name()) + (p.empty() ? "" : "." + p);
    return p.empty() ? "root" : p;
}

// Looks only at listeners. Whether the clip can be hit at the moment is for reach() to decide.
bool touchable(const Clip& c) {
    return c.hasEventListener(rt::EventType::PointerDown) || c.hasEventListener(rt::EventType::Click) ||
           c.hasEventListener(rt::EventType::PointerUp);
}

// Slots 1..k taken, the rest empty; each held item's clip records its slot and stands on it;
// an item clip that no slot holds is hidden.
void checkInventory(game::Mainclass& m, const std::function<void(const std::string&)>& violation) {
    Clip* inv = m.child("inventory");
    // The rules hold only during play, so other pages and a game not yet started are passed over.
    if (m.currentLabel() != "playpage" || !inv || !m.gameStart) return;
    // Reads a clip's field as a number. A missing clip, a missing field and text that is no number
    // all give nullopt, which the messages below show as "none".
    auto field = [](Clip* c, const char* name) {
        auto v = c ? c->fields().get(name) : std::nullopt;
        double d = 0;
        return v && parseNumber(*v, d) ? std::optional<double>(d) : std::nullopt;
    };
    bool gap = false;
    // Maps an item to its slot, with 0 for no slot. The extra element lets item numbers from 1
    // serve as the index directly.
    std::vector<int> holder(kItems + 1, 0);
    for (int k = 1; k <= kSlots; ++k) {
        Clip* slot = inv->child("pos" + std::to_string(k));
        // Ends the whole check, not just this slot: the second loop uses the slots without testing
        // them for null.
        if (!slot) return violation("no inventory slot pos" + std::to_string(k));
        auto free = field(slot, "free"), obj = field(slot, "objId");
        std::string where = "slot " + std::to_string(k);
        if (!free || (*free != 0 && *free != 1)) violation(where + " has free = " + (free ? rt::formatNumber(*free) : "none"));
        if (!obj || !std::isfinite(*obj) || *obj < 0 || *obj > kItems || *obj != std::floor(*obj))
            violation(where + " holds item " + (obj ? rt::formatNumber(*obj) : "none"));
        // Despite the name, a free value of 1 marks a taken slot and 0 an empty one.
        bool taken = free && *free == 1;
        // Once set, gap stays set. With slots 1, 2 and 4 taken, slot 3 sets it and slot 4 is
        // reported.
        if (taken && gap) violation(where + " is taken after an empty slot");
        if (!taken) {
            gap = true;
            if (obj && *obj != 0) violation(where + " is empty but holds item " + rt::formatNumber(*obj));
            continue;
        }
        if (!obj || *obj < 1 || *obj > kItems) continue;
        int item = int(*obj);
        holder[size_t(item)] = k;  // an item held twice: the later slot is the one its clip names
    }
    for (int item = 1; item <= kItems; ++item) {
        Clip* c = inv->child("obj" + std::to_string(item));
        if (!c) continue;
        std::string what = "item " + std::to_string(item);
        int k = holder[size_t(item)];
        if (!k) {
            // While panelvar1 is set, items may be shown or hidden either way; the slot record and
            // position of held items are checked regardless.
            if (c->visible() && !m.panelvar1) violation(what + " is in no slot but shown");
            continue;
        }
        Clip* slot = inv->child("pos" + std::to_string(k));
        auto ref = field(c, "refid");
        if (!ref || *ref != k) violation(what + " in slot " + std::to_string(k) + " has refid " + (ref ? rt::formatNumber(*ref) : "none"));
        if (!c->visible() && !m.panelvar1) violation(what + " in slot " + std::to_string(k) + " is hidden");
        // Half a pixel of tolerance keeps rounding in the positions from counting as a violation.
        if (std::fabs(c->x() - slot->x()) > 0.5 || std::fabs(c->y() - slot->y()) > 0.5)
            violation(what + " is not on its slot " + std::to_string(k));
    }
}

}  // namespace

std::vector<std::string> gameViolations(HeadlessSession& s) {
    std::vector<std::string> out;
    auto violation = [&](const std::string& what) { out.push_back(what); };
    auto* m = rt::as<game::Mainclass>(s.root());
    // Everything below reads the main timeline, so without one this is the only finding.
    if (!m) return {"no main timeline"};
    // Passes whole numbers within both bounds, ends included: for 1..25, 25 passes while 4.5, 26
    // and NaN fail.
    auto whole = [](double v, double lo, double hi) { return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi; };
    auto range = [&](const char* name, double v, double lo, double hi) {
        if (!whole(v, lo, hi))
            violation(std::string(name) + " = " + rt::formatNumber(v) + ", not within " + rt::formatNumber(lo) +
                              ".." + rt::formatNumber(hi));
    };
    range("selectCnt", m->selectCnt, 3, 4);
    const double counts[] = {m->selectCnt1, m->selectCnt2, m->selectCnt3, m->selectCnt4};
    const int levs[] = {m->lev1, m->lev2, m->lev3, m->lev4};
    for (int k = 0; k < kStages; ++k) {
        range(("selectCnt" + std::to_string(k + 1)).c_str(), counts[k], 1, kPerStage);
        range(("lev" + std::to_string(k + 1)).c_str(), levs[k], 1, kPerStage);
    }
    range("levk", m->levk, 1, kStages);
    range("lev", m->lev, 1, kStages * kPerStage);
    range("num", m->num, 0, kItems);
    for (const char* key : {"selectCnt", "selectCnt1", "selectCnt2", "selectCnt3", "selectCnt4"}) {
        if (!m->sharedObj) break;
        rt::Store::Value v = m->sharedObj->get(key);
        bool stage = std::string(key) == "selectCnt";
        // Only values stored as numbers are tested; a key in another state passes. The bounds
        // match those of the live counters above.
        if (v.state == rt::Store::State::Number && !whole(v.number, stage ? 3 : 1, stage ? 4 : kPerStage))
            violation(std::string("stored ") + key + " = " + rt::formatNumber(v.number) + " is out of range");
    }
    checkInventory(*m, violation);
    return out;
}

namespace {

class Monkey {
public:
    Monkey(const SessionOptions& o, uint64_t seed, std::ostream& err) : s_(o), rng_(seed), err_(err) {}

    MonkeyResult run(uint64_t actions) {
        // Every level open, as the walkthroughs have it.
        rt::Store& st = s_.runtime().services().stores->open("Rarod");
        // Both values are the top of the ranges gameViolations() accepts. They are written and
        // flushed before start(), so the game finds them however early it reads the store.
        st.set("selectCnt", kStages);
        for (int k = 1; k <= kStages; ++k) st.set("selectCnt" + std::to_string(k), kPerStage);
        st.flush();
        s_.start();
        s_.wait(3000);  // the loading screen
        // The stuck clock starts here, so time spent loading is not counted.
        lastWayBack_ = s_.runtime().now();
        MonkeyResult r;
        for (r.actions = 0; r.actions < actions; ++r.actions) {
            // Kept before the check so that violation() can name the action that led to it.
            action_ = act();
            check(r.actions + 1);
        }
        r.violations = violations_;
        return r;
    }

private:
    HeadlessSession s_;
    std::mt19937_64 rng_;
    std::ostream& err_;
    std::string action_;
    double lastWayBack_ = 0;
    // Set once a stuck spell has been reported, so that it counts as one violation and not one per
    // action.
    bool stuck_ = false;
    uint64_t violations_ = 0;

    rt::Runtime& rt() { return s_.runtime(); }
    game::Mainclass* main() { return rt::as<game::Mainclass>(s_.root()); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // n must be at least 1, since n - 1 wraps around for 0; act() tests its list for being empty
    // first.
    size_t pick(size_t n) { return size_t(std::uniform_int_distribution<uint64_t>(0, n - 1)(rng_)); }
    rt::Point anywhere() { return {uniform(0, rt().settings().width), uniform(0, rt().settings().height)}; }
    void tick() { rt().tick(); }

    // Where a touch on the clip lands on it, if anything of it can be touched there now.
    std::optional<rt::Point> reach(Clip* c) {
        std::string why;
        auto p = touchPointOf(rt(), c, "", why);
        if (!p) return std::nullopt;
        // A point on the clip is not enough, as another clip may lie over it. The hit must be the
        // clip itself or something inside it.
        Clip* hit = rt().hitTarget(*p);
        return hit && c->contains(hit) ? p : std::nullopt;
    }

    void touchables(Clip& c, std::vector<Clip*>& out) {
        // Hiding a clip hides its children too, so the walk doesn't go below it.
        if (!c.visible()) return;
        if (touchable(c)) out.push_back(&c);
        for (auto& k : c.children()) touchables(*k, out);
    }

    // The tick between press and release lets the game handle them in separate steps.
    void tap(rt::Point p) {
        rt().pointerDown(p);
        tick();
        rt().pointerUp(p);
        tick();
    }

    bool tapClip(Clip* c) {
        auto p = c ? reach(c) : std::nullopt;
        if (!p) return false;
        tap(*p);
        return true;
    }

    // One roll of 0..99 picks the action: 40% tap a reachable clip, 15% tap anywhere, 10% drag,
    // 17% wait, 6% back key, 4% deactivation and 8% the options panel. If nothing can be reached,
    // a roll below 40 also meets the next test and becomes a tap anywhere.
    std::string act() {
        size_t roll = pick(100);
        if (roll < 40) {
            std::vector<Clip*> all;
            touchables(rt().stage(), all);
            std::vector<Clip*> live;
            for (Clip* c : all)
                if (reach(c)) live.push_back(c);
            if (!live.empty()) {
                Clip* c = live[pick(live.size())];
                // The path is taken before the tap, which may change the tree or remove the clip.
                std::string name = pathOf(c);
                tapClip(c);
                return "tap " + name;
            }
        }
        if (roll < 55) {
            rt::Point p = anywhere();
            tap(p);
            return "tap at " + rt::formatNumber(std::round(p.x)) + " " + rt::formatNumber(std::round(p.y));
        }
        if (roll < 65) {
            rt::Point p = anywhere();
            rt().pointerDown(p);
            // Two to nine moves, each up to 80 pixels along both axes, with a tick after each. The
            // path isn't clamped, so a drag can leave the screen.
            for (size_t i = 0, n = 2 + pick(8); i < n; ++i) {
                p.x += uniform(-80, 80), p.y += uniform(-80, 80);
                rt().pointerMove(p);
                tick();
            }
            rt().pointerUp(p);
            tick();
            return "drag";
        }
        if (roll < 82) {
            // pick(4) is nonzero three times in four, so most waits are short and about a quarter
            // last 1.5 to 8 seconds.
            double ms = pick(4) ? uniform(0, 1500) : uniform(1500, 8000);
            s_.wait(ms);
            return "wait " + rt::formatNumber(std::round(ms));
        }
        if (roll < 88) {
            rt().key(rt::Key::Back);
            tick();
            return "back key";
        }
        if (roll < 92) {
            rt().deactivate();
            s_.wait(uniform(0, 500));
            rt().activate();
            tick();
            return "deactivate, activate";
        }
        // A page change through the options panel.
        Clip* root = s_.root();
        if (!root || !tapClip(root->child("options"))) {
            tick();
            return "no options button";
        }
        // Gives the panel time to slide in before one of its buttons is looked for.
        s_.wait(1000);
        const char* buttons[] = {"menuBtn", "levelSelectBtn", "closeOp", "sound"};
        const char* b = buttons[pick(4)];
        // The result is ignored: a button that can't be reached is left alone, though the action
        // still carries its name.
        tapClip(root->find(std::string("optionsPanel.") + b));
        s_.wait(1000);
        return std::string("options, ") + b;
    }

    void violation(uint64_t at, const std::string& what) {
        if (violations_ < kShownViolations)
            err_ << rt::printable("monkey: action " + std::to_string(at) + " (" + action_ + "): " + what) << "\n";
        ++violations_;
    }

    void check(uint64_t at) {
        for (const std::string& v : gameViolations(s_)) violation(at, v);
        // Without a main timeline there is nothing to search, and gameViolations() has already
        // reported that.
        if (game::Mainclass* m = main()) checkWayBack(at, *m);
    }

    void checkWayBack(uint64_t at, game::Mainclass& m) {
        double now = rt().now();
        // Any page other than playpage counts as a way back. On playpage, one of the listed
        // buttons must have a listener and be reachable; the first that is ends the search.
        bool ok = m.currentLabel() != "playpage";
        for (const char* path : {"options", "optionsPanel.menuBtn", "optionsPanel.levelSelectBtn", "gamesClose_mc.no_btn"}) {
            if (ok) break;
            Clip* c = m.find(path);
            ok = c && touchable(*c) && reach(c);
        }
        if (ok) {
            lastWayBack_ = now, stuck_ = false;
            return;
        }
        // With the last way back at 10000 ms, a check at 40001 ms reports and one at 40000 ms
        // doesn't. Nothing more is reported until a way back is seen and the flag is cleared.
        if (!stuck_ && now - lastWayBack_ > kStuckMs) {
            stuck_ = true;
            violation(at, "no way back to the menus for " + rt::formatNumber(std::round(now - lastWayBack_)) + " ms");
        }
    }
};

}  // namespace

MonkeyResult runMonkey(const SessionOptions& options, uint64_t actions, uint64_t seed, std::ostream& out,
                       std::ostream& err) {
    SessionOptions o = options;
    // The seed argument replaces the one in the options, so the game and the monkey run from the
    // same number.
    o.seed = seed;
    Monkey monkey(o, seed, err);
    MonkeyResult r = monkey.run(actions);
    out << "monkey: " << r.actions << " actions, " << r.violations << " violations\n";
    return r;
}

}  // namespace app
