// The frame loop on SDL's dummy video driver. Events are pushed from runtime timers, so they
// arrive while the loop runs, as a user's would.
#include "platform/sdl_app.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

#include "runtime/fakes.h"
#include "runtime/registry.h"
#include "small_scene.h"

namespace platform {
namespace {

// One event as the stage's listener saw it, with its position in stage coordinates, not window
// ones.
struct Seen {
    rt::EventType type;
    rt::Point at;
    rt::Key key = rt::Key::Other;
};

// Tests queue their actions with at() first, then build an SdlApp and call run(), which blocks
// until something ends the loop. Only after that do they look at what the listeners put in seen.
class SdlAppTest : public ::testing::Test {
protected:
    // A 400x200 stage in a 200x100 window: window coordinates are half the stage's.
    void SetUp() override {
        // The last argument, 0, keeps a driver already chosen in the environment. This has to be
        // set before SDL starts its video.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // 50 frames a second makes a tick 20 ms, so the times given to at() are mostly whole
        // ticks: 40 ms is two of them.
        runtime = std::make_unique<rt::Runtime>(testing::smallScene(400, 200, 50), registry, fakes.services());
        runtime->start();
        // Event types without a listener here never show up in seen, so the exact lists compared
        // below speak only of these six.
        for (auto type : {rt::EventType::PointerDown, rt::EventType::PointerUp, rt::EventType::PointerMove,
                          rt::EventType::KeyDown, rt::EventType::Activate, rt::EventType::Deactivate})
            runtime->stage().addEventListener(type, {this, "record" + std::to_string(int(type)), [this](rt::Event& e) {
                                                          seen.push_back({e.type, e.stage, e.key});
                                                      }});
    }

    // Passing app as the services is what lets a test end the loop with app.quit().
    SdlApp::Options options() {
        SdlApp::Options o;
        o.windowWidth = 200, o.windowHeight = 100;
        o.appServices = &app;
        return o;
    }

    // Runs fn after `ms` of runtime time, from inside the loop.
    void at(double ms, std::function<void()> fn) { runtime->afterUnowned(ms, std::move(fn)); }

    // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
    // number on failure. The event is copied into the queue, so the local may go. A failed
    // assertion leaves only this function, not the calling test.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and the motion and button layouts differ, so only the member that
        // matches the type may be filled in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which, e.motion.x = x, e.motion.y = y;
        } else {
            e.button.which = which, e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED, e.button.clicks = 1;
        }
        return e;
    }
    // Touch positions are fractions of the window from 0 to 1, unlike the pixel positions of the
    // mouse.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1, e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y, e.tfinger.pressure = 1;
        return e;
    }
    static SDL_Event key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = code;
        // The key symbol depends on the keyboard layout, so it is looked up from the scancode to
        // keep the two consistent.
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        return e;
    }
    static SDL_Event window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    }
    static SDL_Event plain(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    }

    std::vector<rt::EventType> types() const {
        std::vector<rt::EventType> t;
        for (auto& s : seen) t.push_back(s.type);
        return t;
    }
    std::vector<Seen> of(rt::EventType type) const {
        std::vector<Seen> out;
        for (auto& s : seen)
            if (s.type == type) out.push_back(s);
        return out;
    }

    // The services and the registry are declared ahead of the runtime built from them, so they are
    // destroyed after it.
    rt::FakeServices fakes;
    rt::ClassRegistry registry;
    std::unique_ptr<rt::Runtime> runtime;
    SdlAppServices app{nullptr};
    std::vector<Seen> seen;
};

using T = rt::EventType;

TEST_F(SdlAppTest, MouseAndTouchReachTheStageStretchedToTheWindow) {
    at(40, [&] {
        push(mouse(SDL_MOUSEBUTTONDOWN, 50, 25));
        push(mouse(SDL_MOUSEMOTION, 60, 30));
        push(mouse(SDL_MOUSEBUTTONUP, 60, 30));
        // The mouse event SDL makes from a touch is dropped: the finger event stands for it.
        push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
        push(mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
        push(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
        push(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger plays no part
        push(finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
        push(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
        push(finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
        push(finger(SDL_FINGERUP, 7, 0.75f, 0.25f));
    });
    // Quits well after the events at 40 ms, which leaves the loop several ticks to deliver them.
    at(200, [&] { app.quit(); });
    SdlApp sdl(*runtime, options());
    ASSERT_EQ(sdl.run(), 0);

    auto downs = of(T::PointerDown), ups = of(T::PointerUp), moves = of(T::PointerMove);
    // One press, move and release each from the mouse and from finger 7. A leaked touch-made mouse
    // event or anything from finger 8 would raise these counts.
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 2u);
    ASSERT_EQ(moves.size(), 2u);
    // Mouse positions double: 50, 25 in the window is 100, 50 on the stage. Finger fractions scale
    // by the stage size: 0.25 of 400 is 100 and 0.5 of 200 is 100.
    EXPECT_DOUBLE_EQ(downs[0].at.x, 100);
    EXPECT_DOUBLE_EQ(downs[0].at.y, 50);
    EXPECT_DOUBLE_EQ(moves[0].at.x, 120);
    EXPECT_DOUBLE_EQ(ups[0].at.y, 60);
    EXPECT_DOUBLE_EQ(downs[1].at.x, 100);
    EXPECT_DOUBLE_EQ(downs[1].at.y, 100);
    EXPECT_DOUBLE_EQ(moves[1].at.x, 200);
    EXPECT_DOUBLE_EQ(ups[1].at.x, 300);
    EXPECT_DOUBLE_EQ(ups[1].at.y, 50);
}

TEST_F(SdlAppTest, BackKeysGoToTheGameAndNeverQuit) {
    at(40, [&] {
        push(key(SDL_SCANCODE_ESCAPE));
        push(key(SDL_SCANCODE_AC_BACK));
        // Stands for a key held down. Four key events go in and two KeyDowns are expected: neither
        // this repeat nor the letter A may add one.
        SDL_Event repeat = key(SDL_SCANCODE_ESCAPE);
        repeat.key.repeat = 1;
        push(repeat);
        push(key(SDL_SCANCODE_A));
    });
    at(200, [&] { app.quit(); });
    SdlApp sdl(*runtime, options());
    ASSERT_EQ(sdl.run(), 0);
    auto keys = of(T::KeyDown);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, rt::Key::Back);
    EXPECT_EQ(keys[1].key, rt::Key::Back);
    EXPECT_GE(runtime->now(), 200);  // it ran on until the game quit
}

TEST_F(SdlAppTest, FocusAndBackgroundDeactivateAndActivateOnce) {
    at(40, [&] {
        push(window(SDL_WINDOWEVENT_FOCUS_LOST));
        push(plain(SDL_APP_WILLENTERBACKGROUND));  // already inactive: nothing more
        push(plain(SDL_APP_DIDENTERFOREGROUND));
        push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    });
    at(200, [&] { app.quit(); });
    SdlApp sdl(*runtime, options());
    ASSERT_EQ(sdl.run(), 0);
    std::vector<T> activity;
    // Other recorded types are left out, so only the order of activity changes is compared.
    for (auto t : types())
        if (t == T::Activate || t == T::Deactivate) activity.push_back(t);
    // Five window and app events give three changes: the second loss and the second gain each find
    // the state already reached.
    EXPECT_EQ(activity, (std::vector<T>{T::Deactivate, T::Activate, T::Deactivate}));
}

TEST_F(SdlAppTest, TheWindowCloseEndsTheLoop) {
    // No quit is scheduled here, so a loop that ignored SDL_QUIT would hang this test rather than
    // fail it.
    at(40, [&] { push(plain(SDL_QUIT)); });
    SdlApp sdl(*runtime, options());
    ASSERT_EQ(sdl.run(), 0);
    EXPECT_LT(runtime->now(), 200);
}

TEST_F(SdlAppTest, AnInterstitialTakesThePressesUntilItsXIsHit) {
    // The ad clock is this variable, apart from the runtime's clock: ad time moves only when the
    // test assigns it.
    double now = 0;
    DemoAds ads(nullptr, [&] { return now; }, 400, 200);
    ads.loadInterstitial("unit");
    // Moves the ad clock on by the whole load time, so the interstitial can be shown once the loop
    // runs.
    now = DemoAds::kLoadMs;
    rt::Rect x = ads.closeButtonRect();
    // The rectangle is in stage units: its middle is found first, then halved, because the window
    // is half the stage's size.
    const int xx = int((x.x + x.w / 2) / 2), xy = int((x.y + x.h / 2) / 2);  // in window coordinates
    at(40, [&] {
        ads.showInterstitial();
        push(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
        push(mouse(SDL_MOUSEMOTION, 110, 50));
        push(mouse(SDL_MOUSEBUTTONUP, 110, 50));
        push(mouse(SDL_MOUSEBUTTONDOWN, xx, xy));  // closes it; its release is the ad's too
        push(mouse(SDL_MOUSEBUTTONUP, xx, xy));
    });
    at(120, [&] {
        // Checked from inside the loop, after the press on the X and before the next press, which
        // should reach the game again.
        EXPECT_FALSE(ads.interstitialShowing());
        push(mouse(SDL_MOUSEBUTTONDOWN, 20, 20));
        push(mouse(SDL_MOUSEBUTTONUP, 20, 20));
    });
    at(200, [&] { app.quit(); });
    SdlApp::Options o = options();
    o.ads = &ads;
    SdlApp sdl(*runtime, o);
    ASSERT_EQ(sdl.run(), 0);
    // Only the press and release at 120 ms arrive. The drag over the ad and both halves of the
    // closing click must leave no trace, and window x 20 shows up as stage x 40.
    EXPECT_EQ(types(), (std::vector<T>{T::PointerDown, T::PointerUp}));
    EXPECT_DOUBLE_EQ(of(T::PointerDown).at(0).at.x, 40);
}

TEST_F(SdlAppTest, BackClosesAnOpenInterstitialFirst) {
    double now = DemoAds::kLoadMs;
    DemoAds ads(nullptr, [&] { return now; }, 400, 200);
    at(40, [&] {
        ads.loadInterstitial("unit");
        // Loading began at the current ad time, so the clock has to advance by the load time again
        // before showing.
        now += DemoAds::kLoadMs;
        ads.showInterstitial();
        push(key(SDL_SCANCODE_AC_BACK));
    });
    at(120, [&] { push(key(SDL_SCANCODE_AC_BACK)); });
    at(200, [&] { app.quit(); });
    SdlApp::Options o = options();
    o.ads = &ads;
    SdlApp sdl(*runtime, o);
    ASSERT_EQ(sdl.run(), 0);
    EXPECT_FALSE(ads.interstitialShowing());
    // Two Back presses were sent: the first closes the ad and is used up by that, the second
    // reaches the game.
    EXPECT_EQ(of(T::KeyDown).size(), 1u);
}

TEST_F(SdlAppTest, ARunnerPressKeepsItsReleaseWhenAnAdOpensMeanwhile) {
    double now = DemoAds::kLoadMs;
    DemoAds ads(nullptr, [&] { return now; }, 400, 200);
    ads.loadInterstitial("unit");
    at(40, [&] { push(mouse(SDL_MOUSEBUTTONDOWN, 50, 50)); });
    at(80, [&] {
        now += DemoAds::kLoadMs;
        ads.showInterstitial();
        // Makes sure the ad really is taking input, or the release below would prove nothing.
        ASSERT_TRUE(ads.capturing());
        // The matching press went to the stage before the ad opened, so this release must follow
        // it there; otherwise the game would be left with a pointer held down.
        push(mouse(SDL_MOUSEBUTTONUP, 50, 50));
    });
    at(200, [&] { app.quit(); });
    SdlApp::Options o = options();
    o.ads = &ads;
    SdlApp sdl(*runtime, o);
    ASSERT_EQ(sdl.run(), 0);
    EXPECT_EQ(types(), (std::vector<T>{T::PointerDown, T::PointerUp}));
}

TEST(SdlAppOptions, FontsComeFromTheContentSettings) {
    SdlApp::Options o;
    o.readSettings({{"font.path", "/fonts/a.ttf"}, {"font.boldPath", ""}});
    EXPECT_EQ(o.fontPath, "/fonts/a.ttf");
    EXPECT_EQ(o.boldFontPath, TtfTextPainter::kDefaultBoldFont);
}

TEST(SdlAppOptions, AMissingFontFailsBeforeAnyWindowOpens) {
    rt::FakeServices fakes;
    rt::ClassRegistry registry;
    rt::Runtime runtime(testing::smallScene(), registry, fakes.services());
    SdlApp::Options o;
    o.fontPath = "/no/such/font.ttf";
    EXPECT_THROW(SdlApp(runtime, o), std::runtime_error);
}

// User plus system time of the whole process, all threads included, in milliseconds: 1 s and
// 250000 us give 1250.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

TEST_F(SdlAppTest, TicksKeepToTheClockAndAStallIsNotMadeUp) {
    using Clock = std::chrono::steady_clock;
    // The delay blocks the loop itself, since timer callbacks run inside it.
    at(100, [&] { SDL_Delay(600); });  // the machine stalls (or the app was suspended)
    at(400, [&] { app.quit(); });
    SdlApp sdl(*runtime, options());
    auto start = Clock::now();
    double cpuStart = cpuMs();
    ASSERT_EQ(sdl.run(), 0);
    double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The stall is a sleep and costs almost no processor time, which is why the limit below takes
    // its 600 ms off the wall time before halving.
    double cpu = cpuMs() - cpuStart;
    // 400 ms of game time took the stall longer, not less: the lost 600 ms were dropped. (The
    // first tick comes at once and one more right after the stall: two ticks' slack.)
    EXPECT_GE(wall, 400 + 600 - 2 * 20 - 10);
    // The lower bound is 950 ms. Had the loop caught up on lost ticks, game time would have
    // reached 400 soon after the stall ended, near 700 ms of wall time. The upper bound leaves 600
    // ms for a slow machine.
    EXPECT_LT(wall, 400 + 600 + 600);
    EXPECT_NEAR(runtime->now(), 400, 21);
    // Waiting between ticks sleeps: the loop does not spin through the idle time.
    EXPECT_LT(cpu, (wall - 600) * 0.5) << "cpu " << cpu << " ms over " << wall << " ms";
}

}  // namespace
}  // namespace platform
