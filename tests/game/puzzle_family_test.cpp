// The dial-puzzle families on a small fixture (tests/fixtures/dials): one scene whose room holds
// both dial containers, the room's own dials and every clip a combination rule reads. The tests
// play the part of the level flow: they make the scene current, then make the arming call.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "controller/mainclass.h"
#include "controller/puzzle_rules.h"
#include "door/level_scene.h"
#include "test_content.h"

namespace {

using game::Mainclass;

// The scene factory in fixtureOptions reads this each time it runs, not when it is registered, so
// it has to be set before the runtime creates "scene". The value carries over from one test to the
// next in the same process.
int gSceneLevel = 1;  // the level table row that the next fixture scene is made from

// Points the session at the fixture content and registers the class behind its scene. The factory
// captures nothing and looks at gSceneLevel when called, so one registration serves every level
// that enterLevel asks for.
app::SessionOptions fixtureOptions() {
    app::SessionOptions o;
    o.content = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/dials";
    o.extraClasses = [](rt::ClassRegistry& reg) {
        // The result of levelRow is dereferenced directly, so the chosen level must have a row in
        // the level table.
        reg.add("fixture.scene", [] { return std::make_shared<door::LevelScene>(*door::levelRow(gSceneLevel)); });
    };
    return o;
}

// Ties a family's name to its arming call, so the parameterised cases can name a family by string
// and still call the right Mainclass method.
struct FamilyOps {
    std::string arming;
    void (Mainclass::*arm)();
    std::string done;  // the container that the success sends to frame 2
};

// Looks a family up by name. The list is static, so the returned reference stays valid after the
// call.
const FamilyOps& ops(const std::string& arming) {
    static const std::vector<FamilyOps> all{
        {"puzlefun", &Mainclass::puzlefun, "cup"},     {"puzlefun1", &Mainclass::puzlefun1, "cup"},
        {"puzlefun2", &Mainclass::puzlefun2, "cup"},   {"puzlefun3", &Mainclass::puzlefun3, "cupk"},
        {"puzlefun5", &Mainclass::puzlefun5, "cup"},   {"puzlefun6", &Mainclass::puzlefun6, "cupk"},
        {"puzlefun8", &Mainclass::puzlefun8, "cup"},   {"puzlefun9", &Mainclass::puzlefun9, "cupk"},
    };
    for (auto& f : all)
        if (f.arming == arming) return f;
    // ADD_FAILURE marks the test as failed but does not stop it. The first entry is returned only
    // so that the caller still has a valid reference to go on with.
    ADD_FAILURE() << "no family " << arming;
    return all.front();
}

// gtest builds a new fixture object for each test, so each one gets its own session, trace and
// Mainclass. Clip paths given to the helpers are relative to the room, for example "cup.s1".
class PuzzleFixture : public ::testing::Test {
protected:
    app::HeadlessSession s{fixtureOptions()};
    // Borrowed from the session's root, which the session owns; set in SetUp.
    Mainclass* main = nullptr;

    // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use main without
    // checking it.
    void SetUp() override {
        ASSERT_NE(s.start(), nullptr);
        main = rt::as<Mainclass>(s.root());
        ASSERT_NE(main, nullptr);
    }

    // The scene of `level` becomes the current one, on the stage, its frame scripts run.
    void enterLevel(int level) {
        // The scene may already be off the stage, as in the timer test, which removes it itself;
        // hence the check for a parent as well as for null.
        if (main->bgClip && main->bgClip->parent()) main->bgClip->removeFromParent();
        // Must come before create, because the factory picks its level row from this variable.
        gSceneLevel = level;
        rt::ClipPtr scene = s.runtime().create("scene");
        // A fatal assertion leaves only this helper, not the calling test; the test goes on but is
        // already marked as failed.
        ASSERT_NE(scene, nullptr);
        // Taps are addressed through bgClip, so it has to point to the new scene before any dial
        // is touched.
        main->bgClip = scene;
        main->lev = level;
        s.root()->addChild(scene);
        // Runs the queued frame scripts now, so that arming finds the scene after its scripts and
        // not before them.
        s.runtime().drainScripts();
    }
    // Calls the family's method on main through the member pointer, then runs whatever scripts the
    // call left queued. Needs a current scene, so enterLevel comes first.
    void arm(const std::string& family) {
        (main->*ops(family).arm)();
        s.runtime().drainScripts();
    }
    rt::Clip* room() { return main->room(); }
    // A missing clip is reported as a non-fatal failure with its path and comes back as null, so
    // the helpers built on this check the pointer before using it.
    rt::Clip* clip(const std::string& path) {
        rt::Clip* c = room()->find(path);
        EXPECT_NE(c, nullptr) << path;
        return c;
    }
    // Gives -1 for a missing clip. Frames count from 1, so -1 matches none of the expected frames.
    int frame(const std::string& path) {
        rt::Clip* c = clip(path);
        return c ? c->currentFrame() : -1;
    }
    // Jumps straight to the frame instead of touching the clip. Tests use it for clips that a
    // condition reads, and to put a dial on a frame beyond its cycle.
    void setFrame(const std::string& path, int f) {
        if (rt::Clip* c = clip(path)) c->gotoAndStop(f);
    }
    // Touches through the session's command, the path a real run takes. Zero times does nothing,
    // which the callers rely on: a dial starts at frame 1 and needs target - 1 taps, so a target
    // of 1 needs none.
    void tap(const std::string& path, int times = 1) {
        for (int i = 0; i < times; ++i) {
            auto o = s.run("tap bgClip.baseImage." + path);
            ASSERT_EQ(o.code, 0) << o.message;
        }
    }
    // Exactly one listener is required, not at least one, so a dial that was armed twice over does
    // not pass.
    bool armed(const std::string& path) {
        rt::Clip* c = clip(path);
        return c && c->handCursor && c->listenerCount(rt::EventType::PointerDown) == 1;
    }
    // Stricter than the negation of armed: a dial that kept its hand cursor, or that has two
    // listeners, is neither armed nor silent. A missing clip is not silent either.
    bool silent(const std::string& path) {
        rt::Clip* c = clip(path);
        return c && !c->handCursor && c->listenerCount(rt::EventType::PointerDown) == 0;
    }
    // Counts the trace lines that contain the text, over the whole session so far, so a later
    // check includes earlier matches. It matches substrings: "solves level" finds a line for any
    // level.
    int traced(const std::string& text) {
        int k = 0;
        for (auto& l : s.fakes().trace.lines) k += l.find(text) != std::string::npos;
        return k;
    }
    // The flag is a member of the scene, not of Mainclass, so it has to be set after enterLevel
    // and does not carry over to the next scene.
    void setZoomFlag(bool on) { rt::as<door::LevelScene>(main->bgClip.get())->mkvar = on; }
};

// Builds a dial's path from the room, with i counting from 1: box "cup" and 3 give "cup.s3", an
// empty box and 3 give "s3".
std::string dialPath(const std::string& box, int i) {
    return (box.empty() ? "" : box + ".") + "s" + std::to_string(i);
}

// --- every rule of every family

struct RuleCase {
    const char* family;
    int level;
    const char* box;  // where the dials are: "cup", "cupk", "" for the room itself
    // Frames in one turn of a dial: it steps 1, 2, up to this number, then back to 1.
    int cycle;
    // The frame each dial must show, the first entry for s1. The length is also the number of
    // dials the test expects to be armed.
    std::vector<int> targets;
    // "none", "flag K", "zoom", "atleast CLIP..", "atleast15 CLIP", "exactly CLIP..", "panel PANEL",
    // or two of them in a row ("flag 68 atleast cc1")
    const char* condition;
    // The item the success consumes, expected in main->num afterwards; 0 means nothing is
    // consumed.
    int item;
    // Whether the room must be tweening right after the match. Only levels 17 and 24 of puzlefun1
    // set it.
    bool autoZoom = false;
};

// gtest prints a parameter through this operator; without it a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const RuleCase& c) {
    return o << c.family << " level " << c.level;
}

// Written from the rule tables, row by row, independently of controller/puzzle_rules.cpp.
const std::vector<RuleCase>& ruleCases() {
    // Built once, on the first call, and shared by the parameterised suite and the table check
    // below. A family and level pair may appear only once, since the two together form the test's
    // name.
    static const std::vector<RuleCase> cases{
        // clang-format off
        {"puzlefun", 2, "cup", 10, {4, 2, 2, 3}, "atleast place1", 0},
        {"puzlefun", 3, "cup", 10, {2, 4, 10, 8}, "flag 3", 3},
        {"puzlefun", 10, "cup", 10, {4, 2, 6, 3}, "zoom", 0},
        {"puzlefun", 11, "cup", 10, {10, 2, 7, 3}, "atleast hitpla", 0},
        {"puzlefun", 12, "cup", 10, {3, 5, 3, 4}, "zoom", 0},
        {"puzlefun", 14, "cup", 10, {5, 3, 2, 5}, "none", 0},
        {"puzlefun", 18, "cup", 4, {4, 3, 2, 1}, "zoom", 0},
        {"puzlefun", 20, "cup", 10, {7, 2, 4, 3}, "atleast pla", 0},
        {"puzlefun", 21, "cup", 10, {9, 2, 7, 3}, "panel panel7", 14},
        {"puzlefun", 25, "cup", 4, {1, 2, 3, 4}, "atleast hitpla", 0},

        {"puzlefun1", 5, "", 4, {4, 3, 2}, "panel panel3", 6},
        {"puzlefun1", 6, "cup", 4, {4, 3, 2}, "flag 7", 7},
        {"puzlefun1", 8, "cup", 10, {4, 10, 2}, "zoom", 0},
        {"puzlefun1", 13, "cup", 10, {7, 5, 3}, "flag 10", 10},
        {"puzlefun1", 15, "cup", 4, {4, 3, 2}, "zoom", 0},
        {"puzlefun1", 16, "cup", 10, {4, 10, 2}, "flag 12", 12},
        {"puzlefun1", 17, "", 6, {4, 5, 6, 2, 1, 3}, "zoom", 0, true},
        {"puzlefun1", 19, "cup", 6, {6, 5, 4, 3, 2}, "zoom", 0},
        {"puzlefun1", 22, "cup", 10, {10, 7, 2}, "atleast hitpla", 0},
        {"puzlefun1", 23, "cup", 4, {2, 3, 4}, "atleast hitpla", 0},
        {"puzlefun1", 24, "", 4, {1, 2, 3, 4}, "zoom", 0, true},

        {"puzlefun2", 26, "cup", 3, {1, 2, 3}, "atleast hitpla", 0},
        {"puzlefun2", 27, "cup", 10, {5, 4, 8, 7}, "none", 0},
        {"puzlefun2", 28, "cup", 8, {2, 5, 4, 3, 6, 8, 7}, "flag 20", 20},
        {"puzlefun2", 29, "cup", 10, {7, 3, 4, 4}, "zoom", 0},
        {"puzlefun2", 30, "cup", 10, {2, 7, 10, 3}, "exactly kk kk.s1 kk.s2", 0},
        {"puzlefun2", 31, "cup", 10, {4, 3, 8, 7}, "flag 21", 21},
        {"puzlefun2", 32, "cup", 10, {6, 5, 4, 3}, "exactly kk kk.s1", 0},
        {"puzlefun2", 33, "cup", 10, {2, 1, 4, 7}, "atleast15 hitpla", 0},
        {"puzlefun2", 34, "cup", 10, {5, 2, 3, 4}, "panel panel10", 24},
        {"puzlefun2", 35, "cup", 10, {7, 2, 5, 3}, "atleast cupk", 0},
        {"puzlefun2", 36, "cup", 10, {10, 2, 4, 9}, "zoom", 0},
        {"puzlefun2", 39, "cup", 10, {7, 2, 4, 3}, "flag 26", 26},
        {"puzlefun2", 42, "cup", 10, {9, 2, 6, 4}, "atleast hitpla", 0},
        {"puzlefun2", 45, "cup", 10, {6, 7, 3, 6}, "zoom", 0},
        {"puzlefun2", 46, "cup", 3, {3, 1, 2}, "zoom", 0},
        {"puzlefun2", 47, "cup", 10, {1, 5, 7, 8}, "flag 34", 34},
        {"puzlefun2", 49, "cup", 26, {12, 15, 22, 5}, "flag 38 atleast tv", 38},

        {"puzlefun3", 31, "cupk", 5, {2, 3, 4, 5}, "zoom", 0},
        {"puzlefun3", 35, "cupk", 5, {2, 3, 4, 5}, "atleast ct", 0},
        {"puzlefun3", 38, "cupk", 5, {4, 5, 2, 3}, "atleast s1 s2", 0},
        {"puzlefun3", 43, "cupk", 26, {12, 15, 22, 5}, "atleast hitpla", 0},
        {"puzlefun3", 46, "cupk", 26, {13, 9, 19, 19, 21}, "flag 33", 33},
        {"puzlefun3", 50, "cupk", 26, {8, 5, 12, 16, 13, 5}, "atleast mm", 0},

        {"puzlefun5", 51, "cup", 10, {6, 5, 4, 3}, "flag 41", 41},
        {"puzlefun5", 52, "cup", 10, {5, 2, 4, 3}, "zoom", 0},
        {"puzlefun5", 53, "cup", 10, {6, 2, 3, 10}, "atleast cu1 cu1.toast1", 0},
        {"puzlefun5", 54, "cup", 10, {2, 4, 3, 2}, "zoom", 0},
        {"puzlefun5", 55, "cup", 3, {1, 2, 3}, "none", 0},
        {"puzlefun5", 56, "cup", 10, {6, 2, 7, 3}, "atleast tv", 0},
        {"puzlefun5", 58, "cup", 5, {2, 3, 4, 5}, "flag 47", 47},
        {"puzlefun5", 60, "cup", 5, {2, 3, 4, 5}, "atleast heat", 0},
        {"puzlefun5", 62, "cup", 10, {2, 4, 5, 3}, "flag 53", 53},
        {"puzlefun5", 63, "cup", 10, {4, 6, 7, 5}, "flag 54", 54},
        {"puzlefun5", 64, "cup", 3, {1, 2, 3}, "atleast cc", 0},
        {"puzlefun5", 65, "cup", 10, {6, 2, 5, 7}, "flag 55", 55},
        {"puzlefun5", 66, "cup", 5, {2, 3, 4, 5}, "flag 58", 58},
        {"puzlefun5", 67, "cup", 10, {5, 4, 3, 2}, "flag 59", 59},
        {"puzlefun5", 68, "cup", 10, {7, 5, 3, 2}, "zoom", 0},
        {"puzlefun5", 69, "cup", 10, {7, 5, 6, 3}, "flag 64", 64},
        {"puzlefun5", 70, "cup", 5, {2, 3, 4, 5}, "zoom", 0},
        {"puzlefun5", 71, "cup", 10, {5, 6, 6, 3}, "flag 66", 66},
        {"puzlefun5", 72, "cup", 10, {2, 3, 2, 5}, "atleast cc", 0},
        {"puzlefun5", 73, "cup", 10, {7, 5, 4, 2}, "atleast hitpla", 0},

        {"puzlefun6", 51, "cupk", 26, {5, 19, 3, 1, 16, 5}, "atleast cc", 0},
        {"puzlefun6", 52, "cupk", 10, {7, 2, 5, 3}, "atleast hitpla", 0},
        {"puzlefun6", 58, "cupk", 26, {9, 13, 9, 19, 19, 21}, "atleast hitpla", 0},
        {"puzlefun6", 59, "cupk", 26, {19, 1, 22, 5, 13, 5}, "flag 49", 49},
        {"puzlefun6", 66, "cupk", 4, {1, 2, 3, 4}, "flag 57", 57},
        {"puzlefun6", 67, "cupk", 3, {1, 2, 3}, "none", 0},
        {"puzlefun6", 68, "cupk", 10, {10, 7, 9, 3}, "flag 63", 63},
        {"puzlefun6", 69, "cupk", 26, {5, 19, 3, 1, 16, 5, 13, 5}, "zoom", 0},
        {"puzlefun6", 72, "cupk", 10, {2, 4, 3, 4}, "flag 67", 67},
        {"puzlefun6", 74, "cupk", 26, {13, 9, 19, 19, 21}, "flag 68 atleast cc1", 68},
        {"puzlefun6", 75, "cupk", 26, {19, 1, 22, 5, 13, 5}, "atleast hitpla", 0},

        {"puzlefun8", 76, "cup", 10, {6, 5, 3, 4}, "panel panel36", 72},
        {"puzlefun8", 77, "cup", 26, {13, 9, 19, 19, 21}, "flag 74", 74},
        {"puzlefun8", 81, "cup", 26, {13, 9, 19, 19, 21}, "flag 74", 74},
        {"puzlefun8", 80, "cup", 10, {5, 4, 7, 3}, "atleast tv", 0},
        {"puzlefun8", 82, "cup", 5, {2, 3, 4, 5}, "none", 0},
        {"puzlefun8", 83, "cup", 5, {2, 3, 4, 5}, "none", 0},
        {"puzlefun8", 84, "cup", 10, {2, 5, 2, 9}, "flag 79", 79},
        {"puzlefun8", 87, "cup", 10, {6, 5, 3, 2}, "zoom", 0},
        {"puzlefun8", 88, "cup", 26, {13, 15, 18, 22, 1, 12, 5, 14, 20, 9, 24}, "flag 85", 85},
        {"puzlefun8", 90, "cup", 10, {4, 7, 2, 9}, "flag 89", 89},
        {"puzlefun8", 91, "cup", 10, {7, 2, 4, 3}, "zoom", 0},
        {"puzlefun8", 92, "cup", 26, {12, 15, 22, 5}, "zoom", 0},
        {"puzlefun8", 93, "cup", 10, {7, 5, 2, 3}, "zoom", 0},
        {"puzlefun8", 94, "cup", 26, {19, 1, 22, 5, 13, 5}, "flag 49", 49},
        {"puzlefun8", 95, "cup", 10, {2, 4, 3, 9}, "zoom", 0},
        {"puzlefun8", 97, "cup", 10, {3, 2, 4, 1}, "exactly cup.ss1 cup.ss2 cup.ss3 cup.ss4", 0},
        {"puzlefun8", 98, "cup", 10, {7, 5, 2}, "flag 99", 99},
        {"puzlefun8", 99, "cup", 10, {6, 5, 4, 3}, "zoom", 0},

        {"puzlefun9", 77, "cupk", 26, {9, 12, 15, 22, 5, 21}, "zoom", 0},
        {"puzlefun9", 78, "cupk", 26, {8, 5, 12, 16, 13, 5}, "atleast hitpla", 0},
        {"puzlefun9", 94, "cupk", 26, {8, 5, 12, 16, 13, 5}, "atleast hitpla", 0},
        {"puzlefun9", 79, "cupk", 4, {2, 3, 4}, "zoom", 0},
        {"puzlefun9", 83, "cupk", 26, {18, 5, 12, 5, 1, 19, 5, 13, 5}, "atleast hitpla1", 0},
        {"puzlefun9", 85, "cupk", 4, {2, 3, 4}, "zoom", 0},
        {"puzlefun9", 86, "cupk", 4, {2, 3, 4}, "zoom", 0},
        {"puzlefun9", 87, "cupk", 5, {2, 3, 4, 5}, "atleast cup", 0},
        {"puzlefun9", 88, "cupk", 4, {2, 3, 4}, "atleast cc", 0},
        {"puzlefun9", 93, "cupk", 26, {12, 15, 22, 5}, "atleast hitpla", 0},
        {"puzlefun9", 95, "cupk", 4, {2, 3, 4}, "flag 92", 92},
        {"puzlefun9", 96, "cupk", 4, {2, 3, 4}, "atleast hitpla", 0},
        {"puzlefun9", 100, "cupk", 4, {2, 3, 4}, "atleast hitpla", 0},
        {"puzlefun9", 98, "cupk", 4, {2, 3, 4}, "flag 98", 98},
        // clang-format on
    };
    return cases;
}

// One part of an extra condition, with what makes it fail and what makes it hold.
struct Part {
    // The kind decides where apply writes: Flag sets main->n, Zoom the scene's mkvar, ClipFrame a
    // clip in the room and Panel a clip looked up from main.
    enum Kind { Flag, Zoom, ClipFrame, Panel } kind;
    // A path for ClipFrame and Panel. For Flag and Zoom it is only a label for the failure
    // message.
    std::string name;
    // Index into main->n, used by Flag parts alone.
    int item = 0;
    // Frames that break and fulfil the part, used by ClipFrame and Panel. Frame 1 against frame 2
    // fits the common "frame 2 or later" test; the other clip modes give their own pair.
    int unmet = 1, met = 2;
};

// Reads the condition word by word. A clip mode stays in force until another one replaces it, so
// one keyword can cover several clips: "exactly kk kk.s1 kk.s2" gives three parts. "flag 68
// atleast cc1" gives a Flag part for item 68 and a ClipFrame part for cc1.
std::vector<Part> parts(const std::string& condition) {
    std::istringstream in(condition);
    std::vector<Part> out;
    std::string w, mode;
    while (in >> w) {
        // Leaves the list empty, so the loop over missing parts in the rule test runs zero times.
        if (w == "none") continue;
        if (w == "zoom") {
            out.push_back({Part::Zoom, "mkvar"});
        } else if (w == "flag") {
            // The number is read here, together with its keyword, so the main loop does not take
            // it for a clip name.
            int k = 0;
            in >> k;
            out.push_back({Part::Flag, "n" + std::to_string(k), k});
        } else if (w == "panel") {
            std::string p;
            in >> p;
            // The rule looks at the objj clip inside the panel, so "panel panel7" becomes the path
            // "panel7.objj".
            out.push_back({Part::Panel, p + ".objj"});
        } else if (w == "atleast" || w == "atleast15" || w == "exactly") {
            // A mode keyword adds no part by itself; the words after it do.
            mode = w;
        } else if (mode == "atleast") {
            out.push_back({Part::ClipFrame, w, 0, 1, 2});
        } else if (mode == "atleast15") {
            // Frame 14 is the last one below the threshold, so an off-by-one in the comparison
            // shows up.
            out.push_back({Part::ClipFrame, w, 0, 14, 15});
        } else if (mode == "exactly") {
            out.push_back({Part::ClipFrame, w, 0, 3, 2});  // past frame 2 no longer counts
        } else {
            // Reached by a clip name that stands before any mode keyword, such as a misspelt
            // keyword.
            ADD_FAILURE() << "bad condition " << condition;
        }
    }
    return out;
}

// Adds to the fixture a way to switch one part of a condition on or off, so the test can leave out
// each part in turn.
class PuzzleRules : public PuzzleFixture, public ::testing::WithParamInterface<RuleCase> {
protected:
    void apply(const Part& p, bool met) {
        switch (p.kind) {
            // Sets the flag alone; the inventory clips are not touched.
            case Part::Flag: main->n[size_t(p.item)] = met; break;
            case Part::Zoom: setZoomFlag(met); break;
            case Part::ClipFrame: setFrame(p.name, met ? p.met : p.unmet); break;
            case Part::Panel:
                // Panels belong to the page and not to the room, so the lookup starts from main.
                if (rt::Clip* c = main->find(p.name)) c->gotoAndStop(met ? p.met : p.unmet);
                break;
        }
    }
};

// Runs one rule from start to finish: untouched dials, arming, a combination one step short, a
// match with each condition part missing in turn, the real match, and last the delayed done frame.
// The order matters, because each stage starts from the dial positions the one before left behind.
TEST_P(PuzzleRules, OpensOnlyWithTheCombinationAndTheCondition) {
    const RuleCase& c = GetParam();
    const FamilyOps& f = ops(c.family);
    const int n = int(c.targets.size());
    const int last = n;
    const std::string solved = "solves level " + std::to_string(c.level);
    const std::string consumed = "consumes item";
    enterLevel(c.level);
    std::vector<Part> cond = parts(c.condition);
    // Starts with every part unmet, which also covers the approach. In levels 18 and 97 the last
    // dial's target is 1, where it already stands, so the combination shows as soon as the other
    // dials are set. The unmet condition is what keeps the container closed until the last dial is
    // moved on.
    for (auto& p : cond) apply(p, false);

    // Before the arming call a touch does nothing.
    tap(dialPath(c.box, 1));
    EXPECT_EQ(frame(dialPath(c.box, 1)), 1);

    arm(c.family);
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(armed(dialPath(c.box, i))) << "s" << i;
    // If the room has a dial beyond the rule's count, arming must have left it alone.
    if (room()->find(dialPath(c.box, n + 1))) {
        EXPECT_TRUE(silent(dialPath(c.box, n + 1)));
    }

    // Every dial at its target but the last, which stands one step short of it.
    for (int i = 1; i < last; ++i) tap(dialPath(c.box, i), c.targets[size_t(i - 1)] - 1);
    // The frame just before the target on the dial's turn. A target of 3 gives 2, one tap from the
    // start. A target of 1 is preceded by the end of the cycle: with cycle 10 that is frame 10,
    // nine taps from the start.
    const int short1 = c.targets[size_t(last - 1)] == 1 ? c.cycle : c.targets[size_t(last - 1)] - 1;
    tap(dialPath(c.box, last), short1 - 1);
    // Fatal, since the later steps count their taps from these positions.
    for (int i = 1; i < last; ++i) ASSERT_EQ(frame(dialPath(c.box, i)), c.targets[size_t(i - 1)]);
    ASSERT_EQ(frame(dialPath(c.box, last)), short1);

    // With any one part of the condition missing, the combination does nothing; turning the
    // last dial once more round brings it back.
    for (size_t miss = 0; miss < cond.size(); ++miss) {
        // Meets every part except the one at index miss, so a rule that ignored that part would
        // open here.
        for (size_t k = 0; k < cond.size(); ++k) apply(cond[k], k != miss);
        tap(dialPath(c.box, last));
        ASSERT_EQ(frame(dialPath(c.box, last)), c.targets[size_t(last - 1)]);
        EXPECT_EQ(traced(solved), 0) << "without " << cond[miss].name;
        // One tap has already been made, so cycle - 1 more complete the turn. With cycle 10 and
        // target 3 the dial goes from 2 to 3, and nine taps later it is at 2 again.
        tap(dialPath(c.box, last), c.cycle - 1);
        ASSERT_EQ(frame(dialPath(c.box, last)), short1);
    }
    // Summed up after the rounds with a missing part: none of them may have consumed an item or
    // moved the container.
    EXPECT_EQ(traced(consumed), 0);
    EXPECT_EQ(frame(f.done), 1);

    for (auto& p : cond) apply(p, true);
    // Kept for rules without an item, which must leave num as it was.
    const int numBefore = main->num;
    // With the whole condition met, the same single step that did nothing before must now open the
    // puzzle.
    tap(dialPath(c.box, last));
    EXPECT_EQ(traced(solved), 1);
    if (c.item) {
        EXPECT_EQ(main->num, c.item);
        EXPECT_EQ(traced("level " + std::to_string(c.level) + " consumes item " + std::to_string(c.item)), 1);
    } else {
        EXPECT_EQ(main->num, numBefore);
        EXPECT_EQ(traced(consumed), 0);
    }
    for (int i = 1; i <= n; ++i)
        EXPECT_TRUE(silent(dialPath(c.box, i))) << "s" << i;
    // Has to be checked before any wait, because time passing could end the tween.
    EXPECT_EQ(s.runtime().tweening(*room()), c.autoZoom);

    // Silenced dials ignore touches at once (before an auto zoom has moved the room away);
    // nothing is consumed twice.
    const int before = frame(dialPath(c.box, 1));
    tap(dialPath(c.box, 1));
    EXPECT_EQ(frame(dialPath(c.box, 1)), before);
    EXPECT_EQ(traced(consumed), c.item ? 1 : 0);

    // The done frame comes 200 ms after the match.
    EXPECT_EQ(frame(f.done), 1);
    // The wait is split into 190 and 10 ms so that a timer that fires early fails the first check
    // and one that fires late fails the second.
    s.wait(190);
    EXPECT_EQ(frame(f.done), 1);
    s.wait(10);
    EXPECT_EQ(frame(f.done), 2);
}

// gtest needs names that are unique and made of letters, digits and underscores; this gives, for
// example, puzlefun5_level51.
std::string ruleCaseName(const ::testing::TestParamInfo<RuleCase>& info) {
    return std::string(info.param.family) + "_level" + std::to_string(info.param.level);
}

INSTANTIATE_TEST_SUITE_P(PuzzleEveryRule, PuzzleRules, ::testing::ValuesIn(ruleCases()), ruleCaseName);

// Every rule of the tables is one of the cases above.
TEST(PuzzleRuleTables, EveryRuleHasACase) {
    // Listed in the order of FamilyId, since the loop uses the same index for both. A new family
    // needs its name at the position of its id.
    const char* names[] = {"puzlefun", "puzlefun1", "puzlefun2", "puzlefun3",
                           "puzlefun5", "puzlefun6", "puzlefun8", "puzlefun9"};
    // Keyed by family and level together, because one level can have a rule in two families, as
    // level 31 does in puzlefun2 and puzlefun3.
    std::set<std::pair<std::string, int>> cases, rules;
    for (auto& c : ruleCases()) cases.insert({c.family, c.level});
    for (int id = 0; id < game::dials::kFamilies; ++id) {
        const auto& f = game::dials::family(game::dials::FamilyId(id));
        EXPECT_EQ(f.arming, std::string(names[id]));
        // One rule can serve several levels; each of them needs its own case.
        for (auto& r : f.rules)
            for (int l : r.levels) rules.insert({f.arming, l});
    }
    // Fails in both directions: for a rule without a case and for a case without a rule.
    EXPECT_EQ(cases, rules);
    // A set swallows duplicates, so only the sizes reveal a case that is listed twice.
    EXPECT_EQ(cases.size(), ruleCases().size());
}

// A rule row repeats the family's arming, cycle and silencing for its level: they must agree,
// and a family names a level at most once.
TEST(PuzzleRuleTables, RowsAgreeWithTheirFamily) {
    using namespace game::dials;
    for (int id = 0; id < kFamilies; ++id) {
        const Family& f = family(FamilyId(id));
        // Starts empty for each family, since the same level may appear in different families.
        std::set<int> seen;
        for (const Rule& r : f.rules)
            for (int l : r.levels) {
                // Adds the family and level to any failure inside the loop body, as the
                // expectations themselves do not name the row.
                SCOPED_TRACE(std::string(f.arming) + " level " + std::to_string(l));
                // insert reports false when the level was already there, that is, when two rows of
                // the family claim it.
                EXPECT_TRUE(seen.insert(l).second);
                EXPECT_EQ(r.container, f.dialsIn.of(l));
                EXPECT_EQ(r.dials, f.dials.of(l));
                EXPECT_EQ(r.cycle, f.cycle.of(l));
                EXPECT_EQ(r.disarmed, f.silenced.of(l));
                EXPECT_EQ(int(r.targets.size()), r.dials);
                // Stepping keeps a dial within 1 to cycle, so a target outside that range could
                // not be reached by touches.
                for (int t : r.targets) EXPECT_TRUE(t >= 1 && t <= r.cycle) << t;
                // Where a rule tests an item's flag, the item it consumes must be that same one.
                if (r.condition.kind == Cond::ItemFlag || r.condition.kind == Cond::ItemFlagAndClip) {
                    EXPECT_EQ(r.item, r.condition.item);
                }
                // A panel condition is only required to come with some item, so the check is for
                // any number but 0.
                if (r.condition.kind == Cond::PanelContent) {
                    EXPECT_NE(r.item, 0);
                }
                // A nonzero start means the rule silences a second range of dials. It has to begin
                // right after the first range and run to the last dial, so that no dial is left
                // out: with 3 dials and disarmed at 2, it goes from 3 to 3.
                if (r.also.silenceFrom) {
                    EXPECT_EQ(r.also.silenceFrom, r.disarmed + 1);
                    EXPECT_EQ(r.also.silenceTo, r.dials);
                }
            }
    }
}

// --- arming and stepping

struct ArmCase {
    const char* family;
    int level;
    const char* box;
    // Dials expected to be armed, counted from s1. With 0 the test stops after the arming check
    // and cycle is not used.
    int armedCount;
    int cycle;
};

std::ostream& operator<<(std::ostream& o, const ArmCase& c) {
    return o << c.family << " level " << c.level;
}

class PuzzleArming : public PuzzleFixture, public ::testing::WithParamInterface<ArmCase> {};

// Levels without a rule arm the family's default and step with its default cycle; the dials run
// 1 .. L and back to 1, and never open the container.
TEST_P(PuzzleArming, ArmsTheLevelsCountAndStepsItsCycle) {
    const ArmCase& c = GetParam();
    enterLevel(c.level);
    arm(c.family);
    // Goes up to 11, the length of the longest combination among the rule cases (level 88), and
    // ends early at the first dial the fixture does not have. Dials beyond the armed count are
    // checked too and must not be armed.
    for (int i = 1; i <= 11; ++i) {
        std::string p = dialPath(c.box, i);
        if (!room()->find(p)) break;
        EXPECT_EQ(armed(p), i <= c.armedCount) << p;
    }
    if (c.armedCount == 0) return;
    std::string d = dialPath(c.box, 1);
    // The dial starts at 1, so each tap must show the next frame up to the cycle length. With
    // cycle 4 the loop sees 2, 3 and 4, and the tap after it brings back 1.
    for (int k = 2; k <= c.cycle; ++k) {
        tap(d);
        ASSERT_EQ(frame(d), k);
    }
    tap(d);
    EXPECT_EQ(frame(d), 1);
    EXPECT_EQ(frame(dialPath(c.box, 2)), 1);  // no carry to the next dial
    // Longer than the 200 ms a success takes to show, so a container opened by mistake would be on
    // frame 2 by now.
    s.wait(300);
    EXPECT_EQ(frame(ops(c.family).done), 1);
}

std::string armCaseName(const ::testing::TestParamInfo<ArmCase>& info) {
    return std::string(info.param.family) + "_level" + std::to_string(info.param.level);
}

// The count can differ between levels of one family: puzlefun9 arms five dials on level 74 and
// four on level 89. The two puzlefun1 rows expect no armed dial at all.
INSTANTIATE_TEST_SUITE_P(PuzzleDefaults, PuzzleArming,
                         ::testing::Values(ArmCase{"puzlefun", 1, "cup", 4, 10}, ArmCase{"puzlefun", 5, "cup", 4, 4},
                                           ArmCase{"puzlefun1", 1, "cup", 0, 4}, ArmCase{"puzlefun1", 7, "", 0, 4},
                                           ArmCase{"puzlefun2", 37, "cup", 4, 10},
                                           ArmCase{"puzlefun3", 40, "cupk", 4, 10},
                                           ArmCase{"puzlefun5", 57, "cup", 4, 10},
                                           ArmCase{"puzlefun6", 61, "cupk", 4, 10},
                                           ArmCase{"puzlefun8", 89, "cup", 4, 10},
                                           ArmCase{"puzlefun9", 74, "cupk", 5, 10},
                                           ArmCase{"puzlefun9", 89, "cupk", 4, 10}),
                         armCaseName);

struct OverrunCase {
    const char* family;
    int level;
    const char* box;
    int shown;  // the frame the dial shows before the touch
    int after;
};

std::ostream& operator<<(std::ostream& o, const OverrunCase& c) {
    return o << c.family << " level " << c.level << " from frame " << c.shown;
}

class PuzzleOverrun : public PuzzleFixture, public ::testing::WithParamInterface<OverrunCase> {};

// A dial showing a frame at or past its cycle length starts the cycle again at frame 1.
TEST_P(PuzzleOverrun, ADialAtOrPastItsCycleStepsToFrameOne) {
    // The dial is placed by setFrame because touches alone cannot take it past its cycle. On level
    // 55, with cycle 3, frame 2 steps to 3, while 3, 7 and 26 all go to 1. A step that wrapped
    // only on equality would send 7 to 8.
    const OverrunCase& c = GetParam();
    enterLevel(c.level);
    arm(c.family);
    std::string d = dialPath(c.box, 1);
    setFrame(d, c.shown);
    tap(d);
    EXPECT_EQ(frame(d), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    PuzzleOverrunFrames, PuzzleOverrun,
    ::testing::Values(OverrunCase{"puzlefun5", 55, "cup", 2, 3}, OverrunCase{"puzlefun5", 55, "cup", 3, 1},
                      OverrunCase{"puzlefun5", 55, "cup", 7, 1}, OverrunCase{"puzlefun5", 55, "cup", 26, 1},
                      OverrunCase{"puzlefun", 18, "cup", 10, 1}, OverrunCase{"puzlefun2", 49, "cup", 25, 26},
                      OverrunCase{"puzlefun2", 49, "cup", 26, 1}, OverrunCase{"puzlefun1", 17, "", 9, 1}),
    [](const ::testing::TestParamInfo<OverrunCase>& info) {
        // The start frame is part of the name because a level appears with several of them, and
        // gtest rejects duplicate names.
        return std::string(info.param.family) + "_level" + std::to_string(info.param.level) + "_from" +
               std::to_string(info.param.shown);
    });

// The second arming call must replace the handler and not add to it. With two handlers a single
// tap would move the dial from 1 to 3.
TEST_F(PuzzleFixture, ArmingTwiceLeavesOneStepHandler) {
    enterLevel(51);
    arm("puzlefun5");
    arm("puzlefun5");
    EXPECT_TRUE(armed("cup.s1"));
    tap("cup.s1");
    EXPECT_EQ(frame("cup.s1"), 2);
}

// Level 88 has a rule in both families: eleven dials in cup and three in cupk. The test shows that
// neither the step handlers nor a success in one container reach into the other.
TEST_F(PuzzleFixture, TwoContainersInOneRoomStepSeparately) {
    enterLevel(88);
    arm("puzlefun8");
    arm("puzlefun9");
    EXPECT_TRUE(armed("cup.s11"));
    EXPECT_TRUE(armed("cupk.s3"));
    EXPECT_FALSE(armed("cupk.s4"));
    // cup turns through 26 frames, cupk through 4; a touch moves only its own dial.
    tap("cup.s1", 4);
    tap("cupk.s1", 4);
    EXPECT_EQ(frame("cup.s1"), 5);
    EXPECT_EQ(frame("cupk.s1"), 1);
    EXPECT_EQ(frame("cup.s2"), 1);
    EXPECT_EQ(frame("cupk.s2"), 1);
    // The cupk puzzle opens by itself; cup stays closed and armed, and item 85 stays.
    main->n[85] = true;
    // The condition of the cupk rule. The flag set above belongs to the cup rule, so a success
    // that consumed the wrong family's item would show in the trace.
    setFrame("cc", 2);
    // cupk.s1 is back at 1, so 1, 2 and 3 taps give the combination 2, 3, 4.
    tap("cupk.s1");
    tap("cupk.s2", 2);
    tap("cupk.s3", 3);
    EXPECT_EQ(traced("click_fun9 solves level 88"), 1);
    EXPECT_TRUE(silent("cupk.s1"));
    EXPECT_TRUE(armed("cup.s1"));
    s.wait(200);
    EXPECT_EQ(frame("cupk"), 2);
    EXPECT_EQ(frame("cup"), 1);
    EXPECT_EQ(traced("consumes item"), 0);
    // The cup dial stood at 5 and still steps after the other container has opened.
    tap("cup.s1");
    EXPECT_EQ(frame("cup.s1"), 6);
}

struct ChainCase {
    int level;
    const char* first;   // the family whose container the other's rule reads
    const char* firstBox;
    std::vector<int> firstTargets;
    const char* second;
    const char* secondBox;
    std::vector<int> secondTargets;
    // Length of a turn of the second family's dials, used to bring a dial round to its target
    // again.
    int secondCycle;
};

std::ostream& operator<<(std::ostream& o, const ChainCase& c) {
    return o << "level " << c.level;
}

class PuzzleChain : public PuzzleFixture, public ::testing::WithParamInterface<ChainCase> {};

// Levels 35 and 87: one container's done frame is the other's condition, and it counts only
// from the moment that container shows frame 2, 200 ms after its own match.
TEST_P(PuzzleChain, TheSecondOpensOnlyOnceTheFirstIsDone) {
    // Sets the second combination too early, then opens the first container, and turns one dial of
    // the second through full rounds to have its rule checked again at chosen moments.
    const ChainCase& c = GetParam();
    enterLevel(c.level);
    setFrame("ct", 2);      // the condition of level 35's cupk
    setZoomFlag(true);      // the condition of level 87's cup
    arm(c.first);
    arm(c.second);
    // Counts its taps from frame 1, so it works only on dials that have not been turned yet.
    auto setAll = [&](const char* box, const std::vector<int>& targets) {
        for (size_t i = 0; i < targets.size(); ++i) tap(dialPath(box, int(i) + 1), targets[i] - 1);
    };
    // The second combination first: nothing.
    setAll(c.secondBox, c.secondTargets);
    EXPECT_EQ(traced("solves"), 0);
    // The first puzzle opens; within its 200 ms the second still does not count.
    setAll(c.firstBox, c.firstTargets);
    EXPECT_EQ(traced("solves level"), 1);
    const std::string second = dialPath(c.secondBox, 1);
    // A full turn lands the dial on its target again, so the rule is checked once more with the
    // first puzzle solved but its container still on frame 1.
    tap(second, c.secondCycle);
    EXPECT_EQ(traced("solves level"), 1);
    s.wait(200);
    EXPECT_EQ(frame(c.firstBox), 2);
    // The first container reaching frame 2 does not open the second by itself, although the
    // combination is showing; a touch has to trigger the check.
    EXPECT_EQ(frame(c.secondBox), 1);
    // Once it is done, a full turn of one dial brings the combination back and opens the second.
    tap(second, c.secondCycle - 1);
    EXPECT_EQ(traced("solves level"), 1);
    tap(second);
    EXPECT_EQ(traced("solves level"), 2);
    s.wait(200);
    EXPECT_EQ(frame(c.secondBox), 2);
}

INSTANTIATE_TEST_SUITE_P(PuzzleChainLevels, PuzzleChain,
                         ::testing::Values(ChainCase{35, "puzlefun3", "cupk", {2, 3, 4, 5}, "puzlefun2", "cup",
                                                     {7, 2, 5, 3}, 10},
                                           ChainCase{87, "puzlefun8", "cup", {6, 5, 3, 2}, "puzlefun9", "cupk",
                                                     {2, 3, 4, 5}, 5}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) {
                             return "level" + std::to_string(info.param.level);
                         });

// Level 67 of puzlefun6: the match silences exactly its three dials, like every other level.
TEST_F(PuzzleFixture, Level67SilencesItsThreeDials) {
    enterLevel(67);
    arm("puzlefun6");
    // The combination is 1, 2, 3 and s1 already stands at 1, so only the other two dials are
    // turned.
    tap("cupk.s2");
    tap("cupk.s3", 2);
    EXPECT_EQ(traced("click_fun6 solves level 67"), 1);
    s.wait(200);
    EXPECT_EQ(frame("cupk"), 2);
    for (const char* d : {"cupk.s1", "cupk.s2", "cupk.s3"}) EXPECT_TRUE(silent(d)) << d;
    // Three taps are a full turn here, so a dial that was still live would come back to 3 as well.
    // It would also match again on the way, and the trace count below would then be 2.
    tap("cupk.s3", 3);
    EXPECT_EQ(frame("cupk.s3"), 3);
    EXPECT_EQ(traced("click_fun6 solves level 67"), 1);
}

// --- the success timer

// The 200 ms belong to the scene: a scene taken off the stage in between never opens, and a
// later scene's container is not touched by the old timer.
TEST_F(PuzzleFixture, TheDoneFrameTimerGoesWithTheScene) {
    enterLevel(14);
    arm("puzlefun");
    // Taken after arming and before the match, so the comparisons below see only the success
    // timer, whatever else is pending.
    const size_t idle = s.runtime().pendingTimers();
    // Sets 5, 3, 2, 5. Level 14 has no extra condition, so the last tap alone starts the timer.
    tap("cup.s1", 4);
    tap("cup.s2", 2);
    tap("cup.s3", 1);
    tap("cup.s4", 4);
    ASSERT_EQ(traced("click_fun solves level 14"), 1);
    EXPECT_EQ(s.runtime().pendingTimers(), idle + 1);
    // Holding the pointer keeps the old scene alive after enterLevel replaces main->bgClip; oldCup
    // is a plain pointer into it and is read at the end.
    rt::ClipPtr old = main->bgClip;
    rt::Clip* oldCup = old->find("baseImage.cup");
    old->removeFromParent();
    // The timer must be gone as soon as the scene leaves the stage, not only when it would have
    // fired.
    EXPECT_EQ(s.runtime().pendingTimers(), idle);
    enterLevel(14);
    // Well past the 200 ms, so a surviving timer would have moved one of the two containers.
    s.wait(300);
    EXPECT_EQ(oldCup->currentFrame(), 1);
    EXPECT_EQ(frame("cup"), 1);
}

// --- conditions read at the check

struct MissingCase {
    const char* family;
    int level;
    const char* box;
    std::vector<int> targets;
    const char* condition;  // as in the rule cases, all parts met
    const char* removed;    // clip taken out of the room (or of the page, for a panel)
    // The text expected in the trace, and again after "missing name: " in the failed tap's
    // message.
    const char* trace;
};

std::ostream& operator<<(std::ostream& o, const MissingCase& c) {
    return o << c.family << " level " << c.level << " without " << c.removed;
}

class PuzzleMissingClip : public PuzzleFixture, public ::testing::WithParamInterface<MissingCase> {};

// A condition on a clip that is not there is false, with a trace line naming it.
TEST_P(PuzzleMissingClip, IsFalseAndTraced) {
    // Meets the whole condition first and only then removes one clip, so the missing clip is the
    // one thing that can keep the puzzle closed.
    const MissingCase& c = GetParam();
    enterLevel(c.level);
    for (auto& p : parts(c.condition)) {
        if (p.kind == Part::Flag) main->n[size_t(p.item)] = true;
        if (p.kind == Part::Zoom) setZoomFlag(true);
        if (p.kind == Part::ClipFrame) setFrame(p.name, p.met);
        if (p.kind == Part::Panel) main->find(p.name)->gotoAndStop(2);
    }
    std::string removed = c.removed;
    // rfind with position 0 tests for a prefix. Panels are looked up from main, other clips from
    // the room.
    rt::Clip* gone = removed.rfind("panel", 0) == 0 ? main->find(removed) : room()->find(removed);
    ASSERT_NE(gone, nullptr);
    // Comes after the frames are set, because setFrame reports a missing clip as a failure.
    gone->removeFromParent();
    arm(c.family);
    // The headless run fails at the tap that tests the condition, naming the clip.
    std::string failed;
    // Calls the session directly instead of using tap, which asserts that the command succeeds;
    // here one touch is expected to fail. On level 97 the last target is 1 and needs no tap, so
    // the failing touch is the last one on s3.
    for (size_t i = 0; i < c.targets.size(); ++i)
        for (int k = 0; k < c.targets[i] - 1; ++k)
            if (auto o = s.run("tap bgClip.baseImage." + dialPath(c.box, int(i) + 1)); o.code != 0) failed += o.message;
    // Exactly one line, because the condition is read only when the combination is complete, and
    // that happens once.
    EXPECT_EQ(traced(c.trace), 1);
    EXPECT_EQ(traced("solves level"), 0);
    EXPECT_NE(failed.find(std::string("missing name: ") + c.trace), std::string::npos) << failed;
}

INSTANTIATE_TEST_SUITE_P(
    PuzzleMissingClips, PuzzleMissingClip,
    ::testing::Values(
        MissingCase{"puzlefun5", 53, "cup", {6, 2, 3, 10}, "atleast cu1 cu1.toast1", "cu1.toast1",
                    "puzzles: no clip cu1.toast1 in room for level 53"},
        MissingCase{"puzlefun2", 30, "cup", {2, 7, 10, 3}, "exactly kk kk.s1 kk.s2", "kk",
                    "puzzles: no clip kk in room for level 30"},
        MissingCase{"puzlefun8", 97, "cup", {3, 2, 4, 1}, "exactly cup.ss1 cup.ss2 cup.ss3 cup.ss4", "cup.ss4",
                    "puzzles: no clip cup.ss4 in room for level 97"},
        MissingCase{"puzlefun6", 74, "cupk", {13, 9, 19, 19, 21}, "flag 68 atleast cc1", "cc1",
                    "puzzles: no clip cc1 in room for level 74"},
        MissingCase{"puzlefun8", 76, "cup", {6, 5, 3, 4}, "panel panel36", "panel36",
                    "puzzles: no clip panel36.objj on the page for level 76"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) {
        return std::string(info.param.family) + "_level" + std::to_string(info.param.level);
    });

TEST_F(PuzzleFixture, ArmingTracesAMissingDialAndArmsTheOthers) {
    enterLevel(51);
    // Removed before arming, so it is the arming call itself that meets the gap.
    room()->find("cup.s4")->removeFromParent();
    arm("puzlefun5");
    EXPECT_EQ(traced("puzzles: no clip cup.s4 in room for level 51"), 1);
    // The whole list is compared, so a report about any other dial would fail as well.
    EXPECT_EQ(s.runtime().takeMissingNames(), std::vector<std::string>{"puzzles: no clip cup.s4 in room for level 51"});
    EXPECT_TRUE(armed("cup.s3"));
}

// Later frames than 2 count for "frame 2 or later"; the threshold of level 33 is frame 15.
struct LaterCase {
    const char* family;
    int level;
    std::vector<int> targets;
    const char* clip;
    // The frame the clip is put on before the dials are turned.
    int shown;
    bool opens;
};

std::ostream& operator<<(std::ostream& o, const LaterCase& c) {
    return o << c.family << " level " << c.level << " " << c.clip << " at " << c.shown;
}

class PuzzleLaterFrames : public PuzzleFixture, public ::testing::WithParamInterface<LaterCase> {};

// Turns the dials of cup to the full combination with the clip already in place, so the match
// depends on that clip's frame alone.
TEST_P(PuzzleLaterFrames, CountFromTheThreshold) {
    const LaterCase& c = GetParam();
    enterLevel(c.level);
    setFrame(c.clip, c.shown);
    arm(c.family);
    for (size_t i = 0; i < c.targets.size(); ++i) tap(dialPath("cup", int(i) + 1), c.targets[i] - 1);
    EXPECT_EQ(traced("solves level"), c.opens ? 1 : 0);
}

// Level 33 is tried on both sides of its threshold, at 14 and at 20. Level 53 reads two clips, so
// cu1 on a late frame is not enough while the other stays on frame 1.
INSTANTIATE_TEST_SUITE_P(
    PuzzleThresholds, PuzzleLaterFrames,
    ::testing::Values(LaterCase{"puzlefun", 11, {10, 2, 7, 3}, "hitpla", 20, true},
                      LaterCase{"puzlefun2", 33, {2, 1, 4, 7}, "hitpla", 14, false},
                      LaterCase{"puzlefun2", 33, {2, 1, 4, 7}, "hitpla", 20, true},
                      LaterCase{"puzlefun5", 53, {6, 2, 3, 10}, "cu1", 9, false}),  // toast1 still at 1
    [](const ::testing::TestParamInfo<LaterCase>& info) {
        return std::string(info.param.family) + "_level" + std::to_string(info.param.level) + "_at" +
               std::to_string(info.param.shown);
    });

// --- consumption goes through the inventory

TEST_F(PuzzleFixture, TheConsumedItemLeavesTheInventory) {
    // Fills the slot pos1 with item 41 by hand, then solves level 51, whose rule consumes that
    // item, and looks at what is left in the inventory clips.
    enterLevel(51);
    rt::Clip* inv = main->find("inventory");
    ASSERT_NE(inv, nullptr);
    inv->child("pos1")->fields().set("free", "1");
    inv->child("pos1")->fields().set("objId", "41");
    inv->child("obj41")->setVisible(true);
    // The flag is also the rule's condition; without it the combination would do nothing.
    main->n[41] = true;
    arm("puzlefun5");
    // From frame 1, taps of 5, 4, 3 and 2 give the combination 6, 5, 4, 3.
    tap("cup.s1", 5);
    tap("cup.s2", 4);
    tap("cup.s3", 3);
    tap("cup.s4", 2);
    EXPECT_EQ(main->num, 41);
    EXPECT_FALSE(inv->child("obj41")->visible());
    // The fallback "?" keeps a field that has disappeared apart from one that was reset to "0".
    EXPECT_EQ(inv->child("pos1")->fields().get("objId").value_or("?"), "0");
    EXPECT_TRUE(main->n[41]);  // the flag stays set
}

}  // namespace
