// Timelines, frame scripts, the order of work in a tick, timers and what owns them.
#include <gtest/gtest.h>

#include <algorithm>

#include "hand_content.h"

namespace {

using namespace handmade;
using rt::EventType;
using Strings = std::vector<std::string>;

// Says in the trace when its frame-1 script runs.
struct Logger : rt::Clip {
    // The lambda asks for name() when the script runs, not when it is registered, so a clip
    // renamed between creation and the drain is traced under its new name. The lines go to the
    // trace, apart from the test's own log.
    void construct() override {
        addFrameScript(1, [this] { runtime()->trace("script " + name() + " 1"); });
    }
};

// Looks its children up as soon as it is made.
struct Chest : rt::Clip {
    // Both pointers start as null, so a null after construct() means the lookup found nothing at
    // that moment.
    rt::Clip* knobAtConstruct = nullptr;
    rt::Clip* laterAtConstruct = nullptr;
    bool builtByRuntime = false;
    void construct() override {
        // The dotted path goes down two levels, so it resolves only if the children of the child
        // are already built too.
        knobAtConstruct = find("lid.knob");
        laterAtConstruct = child("later");
        builtByRuntime = runtime() != nullptr && symbol() != nullptr;
    }
};

// Watches every frame until it is taken off the stage (and freed).
struct Watcher : rt::Clip {
    // Must be set before the first tick that calls seen(), which uses it without a check.
    std::vector<std::string>* log = nullptr;
    void seen() { log->push_back("watcher"); }
};

// Takes a copy, so the caller's log keeps its order. Used where a test fixes which entries appear
// but leaves their order open.
Strings sorted(Strings v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Joins the child names in list order, which is depth order, so one string comparison checks both
// who is there and where.
std::string names(const rt::Clip& c) {
    std::string out;
    for (auto& k : c.children()) out += (out.empty() ? "" : ",") + k->name();
    return out;
}

// room: 4 frames, "open" on 3.
//   keep  (anim) frames 1-3, early (dot) frame 1, late (anim) frames 2-end,
//   slide (dot) all frames, keyed from (0,0) on frame 1 to (100,20) on frame 3.
class TimelineTest : public RuntimeTest {
protected:
    TimelineTest() {
        classes.add<Logger>("Logger");
        classes.add<Chest>("Chest");
        classes.add<Watcher>("Watcher");
        content.symbol("anim", 3, "Logger").elements.push_back(box(0, 0, 10, 10));
        content.symbol("dot").elements.push_back(box(0, 0, 10, 10));
        content.symbol("watcher", 1, "Watcher");
        auto& room = content.symbol("room", 4);
        room.labels = {{"open", 3}};
        room.elements.push_back(box(0, 0, 100, 100));
        // The order of these elements sets the depth of the children. "late" is listed before
        // "slide", so it comes in underneath it although "slide" has been there since frame 1.
        room.elements.push_back(place("keep", "anim", {1, 3}));
        room.elements.push_back(place("early", "dot", {1, 1}));
        room.elements.push_back(place("late", "anim", {2, 0}));
        auto slide = place("slide", "dot");
        // Frame 2 has no key of its own: it lies halfway between the two and so works out at
        // (50,10). Frame 4 lies past the last key and keeps (100,20).
        slide.keys = {{1, at(0, 0)}, {3, at(100, 20)}};
        room.elements.push_back(slide);
    }

    // The room on the main timeline, stopped on frame 1, its first scripts run.
    rt::Clip& room() {
        // Built on first use and cached for the rest of the test. The pointer is not reset when
        // the room is removed, so a test that takes the room off the stage must not call this
        // again.
        if (!room_) {
            room_ = add("room", "room");
            room_->stop();
            // Draining here uses up the frame-1 script of "keep", and clearing the trace drops its
            // line, so a test sees just the scripts it causes itself.
            rt().drainScripts();
            fakes.trace.lines.clear();
        }
        return *room_;
    }
    // A frame script that notes "NAME FRAME" in the log.
    void script(rt::Clip& c, int frame) {
        // Holds the clip by reference, which works because the script is registered on that same
        // clip. Adding a script for the frame the clip is already on does not run it; the frame
        // has to be entered again.
        c.addFrameScript(frame, [this, &c, frame] { log.push_back(c.name() + " " + std::to_string(frame)); });
    }
    // A button far from the room, pressed by press().
    rt::Clip& button(std::function<void(rt::Event&)> onDown) {
        // Gives a test a place to run code inside an event handler, which matters because queued
        // frame scripts wait for the handler to return. The position keeps it clear of the room's
        // 100 by 100 box.
        rt::Clip* b = add("sq", "button", nullptr, 500, 500);
        b->addEventListener(EventType::PointerDown, {this, "button", std::move(onDown)});
        return *b;
    }
    // Sends the press without a release, so no click follows.
    void press() { rt().pointerDown({550, 550}); }

    rt::Clip* room_ = nullptr;
};

// --- frames, labels, play state

TEST_F(TimelineTest, FramesCountFromOneWithLabelsAndAPlayState) {
    // A separate instance from the one room() returns, which has already been stopped.
    EXPECT_TRUE(rt().create("room")->isPlaying());  // a new clip plays
    rt::Clip& r = room();
    EXPECT_EQ(r.currentFrame(), 1);
    EXPECT_EQ(r.totalFrames(), 4);
    EXPECT_FALSE(r.isPlaying());
    EXPECT_EQ(r.frameOf("open"), 3);
    // Frames count from 1, so 0 can stand for "no such label".
    EXPECT_EQ(r.frameOf("shut"), 0);
    EXPECT_EQ(r.currentLabel(), std::nullopt);

    r.gotoAndStop("open");
    EXPECT_EQ(r.currentFrame(), 3);
    // frameLabel() answers for the exact frame, while currentLabel() looks back. On frame 4 the
    // first is empty and the second still says "open".
    EXPECT_EQ(r.frameLabel(), "open");
    r.nextFrame();
    EXPECT_EQ(r.currentFrame(), 4);
    EXPECT_EQ(r.frameLabel(), std::nullopt);
    EXPECT_EQ(r.currentLabel(), "open");  // the nearest earlier label

    r.gotoAndPlay(2);
    EXPECT_TRUE(r.isPlaying());
    r.stop();
    EXPECT_FALSE(r.isPlaying());
    r.play();
    EXPECT_TRUE(r.isPlaying());
}

TEST_F(TimelineTest, AChildKeepsItsInstanceWhileItsSpanCoversBothFrames) {
    rt::Clip& r = room();
    rt::Clip* keep = r.child("keep");
    ASSERT_NE(keep, nullptr);
    // An equal pointer alone could also come from a new clip placed at the freed address. The
    // field, the listener and the play position are marks that a new instance would not carry.
    int mark = 7;
    keep->fields().add("mark", &mark);
    // A new instance would be playing from frame 1, so being stopped on frame 2 shows that the
    // parent's move left the child's own timeline alone.
    keep->gotoAndStop(2);
    keep->addEventListener(EventType::Click, note("keep clicked"));

    r.gotoAndStop(2);
    EXPECT_EQ(r.child("keep"), keep);
    EXPECT_EQ(keep->currentFrame(), 2);
    EXPECT_FALSE(keep->isPlaying());
    EXPECT_EQ(keep->fields().get("mark"), "7");
    EXPECT_EQ(keep->listenerCount(EventType::Click), 1u);

    // Frame 3 is the last of the span {1, 3}; the end is included.
    r.gotoAndStop(3);
    EXPECT_EQ(r.child("keep"), keep);
}

TEST_F(TimelineTest, AChildLeavingItsSpanGoesWithItsListenersAndTimers) {
    rt::Clip& r = room();
    rt::Clip* early = r.child("early");
    ASSERT_NE(early, nullptr);
    // Tells whether the clip was freed without keeping it alive. The raw pointer must not be used
    // after the goto below.
    std::weak_ptr<rt::Clip> gone = early->self();
    // Counted before the listener is added, so the later check does not depend on what else
    // listens on the stage.
    size_t stageListeners = rt().stage().listenerCount(EventType::EnterFrame);
    // The listener sits on the stage and not on the clip, so freeing the clip would not remove it
    // by itself. The owner argument is what ties the two together.
    rt().onEnterFrame(note("early's frame listener"), early);
    rt::TimerId timer = rt().after(
        100, [this] { log.push_back("early's timer"); }, early);

    r.gotoAndStop(2);
    EXPECT_EQ(r.child("early"), nullptr);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(rt().stage().listenerCount(EventType::EnterFrame), stageListeners);
    EXPECT_FALSE(rt().pending(timer));
    // Runs well past the 100 ms at which the timer was due, so an empty log means it was dropped
    // and not merely late.
    rt().advance(400);
    EXPECT_EQ(log, Strings{});
}

TEST_F(TimelineTest, AChildEnteringItsSpanIsCreatedAtItsOwnFrameOne) {
    rt::Clip& r = room();
    r.gotoAndStop(2);
    rt::Clip* late = r.child("late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->currentFrame(), 1);
    EXPECT_TRUE(late->onStage());
    EXPECT_EQ(late->parent(), &r);
    rt().drainScripts();
    // "keep" has a frame-1 script as well, but it stayed where it was and entered no frame, so it
    // adds no line.
    EXPECT_EQ(traced("script"), (Strings{"script late 1"}));

    // Out of its span and back: a new instance.
    std::weak_ptr<rt::Clip> first = late->self();
    r.gotoAndStop(1);
    EXPECT_EQ(r.child("late"), nullptr);
    EXPECT_TRUE(first.expired());
    ASSERT_NE(r.child("early"), nullptr);
    // Jumps over frame 2, where the span of "late" begins. The child is still created, and it
    // starts at its own frame 1, not at the frame it would have reached by playing along.
    r.gotoAndStop(4);
    EXPECT_EQ(r.child("keep"), nullptr);
    ASSERT_NE(r.child("late"), nullptr);
    EXPECT_EQ(r.child("late")->currentFrame(), 1);
}

TEST_F(TimelineTest, EnteringChildrenTakeTheirDepthUnderChildrenAddedByCode) {
    rt::Clip& r = room();
    // Added by code and not by the timeline, so it has no element to take a depth from and stays
    // on top through every goto below.
    add("sq", "extra", &r);
    EXPECT_EQ(names(r), "keep,early,slide,extra");
    r.gotoAndStop(2);
    EXPECT_EQ(names(r), "keep,late,slide,extra");
    r.gotoAndStop(1);
    EXPECT_EQ(names(r), "keep,early,slide,extra");
}

TEST_F(TimelineTest, KeyedTransformsInterpolateBetweenKeys) {
    rt::Clip& r = room();
    rt::Clip* slide = r.child("slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->x(), 0);
    r.gotoAndStop(2);
    EXPECT_EQ(r.child("slide"), slide);
    // Frame 2 is one step of the two from key 1 to key 3: x is 0 + (100 - 0) * 1/2 = 50 and y is
    // 20 * 1/2 = 10.
    EXPECT_DOUBLE_EQ(slide->x(), 50);
    EXPECT_DOUBLE_EQ(slide->y(), 10);
    r.gotoAndStop(4);  // past the last key: stays there
    EXPECT_DOUBLE_EQ(slide->x(), 100);
    EXPECT_DOUBLE_EQ(slide->y(), 20);
}

// --- construction

TEST_F(TimelineTest, FrameOneChildrenExistBeforeTheBehaviourIsConstructed) {
    auto& lid = content.symbol("lid");
    lid.elements.push_back(place("knob", "dot"));
    auto& chest = content.symbol("chest", 2, "Chest");
    chest.elements.push_back(place("lid", "lid"));
    chest.elements.push_back(place("later", "dot", {2, 2}));
    content.symbol("shelf").elements.push_back(place("box", "chest"));

    rt::ClipPtr shelf = rt().create("shelf");
    // The three ways a clip can come into being: by symbol name, by class name, and as a child
    // placed in another symbol. All must give the behaviour the same view at construction. The
    // vector and "shelf" own the clips while they are checked.
    std::vector<rt::ClipPtr> made = {rt().create("chest"), rt().createByClass("Chest"), shelf->child("box")->self()};
    for (auto& c : made) {
        auto* chest = rt::as<Chest>(c.get());
        ASSERT_NE(chest, nullptr);
        EXPECT_TRUE(chest->builtByRuntime);
        ASSERT_NE(chest->knobAtConstruct, nullptr);
        EXPECT_EQ(chest->knobAtConstruct, chest->find("lid.knob"));
        // "later" spans frame 2 alone, so on frame 1 it does not exist yet.
        EXPECT_EQ(chest->laterAtConstruct, nullptr);
    }
}

TEST_F(TimelineTest, UnknownSymbolsAndClassesAreTracedNotFatal) {
    // The symbol exists but its class was never registered. It still yields a usable clip, without
    // a behaviour, whereas an unknown symbol or class name yields null.
    content.symbol("orphan", 1, "Unregistered");
    EXPECT_EQ(rt().create("nothing"), nullptr);
    EXPECT_EQ(rt().createByClass("Nobody"), nullptr);
    rt::ClipPtr plain = rt().create("orphan");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->symbol()->name, "orphan");
    // Three lines for the three calls above, the one that returned a plain clip included.
    EXPECT_EQ(traced("runtime:").size(), 3u);
}

// --- going to a frame

TEST_F(TimelineTest, GoingToAFrameChangesItsChildrenBeforeTheCallReturns) {
    rt::Clip& r = room();
    script(r, 2);
    // Filled in by the handler and checked after the press, because by then the waiting script has
    // run and the log no longer shows what was true right after the goto.
    bool lateInside = false, keyedInside = false;
    Strings logInside;
    button([&](rt::Event&) {
        r.gotoAndStop(2);
        lateInside = r.child("late") != nullptr && r.child("early") == nullptr;
        keyedInside = r.child("slide")->x() == 50;
        logInside = log;
    });
    press();
    EXPECT_TRUE(lateInside);
    EXPECT_TRUE(keyedInside);
    EXPECT_EQ(logInside, Strings{});  // its script waits for the handler to return
    EXPECT_EQ(log, (Strings{"room 2"}));
}

struct GotoCase {
    std::string name;
    int from;
    std::function<void(rt::Clip&)> go;
    int expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in a failure
    // instead of the raw bytes.
    friend void PrintTo(const GotoCase& c, std::ostream* os) { *os << c.name; }
};

class GotoTest : public TimelineTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(GotoTest, LandsOnAFrameOfTheClip) {
    const GotoCase& c = GetParam();
    rt::Clip& r = room();
    r.gotoAndStop(c.from);
    // The scripts are attached after the clip has reached its starting frame and the queue is
    // empty, so arriving there leaves nothing in the log.
    rt().drainScripts();
    // With a script on every frame, the log shows each frame that was entered. A goto from 1 to
    // "open" must log "room 3" alone: frames in between are jumped over, not played through.
    for (int f = 1; f <= 4; ++f) script(r, f);
    rt::Clip* first = r.children().front().get();

    c.go(r);
    rt().drainScripts();
    EXPECT_EQ(r.currentFrame(), c.expected);
    // Landing on the same frame counts as no move at all: no script is queued and the children are
    // not rebuilt.
    if (c.expected == c.from) {
        EXPECT_EQ(log, Strings{});
        EXPECT_EQ(r.children().front().get(), first);
    } else {
        EXPECT_EQ(log, (Strings{"room " + std::to_string(c.expected)}));
    }
}

// Numbers outside 1 to 4 are clamped, so 99 lands on 4 and 0 on 1, and nextFrame() and prevFrame()
// stop at the ends without wrapping. An unknown label leaves the clip where it is. The play
// variants stay put as well, since no tick runs before the check.
INSTANTIATE_TEST_SUITE_P(Frames, GotoTest,
                         ::testing::Values(GotoCase{"PastTheLast", 2, [](rt::Clip& c) { c.gotoAndStop(99); }, 4},
                                           GotoCase{"PlayPastTheLast", 2, [](rt::Clip& c) { c.gotoAndPlay(5); }, 4},
                                           GotoCase{"BeforeTheFirst", 2, [](rt::Clip& c) { c.gotoAndStop(0); }, 1},
                                           GotoCase{"NextAtTheLast", 4, [](rt::Clip& c) { c.nextFrame(); }, 4},
                                           GotoCase{"PrevAtTheFirst", 1, [](rt::Clip& c) { c.prevFrame(); }, 1},
                                           GotoCase{"Label", 1, [](rt::Clip& c) { c.gotoAndStop("open"); }, 3},
                                           GotoCase{"UnknownLabel", 2, [](rt::Clip& c) { c.gotoAndPlay("shut"); }, 2},
                                           GotoCase{"TheCurrentFrame", 2, [](rt::Clip& c) { c.gotoAndStop(2); }, 2},
                                           GotoCase{"PlayTheCurrentFrame", 3, [](rt::Clip& c) { c.gotoAndPlay(3); },
                                                    3}),
                         ByName{});

TEST_F(TimelineTest, GoingToTheCurrentFrameKeepsEveryChildAndOnlySetsThePlayState) {
    rt::Clip& r = room();
    // Starts out playing so that the stop below has something to change. The drain and the clear
    // then remove the line left by "late" entering.
    r.gotoAndPlay(2);
    rt().drainScripts();
    fakes.trace.lines.clear();
    script(r, 2);
    std::vector<rt::Clip*> before;
    for (auto& k : r.children()) before.push_back(k.get());

    r.gotoAndStop(2);
    rt().drainScripts();
    EXPECT_FALSE(r.isPlaying());
    std::vector<rt::Clip*> after;
    for (auto& k : r.children()) after.push_back(k.get());
    EXPECT_EQ(after, before);
    EXPECT_EQ(log, Strings{});
    EXPECT_EQ(traced("script"), Strings{});
}

// --- frame scripts

TEST_F(TimelineTest, AFrameScriptRunsOnceEachTimeItsFrameIsEntered) {
    rt::Clip& r = room();
    script(r, 1);
    script(r, 2);
    script(r, 4);

    r.gotoAndStop(2);
    rt().drainScripts();
    // The second drain finds an empty queue; staying on a frame does not queue its script again.
    rt().drainScripts();
    EXPECT_EQ(log, (Strings{"room 2"}));

    // The ticks move the clip from 3 to 4, round to 1, and on to 2. Frame 3 has no script, so the
    // goto itself logs nothing.
    r.gotoAndPlay(3);  // played into 4, then round to 1
    rt().tick();
    rt().tick();
    rt().tick();
    EXPECT_EQ(r.currentFrame(), 2);
    EXPECT_EQ(log, (Strings{"room 2", "room 4", "room 1", "room 2"}));
}

TEST_F(TimelineTest, AFrameOneScriptRunsOnCreation) {
    rt::ClipPtr made = rt().create("anim");
    // Renamed after creation but before the drain. The trace shows the new name, which confirms
    // that creation only queued the script. The clip is not on the stage, so scripts do not depend
    // on that.
    made->setName("made");
    EXPECT_EQ(traced("script"), Strings{});
    rt().drainScripts();
    EXPECT_EQ(traced("script"), (Strings{"script made 1"}));
    rt().drainScripts();
    EXPECT_EQ(traced("script").size(), 1u);
}

TEST_F(TimelineTest, ScriptsWaitUntilTheOutermostHandlerReturns) {
    rt::Clip& r = room();
    script(r, 2);
    // A handler that runs inside the goto (the child leaving the stage) must not run them early.
    r.child("early")->addEventListener(EventType::RemovedFromStage, note("early removed"));
    Strings logInside;
    button([&](rt::Event&) {
        r.gotoAndStop(2);
        logInside = log;
    });
    press();
    EXPECT_EQ(logInside, (Strings{"early removed"}));
    EXPECT_EQ(log, (Strings{"early removed", "room 2"}));

    // Nor when the goto comes from outside any handler: they wait for the next drain.
    log.clear();
    r.gotoAndStop(1);
    // Going back to frame 1 made a new "early", and the first listener went with the old instance,
    // so it has to be added again.
    r.child("early")->addEventListener(EventType::RemovedFromStage, note("early removed"));
    r.gotoAndStop(2);
    EXPECT_EQ(log, (Strings{"early removed"}));
    rt().drainScripts();
    EXPECT_EQ(log, (Strings{"early removed", "room 2"}));
}

TEST_F(TimelineTest, ScriptsQueuedByAHandlerRunBeforeTheNextHandlerOnTheWayUp) {
    rt::Clip& r = room();
    script(r, 2);
    button([&](rt::Event&) { r.gotoAndStop(2); });
    // The press bubbles from the button up to the root. Scripts are drained after each handler and
    // not once at the end of the event, so the root's handler already sees the room with its frame
    // script run.
    root().addEventListener(EventType::PointerDown, note("root"));
    press();
    EXPECT_EQ(log, (Strings{"room 2", "root"}));
}

TEST_F(TimelineTest, ScriptsQueuedByATimerRunWhenItReturns) {
    rt::Clip& r = room();
    script(r, 3);
    rt().afterUnowned(10, [&] {
        r.gotoAndStop(3);
        log.push_back("timer done");
    });
    // One tick takes the clock to 40 ms, past the 10 ms delay. The script is held back until the
    // callback has returned, hence "timer done" first.
    rt().tick();
    EXPECT_EQ(log, (Strings{"timer done", "room 3"}));
}

TEST_F(TimelineTest, ScriptsRunInQueueOrderParentFirstAndScriptsQueuedByScriptsInTheSameDrain) {
    rt::Clip& r = room();
    r.addFrameScript(2, [&] {
        rt().trace("script room 2");
        // Called from inside a script, this puts the frame-3 script at the back of the queue. The
        // goto to 2 had queued "room 2" and then "late 1", so the order is room 2, late 1, room 3,
        // all within one drain.
        r.gotoAndStop(3);
    });
    r.addFrameScript(3, [&] { rt().trace("script room 3"); });
    button([&](rt::Event&) { r.gotoAndStop(2); });
    press();
    EXPECT_EQ(traced("script"), (Strings{"script room 2", "script late 1", "script room 3"}));

    // On creation too: the new clip's script before its children's.
    fakes.trace.lines.clear();
    auto& nest = content.symbol("nest", 1, "Logger");
    nest.elements.push_back(place("a", "anim"));
    nest.elements.push_back(place("b", "anim"));
    rt::ClipPtr made = rt().create("nest");
    made->setName("nest");
    rt().drainScripts();
    EXPECT_EQ(traced("script"), (Strings{"script nest 1", "script a 1", "script b 1"}));
}

// --- one tick

TEST_F(TimelineTest, OneTickRunsTimersThenFrameListenersThenPlayingClipsThenTweens) {
    rt::Clip& r = room();
    // Adds the room's frame to every entry, so the log shows on which side of the playhead's move
    // each step ran.
    auto frame = [&] { return " at frame " + std::to_string(r.currentFrame()); };
    r.addFrameScript(2, [&] { log.push_back("script" + frame()); });
    rt().afterUnowned(40, [&] {
        log.push_back("timer" + frame());
        // A timer made while timers are running waits for the next tick even with a delay of 0.
        // Otherwise a timer that keeps renewing itself could hold up a tick for good.
        rt().afterUnowned(0, [&] { log.push_back("timer made by a timer" + frame()); });
    });
    rt().onEnterFrame({this, "frame", [&](rt::Event&) { log.push_back("frame listener" + frame()); }}, nullptr);
    rt::Clip* mover = add("sq", "mover", nullptr, 500, 500);
    // The duration is in seconds: 0.04 is 40 ms, one tick, so the tween ends in the same tick the
    // timer fires.
    rt().tween(*mover, 0.04, {{rt::Prop::X, 600}}, [&] { log.push_back("tween done" + frame()); });
    r.play();

    rt().tick();
    EXPECT_EQ(log,
              (Strings{"timer at frame 1", "frame listener at frame 1", "script at frame 2", "tween done at frame 2"}));
    log.clear();
    rt().tick();
    // The room still reads frame 2 here because timers and frame listeners run before the playhead
    // goes on to 3, which has no script.
    EXPECT_EQ(log, (Strings{"timer made by a timer at frame 2", "frame listener at frame 2"}));
}

TEST_F(TimelineTest, TheClockMovesOnlyByTicks) {
    root();
    EXPECT_EQ(rt().now(), 0);
    EXPECT_EQ(rt().frameMs(), 40);
    rt().tick();
    EXPECT_EQ(rt().now(), 40);
    EXPECT_EQ(rt().ticks(), 1u);
    rt().advance(80);
    EXPECT_EQ(rt().now(), 120);
    EXPECT_EQ(rt().ticks(), 3u);
    // One tick gives 40 ms, short of 50, so a second follows: 120 + 80 = 200. An advance of 0 runs
    // no tick, which leaves 1 + 2 + 2 = 5.
    rt().advance(50);  // whole ticks, until at least that much has passed
    EXPECT_EQ(rt().now(), 200);
    rt().advance(0);
    EXPECT_EQ(rt().ticks(), 5u);
}

TEST_F(TimelineTest, ATickLastsOneFrameOfTheContent) {
    content.lib->settings.fps = 24;
    root();
    rt::TimerId t = rt().afterUnowned(500, [this] { log.push_back("half a second"); });
    // The clock is a sum of rounded steps, so both advance() and the timer's due check have to
    // allow for the tiny shortfall. An exact comparison would take a thirteenth tick.
    rt().advance(500);  // twelve ticks of 41.67 ms add up a hair short of 500
    EXPECT_EQ(rt().ticks(), 12u);
    EXPECT_FALSE(rt().pending(t));
    EXPECT_EQ(log, (Strings{"half a second"}));
}

// --- timers

TEST_F(TimelineTest, DueTimersRunByDueTimeThenCreationOrder) {
    root();
    auto say = [this](std::string s) { return [this, s] { log.push_back(s); }; };
    rt().afterUnowned(60, say("a"));
    rt().afterUnowned(50, say("b"));
    rt().afterUnowned(60, say("c"));
    rt().afterUnowned(50, say("d"));
    // A delay of 0 does not run the callback on the spot: it is still counted as pending below and
    // runs in the first tick.
    rt().afterUnowned(0, say("now"));
    EXPECT_EQ(rt().pendingTimers(), 5u);
    rt().tick();
    EXPECT_EQ(log, (Strings{"now"}));
    rt().tick();  // all four are due in this one
    // The second tick reaches 80 ms, so delays of 50 and 60 both fall due. The 50s come first, b
    // before d, then the 60s, a before c, each pair in the order it was made.
    EXPECT_EQ(log, (Strings{"now", "b", "d", "a", "c"}));
    EXPECT_EQ(rt().pendingTimers(), 0u);
}

TEST_F(TimelineTest, CancelledTimersNeverRun) {
    root();
    // Declared before the first timer because its callback reads the id by reference. The value is
    // filled in once the second timer exists, before any tick runs.
    rt::TimerId later = 0;
    rt::TimerId first = rt().afterUnowned(40, [&] {
        log.push_back("first");
        // Both timers are due at 40 ms and this one was made first. Cancelling must therefore also
        // work on a timer whose turn comes later in the step already under way.
        rt().cancel(later);  // due in this same step
    });
    later = rt().afterUnowned(40, [&] { log.push_back("later"); });
    rt::TimerId unwanted = rt().afterUnowned(80, [&] { log.push_back("unwanted"); });
    EXPECT_TRUE(rt().pending(first));
    EXPECT_TRUE(rt().pending(unwanted));
    rt().cancel(unwanted);
    EXPECT_FALSE(rt().pending(unwanted));
    // Cancelling a second time, or with an id that was never handed out, does nothing.
    rt().cancel(unwanted);
    rt().cancel(12345);

    rt().advance(400);
    EXPECT_EQ(log, (Strings{"first"}));
    EXPECT_FALSE(rt().pending(first));
    EXPECT_FALSE(rt().pending(later));
}

// --- what leaves the stage takes its timers, tweens and listeners along

struct LeaveCase {
    std::string name;
    // Gets every level of the hierarchy, so a case can act on the owner itself or on any ancestor.
    // After it runs, the clips passed in may have been freed.
    std::function<void(rt::Clip& hall, rt::Clip& room, rt::Clip& owner)> leave;
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

// The owner is the room's "early"; the room is placed on frame 1 of a two-frame hall.
class LeaveTest : public TimelineTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, OwnedTimersTweensAndListenersAreCancelled) {
    auto& hallSymbol = content.symbol("hall", 2);
    hallSymbol.elements.push_back(place("room", "room", {1, 1}));
    rt::Clip* hall = add("hall", "hall");
    // Hall and room are both stopped, because the tick below would otherwise move them to frame 2
    // and take the owner away before the case under test does.
    hall->stop();
    rt::Clip& r = *hall->child("room");
    r.stop();
    rt::Clip& owner = *r.child("early");
    rt::Clip* stays = add("sq", "stays", nullptr, 500, 500);
    size_t stageListeners = rt().stage().listenerCount(EventType::EnterFrame);
    auto say = [this](std::string s) { return [this, s] { log.push_back(s); }; };

    rt::TimerId owned = rt().after(100, say("owned timer"), &owner);
    rt().after(100, say("timer of a clip that stays"), stays);
    rt().afterUnowned(100, say("unowned timer"));
    rt().tween(owner, 0.2, {{rt::Prop::Alpha, 0}}, say("tween of the clip"));
    // The animated clip and the owner differ here. "stays" remains on the stage, so this tween
    // ends only because its owner leaves.
    rt().tween(*stays, 0.2, {{rt::Prop::X, 0}}, say("tween it owns"), &owner);
    rt().onEnterFrame(note("its frame listener"), &owner);
    // Lets the tweens get under way, so that "stays" is caught partway. The clear drops the entry
    // the frame listener has just made.
    rt().tick();
    log.clear();
    double stoppedAt = stays->x();

    // From here on "hall", "r" and "owner" may point to freed clips; the checks use just the ids,
    // the stage and "stays".
    GetParam().leave(*hall, r, owner);
    EXPECT_FALSE(rt().pending(owned));
    EXPECT_FALSE(rt().tweening(*stays));
    EXPECT_EQ(rt().activeTweens(), 0u);
    EXPECT_EQ(rt().stage().listenerCount(EventType::EnterFrame), stageListeners);
    // Long enough for the 100 ms timers and the 200 ms tweens to have finished, had they survived.
    rt().advance(400);
    EXPECT_EQ(sorted(log), sorted({"timer of a clip that stays", "unowned timer"}));
    // A cancelled tween leaves the property where it was: it neither jumps to the end value nor
    // goes back to the start.
    EXPECT_EQ(stays->x(), stoppedAt);
}

// "early" exists on the room's frame 1 and the room on the hall's frame 1, so sending either
// parent to frame 2 removes the owner just as removeFromParent() does. Two of the cases act two
// levels above it.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(
        LeaveCase{"Removed", [](rt::Clip&, rt::Clip&, rt::Clip& owner) { owner.removeFromParent(); }},
        LeaveCase{"ParentGoesToAnotherFrame", [](rt::Clip&, rt::Clip& room, rt::Clip&) { room.gotoAndStop(2); }},
        LeaveCase{"ParentRemoved", [](rt::Clip&, rt::Clip& room, rt::Clip&) { room.removeFromParent(); }},
        LeaveCase{"GrandparentGoesToAnotherFrame", [](rt::Clip& hall, rt::Clip&, rt::Clip&) { hall.gotoAndStop(2); }},
        LeaveCase{"GrandparentRemoved", [](rt::Clip& hall, rt::Clip&, rt::Clip&) { hall.removeFromParent(); }}),
    ByName{});

TEST_F(TimelineTest, AClipMovedToAnotherParentOnTheStageKeepsItsTimersAndTweens) {
    rt::Clip* shelf = add("sq", "shelf", nullptr, 300, 0);
    rt::Clip* item = add("sq", "item", nullptr, 0, 0);
    rt::TimerId t = rt().after(
        100, [this] { log.push_back("item's timer"); }, item);
    rt().tween(*item, 0.2, {{rt::Prop::Y, 50}}, [this] { log.push_back("item's tween"); });
    rt().tick();

    // The item already has a parent, so this moves it. Its timers and tweens must not be dropped
    // on the way, although it does leave the old parent.
    shelf->addChild(item->self());
    EXPECT_EQ(item->parent(), shelf);
    EXPECT_TRUE(item->onStage());
    EXPECT_TRUE(rt().pending(t));
    EXPECT_TRUE(rt().tweening(*item));
    rt().advance(400);
    // The timer falls due in the tick that reaches 120 ms and the tween ends at 200 ms, which
    // fixes this order.
    EXPECT_EQ(log, (Strings{"item's timer", "item's tween"}));
    EXPECT_EQ(item->y(), 50);
}

// --- events on the stage

TEST_F(TimelineTest, TheBackKeyTellsWhetherAHandlerPreventedItsDefault) {
    root();
    // With no listener nobody can prevent the default, so the answer is false.
    EXPECT_FALSE(rt().key(rt::Key::Back));
    rt().stage().addEventListener(EventType::KeyDown, note("key", [](rt::Event& e) {
                                      if (e.key == rt::Key::Back) e.preventDefault();
                                  }));
    EXPECT_TRUE(rt().key(rt::Key::Back));
    EXPECT_FALSE(rt().key(rt::Key::Other));
    // The handler was called for both keys; the results differ only because it prevented the
    // default for Back alone.
    EXPECT_EQ(log, (Strings{"key", "key"}));
}

TEST_F(TimelineTest, ActivationAndDeactivationReachTheStagesListeners) {
    root();
    rt::Clip* targetSeen = nullptr;
    rt().stage().addEventListener(EventType::Activate, note("activate", [&](rt::Event& e) { targetSeen = e.target; }));
    rt().stage().addEventListener(EventType::Deactivate, note("deactivate"));
    rt().deactivate();
    rt().activate();
    EXPECT_EQ(log, (Strings{"deactivate", "activate"}));
    EXPECT_EQ(targetSeen, &rt().stage());
}

TEST_F(TimelineTest, AddedToStageFiresWhenAClipJoinsTheStageThroughAnAncestor) {
    root();
    // The test holds both clips by shared pointer, so they can still be asked about the stage
    // after being removed from it.
    rt::ClipPtr outer = rt().create("sq");
    rt::ClipPtr inner = rt().create("sq");
    outer->addEventListener(EventType::AddedToStage, note("outer added"));
    inner->addEventListener(EventType::AddedToStage, note("inner added"));
    outer->addEventListener(EventType::RemovedFromStage, note("outer removed"));
    inner->addEventListener(EventType::RemovedFromStage, note("inner removed"));
    outer->addChild(inner);
    EXPECT_EQ(log, Strings{});  // not on the stage yet

    root().addChild(outer);
    EXPECT_TRUE(inner->onStage());
    // Both events must arrive, but whether parent or child hears first is left open.
    EXPECT_EQ(sorted(log), sorted({"outer added", "inner added"}));
    log.clear();
    root().removeChild(outer.get());
    EXPECT_FALSE(inner->onStage());
    EXPECT_EQ(sorted(log), sorted({"outer removed", "inner removed"}));
}

TEST_F(TimelineTest, AnAddedHandlerThatRemovesASiblingLeavesItOffTheStage) {
    root();
    rt::ClipPtr group = rt().create("sq");
    rt::ClipPtr first = rt().create("sq");
    rt::ClipPtr second = rt().create("sq");
    group->addChild(first);
    group->addChild(second);
    // Runs while the group is still being announced to its children. "second" is next in line, so
    // the runtime must notice that it has gone and neither mark it as on the stage nor send it the
    // event.
    first->addEventListener(EventType::AddedToStage,
                            note("first added", [&](rt::Event&) { second->removeFromParent(); }));
    second->addEventListener(EventType::AddedToStage, note("second added"));

    root().addChild(group);
    EXPECT_TRUE(first->onStage());
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_FALSE(second->onStage());
    EXPECT_EQ(log, (Strings{"first added"}));
}

// --- code that pulls the floor from under itself

TEST_F(TimelineTest, AFrameScriptMayRemoveItsOwnClip) {
    rt::Clip& r = room();
    std::weak_ptr<rt::Clip> gone = r.self();
    // Removing the clip drops the tree's hold on it while its own script is still running, so the
    // runtime has to keep the clip, and this lambda with it, alive until the call returns. After
    // press() the reference "r" must not be used.
    r.addFrameScript(2, [&r] { r.removeFromParent(); });
    button([&](rt::Event&) { r.gotoAndStop(2); });
    press();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(root().child("room"), nullptr);
    // The goto had queued the frame-1 script of "late" behind the room's. Leaving the stage takes
    // a queued script out of play as well.
    EXPECT_EQ(traced("script"), Strings{});  // the child that came with frame 2 left with it
}

TEST_F(TimelineTest, AHandlerThatRemovesTheNextListenerStopsItFromRunning) {
    root();
    // Kept in a variable because the same handler value is needed twice: to register it and, from
    // inside "first", to remove it.
    rt::Handler second{this, "second", [this](rt::Event&) { log.push_back("second"); }};
    rt().onEnterFrame({this, "first",
                       [&](rt::Event&) {
                           log.push_back("first");
                           rt().removeEnterFrame(second);
                       }},
                      nullptr);
    rt().onEnterFrame(second, nullptr);
    rt().tick();
    rt().tick();
    EXPECT_EQ(log, (Strings{"first", "first"}));
}

TEST_F(TimelineTest, AHandlerThatFreesTheNextListenersOwnerIsSafe) {
    root();
    // Registered before the watcher exists, so its turn comes first. It looks the watcher up by
    // name each time; on the second tick there is none and it just logs.
    rt().onEnterFrame({this, "remover",
                       [&](rt::Event&) {
                           log.push_back("remover");
                           if (rt::Clip* w = root().child("watcher")) w->removeFromParent();
                       }},
                      nullptr);
    auto* w = rt::as<Watcher>(add("watcher", "watcher"));
    ASSERT_NE(w, nullptr);
    w->log = &log;
    // The watcher is both the object the handler calls and the owner of the listener, so freeing
    // it must also drop the call still due in this tick.
    rt().onEnterFrame(RT_HANDLER(w, Watcher::seen), w);
    rt().tick();  // the watcher is freed before its turn comes
    rt().tick();
    EXPECT_EQ(log, (Strings{"remover", "remover"}));
}

TEST_F(TimelineTest, AClipRemovedInsideItsOwnHandlerFinishesTheEvent) {
    rt::Clip* b = add("sq", "button", nullptr, 500, 500);
    std::weak_ptr<rt::Clip> gone = b->self();
    b->addEventListener(EventType::PointerDown, note("removes itself", [b](rt::Event&) { b->removeFromParent(); }));
    // Still runs after the clip has left its parent, and reads the name through currentTarget, so
    // the clip has to stay alive until the event is done.
    b->addEventListener(EventType::PointerDown, note("next on the same clip", [](rt::Event& e) {
                            EXPECT_EQ(e.currentTarget->name(), "button");
                        }));
    root().addEventListener(EventType::PointerDown, note("root"));
    root().addEventListener(EventType::Click, note("click"));
    rt().pointerDown({550, 550});
    rt().pointerUp({550, 550});
    EXPECT_TRUE(gone.expired());
    // The event went on up to the root although the clip had been removed. There is no "click",
    // because the pressed clip was gone by the time the pointer came up.
    EXPECT_EQ(log, (Strings{"removes itself", "next on the same clip", "root"}));
}

}  // namespace
