// Self-stepping switches: every catalogue row, in its own drawing, in the room of a level scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "clips/switches.h"
#include "app/classes.h"
#include "platform/ttf_text.h"
#include "tests/fixtures/clips_switches/clip_host.h"
#include "text_fit.h"

namespace clips {
// Rows print as their class in test names and messages.
inline void PrintTo(const SwitchRow* r, std::ostream* os) {
    *os << r->className;
}
}  // namespace clips

namespace {

using clip_host::Host;
using clip_host::thing;
using clips::RoomAction;
using clips::StepMode;
using clips::SwitchFrame;
using clips::SwitchRow;
using rt::Clip;
using rt::EventType;

// The switch classes as the game's design lists them.
const char* const kSwitchClasses[] = {
    "CVGJHFHJ_937", "YJJYGJYGJ_1267", "_9lio__1089", "asrefecopy_804", "bhgbh_713", "cguocopy4_107",
    "d_f_689", "fgfvgcopy2_1383", "fgfvgcopy7_494", "fgvf_1402", "fgvgf_883", "fvgf_1243", "gbhcopy6_176",
    "gfcdg_303", "gfdvg_1380", "ghbnghcopy2_221", "gnjghbjcopy2_633", "gnjghbjcopy_1393", "gvfcdgfc_1168",
    "gvfcdgfccopy_1170", "hbj_357", "hcvncncopy_798", "hg_229", "hgbh_881", "hggbhhnn_683", "hgn_1095",
    "hnjmghnghgg_1151", "jhgbj_966", "jhgjfvfcopy3_1241", "jhgjfvfcopy3_1544", "jhhbjjnnh_461", "jhj_1410",
    "jhjhukcopy4_113", "jhjhukcopy4_1266", "jhjj_1269", "jhjm_930", "jhjncopy_392", "jhnjmhjcopy2_1087",
    "jhycopy_865", "jhzmvnxcvnxcvc_989", "jhzmvnxcvnxcvccopy2_329", "jhzmvnxcvnxcvccopy_650", "jjh_618",
    "jjyhbjncopy2_1191", "jnhj_439", "kiolocopy2_1198", "kjgb_443", "nbg_1148", "nbhnjhj_780", "nbvcbv_605",
    "nhgbhn_775", "nvxcmvnmxcv_1297", "sgtdrth_802", "uiot7iuoui_760", "vxcvmxcnv_822", "vxcvnxcvcopy13_742",
    "vxcvnxcvcopy17_522", "vxcvnxcvcopy20_528", "vxcvnxcvcopy2_1021", "vxcvnxcvcopy3_1018",
    "vxcvnxcvcopy5_1035", "vxvcvncvc_1005",
};

// Collects the addresses of the catalogue's own rows, all of them when `keep` is null. Nothing is
// copied, so the catalogue must keep its rows in place for as long as the parameterised tests hold
// these pointers.
std::vector<const SwitchRow*> rows(bool (*keep)(const SwitchRow&) = nullptr) {
    std::vector<const SwitchRow*> out;
    for (const SwitchRow& r : clips::switchCatalogue())
        if (!keep || keep(r)) out.push_back(&r);
    return out;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, and wants each name
// once in a suite. The class names meet both rules, so they serve as they are.
std::string rowName(const testing::TestParamInfo<const SwitchRow*>& info) {
    return info.param->className;
}

// Frame 1 is left out because a switch is already on it when it is made. The frames come in the
// row's order, and walk() takes the last entry as the final one, so a row must list its frames in
// ascending order.
std::vector<const SwitchFrame*> laterFrames(const SwitchRow& r) {
    std::vector<const SwitchFrame*> out;
    for (const SwitchFrame& f : r.frames)
        if (f.frame > 1) out.push_back(&f);
    return out;
}

// Starts from 1, so a row with nothing scripted after frame 1 gives 1, while one scripted on
// frames 7 and 8 gives 8.
int lastScripted(const SwitchRow& r) {
    int last = 1;
    for (const SwitchFrame& f : r.frames) last = std::max(last, f.frame);
    return last;
}

// Here open() is asked of the row alone, with no room or inventory at hand: it tells whether the
// row has a condition at all, not whether that condition holds just now.
bool gated(const SwitchRow& r) {
    return !r.gate.open();
}

// --- the catalogue as a whole

TEST(SwitchCatalogue, EveryClassHasARowAndEveryRowAClass) {
    // A set drops duplicates, so a class listed twice would bring the size below 62 and stop the
    // test here.
    std::set<std::string> listed(std::begin(kSwitchClasses), std::end(kSwitchClasses));
    ASSERT_EQ(listed.size(), 62u);
    std::set<std::string> inRows, handlers;
    rt::ClassRegistry reg;
    game::registerGameClasses(reg);
    for (const SwitchRow& r : clips::switchCatalogue()) {
        EXPECT_TRUE(inRows.insert(r.className).second) << "two rows for " << r.className;
        EXPECT_TRUE(handlers.insert(r.handler).second) << "click handler " << r.handler << " twice";
        EXPECT_TRUE(listed.count(r.className)) << "row " << r.className << " is no switch class";
        auto made = reg.make(r.className);
        auto* sw = rt::as<clips::SelfSteppingSwitch>(made.get());
        ASSERT_NE(sw, nullptr) << r.className << " is not registered as a switch";
        // Compares addresses, not contents: the instance made by the registry and the lookup by
        // name must both lead to this very row, not to an equal copy.
        EXPECT_EQ(&sw->row(), &r);
        EXPECT_EQ(clips::findSwitch(r.className), &r);
    }
    // The loop above shows that no row lacks a listed class. This is the other direction, and with
    // the check for double rows it makes the match one to one.
    for (auto& c : listed) EXPECT_TRUE(inRows.count(c)) << "no row for " << c;
}

TEST(SwitchCatalogue, CountsOfTheKind) {
    int next = 0, play = 0, gates = 0, offering = 0, frameOneOnly = 0, consuming = 0;
    std::vector<int> doneFrames;
    for (const SwitchRow& r : clips::switchCatalogue()) {
        (r.step == StepMode::Next ? next : play)++;
        // gated() adds 0 or 1. Gates, offers and consumed items overlap in the same rows, so of
        // these totals only the two step modes add up to the whole catalogue: 58 + 4 = 62.
        gates += gated(r);
        auto later = laterFrames(r);
        frameOneOnly += later.empty();
        for (auto* f : later) {
            // The comma keeps both actions under the one `if`, so doneFrames gets exactly one
            // entry for each offer counted.
            if (f->offers) ++offering, doneFrames.push_back(f->frame);
            consuming += f->consumes != 0;
        }
    }
    EXPECT_EQ(next, 58);
    EXPECT_EQ(play, 4);
    EXPECT_EQ(gates, 6);
    EXPECT_EQ(offering, 35);
    EXPECT_EQ(frameOneOnly, 24);
    EXPECT_EQ(consuming, 2);
    // Of the 35 offers, 30 are made on frame 2 and 2 on frame 3. The remaining 3 come on later
    // frames, such as the well's on frame 8.
    EXPECT_EQ(std::count(doneFrames.begin(), doneFrames.end(), 2), 30);
    EXPECT_EQ(std::count(doneFrames.begin(), doneFrames.end(), 3), 2);
}

// Each class has its own drawing; a room may add looks of its own for the same behaviour.
TEST(SwitchCatalogue, EachClassHasItsDrawingInTheGame) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    for (const char* cls : kSwitchClasses) {
        int count = 0;
        clip_host::symbolOf(*lib, cls, &count);
        EXPECT_GE(count, 1) << cls;
        // The class's own drawing is looked up by library name, the class name after "switch.". It
        // must also name the class in return, so a drawing filed under the wrong name fails.
        const rt::Symbol* own = lib->find(std::string("switch.") + cls);
        ASSERT_NE(own, nullptr) << cls;
        EXPECT_EQ(own->className, cls);
    }
}

// The labels drawn on the switches, reveal clips and holders stay on one line in their boxes.
TEST(SwitchCatalogue, TheirTextsFitTheirBoxes) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    // Symbols are picked by the folder of the file they were loaded from, so a new drawing in one
    // of these three folders is checked without being listed here.
    int checked = text_fit::expectTextsFit(*lib, [](const std::string&, const rt::Symbol& sym) {
        const std::string& f = sym.file;
        return f.find("/clips/switches/") != std::string::npos || f.find("/clips/reveal/") != std::string::npos ||
               f.find("/clips/holders/") != std::string::npos;
    });
    // A lower bound, so that a filter that no longer matches anything cannot pass by checking
    // nothing.
    EXPECT_GE(checked, 10) << "the labels of the panels, lamps and boxes";
}

// --- each row in its drawing

class SwitchRowTest : public ::testing::TestWithParam<const SwitchRow*> {
protected:
    // GoogleTest builds a new fixture for each test, so every row starts with its own room and
    // inventory.
    Host h;
    const SwitchRow& row() const { return *GetParam(); }
    const rt::Symbol& drawing() {
        const rt::Symbol* s = clip_host::symbolOf(h.rt().library(), row().className);
        EXPECT_NE(s, nullptr);
        return *s;
    }

    // Makes the gate hold: the room's clip at frame 2, or the item picked up.
    void openGate() {
        // Frame 2 is the lowest that satisfies a room gate, whose condition is ">= 2". A null
        // roomClip or an itemFlag of 0 means no such condition, so for an ungated row this method
        // does nothing and the same tests can serve every row.
        if (row().gate.roomClip) h.roomClip(row().gate.roomClip)->gotoAndStop(2);
        if (row().gate.itemFlag) h.pickUp(row().gate.itemFlag);
    }

    // Frames the effects of `f` leave behind, as seen right after entering it.
    void expectEntered(Clip* sw, const SwitchFrame& f) {
        SCOPED_TRACE("frame " + std::to_string(f.frame));
        EXPECT_EQ(sw->currentFrame(), f.frame);
        // A scripted frame that does not stop must leave the switch playing, as the winch does on
        // frame 7.
        EXPECT_EQ(sw->isPlaying(), !f.stops);
        if (f.offers) { EXPECT_TRUE(Host::wired(sw->child(thing(f.offers)))); }
        if (f.consumes) {
            EXPECT_FALSE(h.inInventory(f.consumes));
            // Consuming takes the item out of the inventory but leaves its flag. The gate reads
            // the flag, so the switch still answers clicks afterwards.
            EXPECT_TRUE(h.main()->n[size_t(f.consumes)]) << "the flag stays set";
        }
        if (f.target) { EXPECT_EQ(h.roomClip(f.target)->currentFrame(), 2); }
        // The zoom must have started in the same step that entered the frame, so this has to be
        // asked before time passes and the tween ends.
        if (f.action == RoomAction::StopAtTwoThenAutoZoom) { EXPECT_TRUE(h.rt().tweening(*h.room())); }
    }
    // The counterpart of expectEntered: none of the effects of `f` may show before its frame is
    // reached.
    void expectNotYet(Clip* sw, const SwitchFrame& f) {
        SCOPED_TRACE("before frame " + std::to_string(f.frame) + ", on " + std::to_string(sw->currentFrame()));
        if (f.offers) { EXPECT_FALSE(Host::wired(sw->child(thing(f.offers)))); }
        // This can hold only if the consumed item is the gate's own, since openGate() picks up no
        // other.
        if (f.consumes) { EXPECT_TRUE(h.inInventory(f.consumes)); }
        // The target must still rest on frame 1. openGate() moves the gate's clip to 2, so a row
        // whose gate and target were the same clip would fail here.
        if (f.target) { EXPECT_EQ(h.roomClip(f.target)->currentFrame(), 1); }
    }

    // Frames already passed are skipped, because expectEntered compares with the frame the switch
    // is on now. With scripts on 7 and 8 and the switch on 7, frame 7 is checked as entered and 8
    // as still to come.
    void check(Clip* sw, const std::vector<const SwitchFrame*>& later, int frame) {
        for (auto* f : later) {
            if (f->frame == frame) expectEntered(sw, *f);
            if (f->frame > frame) expectNotYet(sw, *f);
        }
    }

    // Clicks the switch along to its last frame, checking every scripted frame on the way.
    void walk(Clip* sw) {
        Clip* zs = sw->child("zs");
        ASSERT_NE(zs, nullptr);
        auto later = laterFrames(row());
        int last = sw->totalFrames();
        if (row().step == StepMode::Next) {
            // In Next mode each tap moves exactly one frame, so a drawing of 8 frames takes 7
            // taps. The gate must already hold, or the first tap would leave the switch on frame
            // 1.
            for (int frame = 2; frame <= last; ++frame) {
                ASSERT_TRUE(h.tap(zs)) << "zs cannot be touched on frame " << sw->currentFrame();
                ASSERT_EQ(sw->currentFrame(), frame);
                EXPECT_FALSE(sw->isPlaying());
                check(sw, later, frame);
            }
            return;
        }
        // In Play mode one tap starts the switch and the ticks carry it on to the end.
        ASSERT_TRUE(h.tap(zs));
        // The guard ends the loop if the switch stops early, so that a stuck switch fails the
        // assertion below instead of hanging the run.
        for (int guard = 0; guard < 100 && sw->currentFrame() < last; ++guard) {
            int frame = sw->currentFrame();
            check(sw, later, frame);
            if (frame < lastScripted(row())) { EXPECT_TRUE(sw->isPlaying()) << "plays on through frame " << frame; }
            h.rt().tick();
        }
        ASSERT_EQ(sw->currentFrame(), last);
        // The loop leaves as soon as the last frame is reached, without checking it, so that is
        // done here. It needs at least one scripted frame after the first, which a Play row must
        // therefore have.
        expectEntered(sw, *later.back());
    }
};

TEST_P(SwitchRowTest, ItsDrawingCarriesWhatItsRowNeeds) {
    const rt::Symbol& sym = drawing();
    auto kids = clip_host::namedChildren(sym);
    // Builds the exact set of names the drawing may have: the click target, the offered things and
    // the row's other children. A missing child and an extra one both make the sets differ.
    std::set<std::string> want{"zs"};
    for (auto* f : laterFrames(row()))
        if (f->offers) want.insert(thing(f->offers));
    for (const char* c : row().children)
        if (c) want.insert(c);
    EXPECT_EQ(clip_host::names(kids), want) << "exactly the named children of its row";
    for (auto& k : kids) EXPECT_EQ(k.places, 1) << k.name << " keeps one instance across its frames";

    const clip_host::Named* zs = clip_host::named(kids, "zs");
    ASSERT_NE(zs, nullptr);
    // A span from 1 with `last` 0 has no end, so the click target is there on whichever frame the
    // switch rests.
    EXPECT_TRUE(zs->span.first == 1 && zs->span.last == 0) << "zs lives on every frame";
    EXPECT_GE(sym.frames, lastScripted(row()));
    // A row with no later script gives no frame count to compare with, so only the minimum of two
    // states is required. Otherwise a frame beyond the last scripted one would have no script to
    // stop on.
    if (laterFrames(row()).empty())
        EXPECT_GE(sym.frames, 2) << "a switch shows its states";
    else
        EXPECT_EQ(sym.frames, lastScripted(row())) << "it ends on its last scripted frame, where it stops";
    for (auto* f : laterFrames(row())) {
        if (!f->offers) continue;
        const clip_host::Named* t = clip_host::named(kids, thing(f->offers));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->span.first, f->frame) << "the reward appears on its done frame";
        // Asking for the final frame alone is enough here: the span starts on the done frame, as
        // just checked, and reaches the end.
        EXPECT_TRUE(t->span.covers(sym.frames, sym.frames)) << "and stays";
    }
    for (const char* c : row().children) {
        if (!c) continue;
        const clip_host::Named* k = clip_host::named(kids, c);
        ASSERT_NE(k, nullptr) << c;
        EXPECT_TRUE(k->span.covers(sym.frames, sym.frames)) << c << " is there in the switch's last state";
    }
}

TEST_P(SwitchRowTest, FrameOneStopsAndWiresItsClickTargetAtOnce) {
    Clip* sw = h.add(row().className);
    ASSERT_NE(sw, nullptr);
    Clip* zs = sw->child("zs");
    ASSERT_NE(zs, nullptr);
    // No timer turn yet: the wiring needs nothing of the controller.
    EXPECT_EQ(sw->currentFrame(), 1);
    EXPECT_FALSE(sw->isPlaying());
    EXPECT_TRUE(zs->handCursor);
    // Exactly one listener: wiring the target twice would run two steps for one click.
    EXPECT_EQ(zs->listenerCount(EventType::Click), 1u);
    EXPECT_FALSE(zs->hasEventListener(EventType::PointerDown));
    // Lets the clock run without a click, so a frame 1 that failed to stop would show by moving
    // on.
    h.ticks(3);
    EXPECT_EQ(sw->currentFrame(), 1) << "nothing moves it but a click";
    for (auto& c : sw->children())
        if (c.get() != zs) { EXPECT_FALSE(c->hasEventListener(EventType::PointerDown)) << c->name() << " is wired on frame 1"; }
    // The listener is the class's own click handler, by name.
    zs->removeEventListener(EventType::Click, {sw, row().handler, {}});
    // The removal just above names the target and the handler. Had the class wired its click under
    // another handler name, that listener would still be here.
    EXPECT_FALSE(zs->hasEventListener(EventType::Click));
}

TEST_P(SwitchRowTest, ClicksWalkItThroughItsScriptedFrames) {
    Clip* sw = h.add(row().className);
    ASSERT_NE(sw, nullptr);
    openGate();
    walk(sw);
}

TEST_P(SwitchRowTest, PastItsLastFrameItStaysAndRunsNoScriptAgain) {
    Clip* sw = h.add(row().className);
    ASSERT_NE(sw, nullptr);
    openGate();
    walk(sw);
    // A fatal assertion inside walk() returns only from walk(). Without this check the test would
    // go on with a switch that is not on its last frame.
    if (HasFatalFailure()) return;
    int last = sw->totalFrames();
    // Undo what the scripts did, so that a second run would show.
    for (auto* f : laterFrames(row())) {
        if (f->offers) h.unwire(sw->child(thing(f->offers)));
        if (f->consumes) h.giveAgain(f->consumes);
        // The target goes back to frame 1, so a second run of the script would show as a move to
        // 2.
        if (f->target) h.roomClip(f->target)->gotoAndStop(1);
    }
    // A zoom still running from the walk would look like a second one in the check below.
    h.wait(1000);  // let the auto zoom end
    for (int i = 0; i < 3; ++i) {
        h.click(sw->child("zs"));
        // Enough ticks for a switch that began to play again to be seen off its last frame or
        // still moving.
        h.ticks(30);
        EXPECT_EQ(sw->currentFrame(), last);
        EXPECT_FALSE(sw->isPlaying()) << "a play step from the last frame would wrap round to frame 1";
    }
    for (auto* f : laterFrames(row())) {
        if (f->offers) { EXPECT_FALSE(Host::wired(sw->child(thing(f->offers)))) << "offered twice"; }
        if (f->consumes) { EXPECT_TRUE(h.inInventory(f->consumes)) << "consumed twice"; }
        if (f->target) { EXPECT_EQ(h.roomClip(f->target)->currentFrame(), 1) << "acted twice"; }
        if (f->action == RoomAction::StopAtTwoThenAutoZoom) { EXPECT_FALSE(h.rt().tweening(*h.room())) << "zoomed twice"; }
    }
    EXPECT_TRUE(sw->child("zs")->handCursor) << "zs keeps answering clicks";
}

// Runs the suite once for every row, since rows() without a filter keeps them all.
INSTANTIATE_TEST_SUITE_P(Switch, SwitchRowTest, ::testing::ValuesIn(rows()), rowName);

// --- the gated switches

class SwitchGateTest : public SwitchRowTest {};

TEST_P(SwitchGateTest, AClosedGateTakesTheClickAndChangesNothing) {
    Clip* sw = h.add(row().className);
    ASSERT_NE(sw, nullptr);
    Clip* zs = sw->child("zs");
    // The unrelated item must not be the one the gate asks for: the switch gated by n4 gets 78,
    // the others get 4.
    int other = row().gate.itemFlag == 4 ? 78 : 4;
    h.pickUp(other);  // some other item in the inventory: a gate is not "any item"
    // The taps must succeed although nothing follows: the target is touchable, and it is the
    // handler that refuses the step.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.tap(zs));
    h.ticks(20);
    EXPECT_EQ(sw->currentFrame(), 1);
    EXPECT_FALSE(sw->isPlaying());
    EXPECT_TRUE(zs->handCursor) << "no sign to the player";
    EXPECT_TRUE(h.inInventory(other));
    // On frame 1 the reward is not even a child of the switch, which is stricter than being there
    // unwired.
    for (auto* f : laterFrames(row()))
        if (f->offers) { EXPECT_EQ(sw->child(thing(f->offers)), nullptr); }

    openGate();
    ASSERT_TRUE(h.tap(zs));
    EXPECT_EQ(sw->currentFrame(), 2) << "the first click once the gate holds steps it";
    // Only a Play row with scripted frames beyond 2 is still moving after this tap. The chest,
    // which runs to frame 13, is; a Next row rests.
    EXPECT_EQ(sw->isPlaying(), row().step == StepMode::Play && lastScripted(row()) > 2);
}

// Deriving from SwitchRowTest shares its helpers but not its tests: GoogleTest binds each TEST_P
// to the suite it names, so only the gate test runs for these rows.
INSTANTIATE_TEST_SUITE_P(Switch, SwitchGateTest, ::testing::ValuesIn(rows(gated)), rowName);

// Gated switches that take two steps or more before their done frame.
class SwitchRegateTest : public SwitchRowTest {
protected:
    // Undoes openGate() but clears the item's flag directly and leaves the item in the inventory,
    // so it is the flag alone that shuts the gate.
    void closeGate() {
        if (row().gate.roomClip) h.roomClip(row().gate.roomClip)->gotoAndStop(1);
        if (row().gate.itemFlag) h.main()->n[size_t(row().gate.itemFlag)] = false;
    }
};

TEST_P(SwitchRegateTest, TheGateIsTestedAtEveryClick) {
    Clip* sw = h.add(row().className);
    ASSERT_NE(sw, nullptr);
    openGate();
    ASSERT_TRUE(h.tap(sw->child("zs")));
    ASSERT_EQ(sw->currentFrame(), 2);
    closeGate();
    // The tap is taken on frame 2 with the gate closed again. A switch that tested its gate only
    // on the first click would move to 3.
    ASSERT_TRUE(h.tap(sw->child("zs")));
    EXPECT_EQ(sw->currentFrame(), 2);
    if (row().gate.roomClip) h.roomClip(row().gate.roomClip)->gotoAndStop(2);
    // Setting the flag is enough to reopen the gate, as closeGate() left the item where it was.
    if (row().gate.itemFlag) h.main()->n[size_t(row().gate.itemFlag)] = true;
    ASSERT_TRUE(h.tap(sw->child("zs")));
    EXPECT_EQ(sw->currentFrame(), 3);
}

INSTANTIATE_TEST_SUITE_P(Switch, SwitchRegateTest,
                         ::testing::ValuesIn(rows([](const SwitchRow& r) {
                             // The test needs a step still to take from frame 2 and a switch that
                             // waits for it. That leaves out jnhj_439, done on frame 2, and the
                             // chest, which plays on by itself.
                             return gated(r) && r.step == StepMode::Next && lastScripted(r) >= 3;
                         })),
                         rowName);

TEST(SwitchGates, TheSixGates) {
    std::set<std::string> got;
    // Each condition becomes one line of text in a set, so the order of the rows does not matter,
    // and a new, lost or changed gate shows by name in the failure message.
    for (const SwitchRow& r : clips::switchCatalogue()) {
        if (r.gate.roomClip) got.insert(std::string(r.className) + ": " + r.gate.roomClip + " >= 2");
        if (r.gate.itemFlag) got.insert(std::string(r.className) + ": n" + std::to_string(r.gate.itemFlag));
    }
    EXPECT_EQ(got, (std::set<std::string>{"fgvgf_883: cc >= 2", "jjh_618: cc >= 2", "hggbhhnn_683: gril >= 2",
                                          "jhj_1410: hitpla >= 2", "nbg_1148: n4", "jnhj_439: n78"}));
}

TEST(SwitchCatalogue, TheLevelsTheRulesTieThemTo) {
    std::set<std::string> got;
    for (const SwitchRow& r : clips::switchCatalogue())
        if (r.level) got.insert(std::string(r.className) + ": " + std::to_string(r.level));
    EXPECT_EQ(got, (std::set<std::string>{
                       "bhgbh_713: 68", "cguocopy4_107: 98", "fgfvgcopy2_1383: 21", "gfdvg_1380: 21",
                       "ghbnghcopy2_221: 90", "jhgjfvfcopy3_1544: 65", "jhjm_930: 53", "jhycopy_865: 58",
                       "kjgb_443: 81", "nbhnjhj_780: 62", "nbvcbv_605: 74", "nhgbhn_775: 63", "nvxcmvnmxcv_1297: 28",
                       "vxcvnxcvcopy13_742: 66", "vxcvnxcvcopy17_522: 76", "vxcvnxcvcopy20_528: 76",
                       "vxcvnxcvcopy5_1035: 47"}));
}

// --- the consuming switches

struct Consuming {
    const char* cls;
    int item;       // consumed, and the gate's flag
    int doneFrame;  // where it is consumed and the key offered
};

void PrintTo(const Consuming& c, std::ostream* os) {
    *os << c.cls;
}

class SwitchConsumeTest : public ::testing::TestWithParam<Consuming> {
protected:
    Host h;
};

TEST_P(SwitchConsumeTest, ConsumesItsItemOnceOnEnteringItsDoneFrame) {
    const Consuming& c = GetParam();
    Clip* sw = h.add(c.cls);
    ASSERT_NE(sw, nullptr);
    int other = c.item == 4 ? 78 : 4;
    // The order of the two pick-ups matters: the consumed item takes slot 1 and the other slot 2,
    // so the other moving to slot 1 later proves that the gap was closed. Picking up the item also
    // opens the gate.
    h.pickUp(c.item);
    h.pickUp(other);
    ASSERT_EQ(h.slotOf(c.item), 1);
    ASSERT_EQ(h.slotOf(other), 2);
    Clip* zs = sw->child("zs");
    // For a done frame of 3 this taps once, to frame 2. For a done frame of 2 it does not run at
    // all, and the tap below is the first.
    for (int frame = 2; frame < c.doneFrame; ++frame) {
        ASSERT_TRUE(h.tap(zs));
        EXPECT_EQ(sw->currentFrame(), frame);
        EXPECT_TRUE(h.inInventory(c.item)) << "not consumed on the way";
    }
    ASSERT_TRUE(h.tap(zs));
    ASSERT_EQ(sw->currentFrame(), c.doneFrame);
    EXPECT_FALSE(h.inInventory(c.item));
    EXPECT_EQ(h.slotOf(other), 1) << "the inventory closes up";
    EXPECT_TRUE(h.main()->n[size_t(c.item)]) << "the flag stays set";
    // No tick lies between the tap and this check, so consuming and offering both belong to
    // entering the frame.
    EXPECT_TRUE(Host::wired(sw->child("thing1"))) << "the key is offered in the same step";

    // The flag still holds, so clicks go on; none consumes again.
    h.giveAgain(c.item);
    // With the item back in the inventory and the gate's flag still set, only the switch resting
    // on its last frame keeps these clicks from consuming it again.
    for (int i = 0; i < 3; ++i) h.click(zs);
    EXPECT_TRUE(h.inInventory(c.item));
    EXPECT_EQ(sw->currentFrame(), c.doneFrame);
}

INSTANTIATE_TEST_SUITE_P(Switch, SwitchConsumeTest,
                         ::testing::Values(Consuming{"nbg_1148", 4, 3}, Consuming{"jnhj_439", 78, 2}),
                         [](const testing::TestParamInfo<Consuming>& i) { return std::string(i.param.cls); });

// --- the switches that act on the room, and the special cases

TEST(SwitchActs, TheWinchMovesTheGrilleMidwayAndOpensTheWayToTheKey) {
    Host h;
    Clip* winch = h.add("d_f_689", 40, 40);
    Clip* box = h.add("hggbhhnn_683", 300, 40);
    ASSERT_TRUE(winch && box);
    // The box is gated by the clip "gril", still on frame 1, so the tap is taken without effect.
    ASSERT_TRUE(h.tap(box->child("zs")));
    EXPECT_EQ(box->currentFrame(), 1) << "the grille is down";
    ASSERT_TRUE(h.tap(winch->child("zs")));
    EXPECT_TRUE(winch->isPlaying());
    while (winch->currentFrame() < 7) {
        // Asked before each tick, so the grille is seen at rest on every frame of the winch before
        // 7.
        EXPECT_EQ(h.roomClip("gril")->currentFrame(), 1);
        h.rt().tick();
    }
    EXPECT_EQ(h.roomClip("gril")->currentFrame(), 2);
    EXPECT_TRUE(winch->isPlaying()) << "frame 7 does not stop the winch";
    h.rt().tick();
    EXPECT_EQ(winch->currentFrame(), 8);
    EXPECT_FALSE(winch->isPlaying());
    // Nothing was done to the box itself: the winch's move of "gril" to frame 2 is what now lets
    // the same tap through.
    ASSERT_TRUE(h.tap(box->child("zs")));
    EXPECT_EQ(box->currentFrame(), 2);
    EXPECT_TRUE(Host::wired(box->child("thing1")));
}

TEST(SwitchActs, AClickWhilePlayingMovesItOnAndSkipsNoScriptedFrame) {
    Host h;
    Clip* winch = h.add("d_f_689");
    ASSERT_TRUE(h.tap(winch->child("zs")));
    for (int i = 0; i < 10 && winch->currentFrame() < 8; ++i) {
        // No tick runs in this loop, so the clicks alone carry the winch forward, one frame each.
        // Frame 7 must run its script when entered this way too.
        h.click(winch->child("zs"));
        EXPECT_TRUE(winch->isPlaying() || winch->currentFrame() == 8);
    }
    h.ticks(10);
    EXPECT_EQ(winch->currentFrame(), 8);
    EXPECT_EQ(h.roomClip("gril")->currentFrame(), 2) << "frame 7 was not skipped";

    // The chest's gate is opened by hand, as no switch in this test moves "hitpla".
    h.roomClip("hitpla")->gotoAndStop(2);
    Clip* chest = h.add("jhj_1410", 300, 40);
    ASSERT_TRUE(h.tap(chest->child("zs")));
    h.rt().tick();
    int before = chest->currentFrame();
    h.click(chest->child("zs"));
    // The tap brings the chest to frame 2, the tick to 3 and the click to 4: a click in mid-play
    // adds one step and leaves it playing.
    EXPECT_EQ(chest->currentFrame(), before + 1);
    EXPECT_TRUE(chest->isPlaying());
    h.ticks(20);
    EXPECT_EQ(chest->currentFrame(), 13);
    EXPECT_TRUE(Host::wired(chest->child("thing1")));
}

TEST(SwitchActs, ThePowerSwitchFeedsCu1ThenSwingsToTheAutoZoom) {
    Host h;
    Clip* sw = h.add("jhjm_930");
    Clip* room = h.room();
    ASSERT_TRUE(h.tap(sw->child("zs")));
    EXPECT_EQ(sw->currentFrame(), 2);
    EXPECT_EQ(h.roomClip("cu1")->currentFrame(), 2);
    EXPECT_TRUE(h.rt().tweening(*room));
    // Waits past the end of the swing, so the scale is read at rest and not halfway.
    h.wait(1100);
    // Level 53 swings to zoom spot 3 at factor 3.
    EXPECT_NEAR(room->scaleX(), 3, 0.05);
}

TEST(SwitchActs, InASceneWithoutAutoZoomThePowerSwitchStillFeedsCu1) {
    // The same switch in a scene with no auto zoom: the step and the room action must not depend
    // on the zoom being there.
    Host h("host_scene_plain");
    Clip* sw = h.add("jhjm_930");
    ASSERT_TRUE(h.tap(sw->child("zs")));
    EXPECT_EQ(sw->currentFrame(), 2);
    EXPECT_EQ(h.roomClip("cu1")->currentFrame(), 2);
    EXPECT_FALSE(h.rt().tweening(*h.room()));
}

TEST(SwitchActs, TheWellOffers74AfterSevenClicksAndNeverWiresThing11) {
    Host h;
    Clip* well = h.add("kjgb_443");
    for (int i = 1; i <= 7; ++i) {
        // Asked before each tap, so it covers frames 1 to 7. Tap i leads to frame i + 1, and the
        // seventh reaches frame 8, where the thing is offered.
        EXPECT_FALSE(Host::wired(well->child("thing74")));
        ASSERT_TRUE(h.tap(well->child("zs")));
        EXPECT_EQ(well->currentFrame(), i + 1);
        EXPECT_FALSE(Host::wired(well->child("thing11")));
    }
    EXPECT_TRUE(Host::wired(well->child("thing74")));
    // Taking the thing sets its flag in n, which shows that the wiring works and is not merely
    // present. Flag 11 stays clear, since thing11 was not wired on any frame.
    ASSERT_TRUE(h.tap(well->child("thing74")));
    EXPECT_TRUE(h.main()->n[74]);
    EXPECT_FALSE(h.main()->n[11]);
}

TEST(SwitchActs, TheKkPanelsCarrySwitchesThatRestExactlyOnFrameTwo) {
    // The rules of levels 30 and 32 read kk and its s1 (and s2) each exactly at frame 2.
    Host h;
    for (const char* cls : {"jhjhukcopy4_1266", "jhgjfvfcopy3_1241"}) {
        SCOPED_TRACE(cls);
        Clip* kk = h.add(cls);
        std::vector<Clip*> parts{kk};
        // A panel may have one inner switch or two, so those not found are left out, and the panel
        // itself is tested like its parts.
        for (const char* n : {"s1", "s2"})
            if (Clip* c = kk->child(n)) parts.push_back(c);
        for (Clip* p : parts) {
            ASSERT_NE(rt::as<clips::SelfSteppingSwitch>(p), nullptr) << p->name();
            // The first tap leads to frame 2, and the two after it must change nothing. A third
            // frame would carry the switch past the exact value the rules compare with.
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.tap(p->child("zs"))) << p->name();
        }
        for (Clip* p : parts) EXPECT_EQ(p->currentFrame(), 2) << p->name();
        // Takes the panel out again so that the next one is tested without it in the room.
        h.room()->removeChild(kk);
    }
}

TEST(SwitchActs, APlayStepIntoADoneFrameStopsThereAtOnce) {
    Host h;
    Clip* book = h.add("jjyhbjncopy2_1191");
    ASSERT_TRUE(h.tap(book->child("zs")));
    // The stop in the frame's own script must win over the play that led there. No tick runs
    // between the tap and these checks, so playing on for even one frame is ruled out.
    EXPECT_EQ(book->currentFrame(), 2);
    EXPECT_FALSE(book->isPlaying());
    EXPECT_TRUE(Host::wired(book->child("thing39")));
}

}  // namespace
