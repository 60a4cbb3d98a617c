/*
 * Tests the application services and the random source on their own, with no game content loaded.
 * The services mostly remember what they are told, so each test sets something and reads it back
 * from the same object. A display change is a one-time message, which reading clears.
 */
#include "platform/sdl_app_services.h"

#include <gtest/gtest.h>

#include <set>

#include "runtime/fakes.h"

namespace platform {
namespace {

using Align = rt::AppServices::Align;
using Scale = rt::AppServices::Scale;

TEST(AppServices, QuitIsAFlagTheLoopReads) {
    rt::RecordingTrace trace;
    SdlAppServices app(&trace);
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    // Comparing the whole list shows that one quit writes exactly one line.
    EXPECT_EQ(trace.lines, std::vector<std::string>{"app: quit"});
}

TEST(AppServices, KeepAwakeIsRemembered) {
    SdlAppServices app(nullptr);
    app.keepAwake(true);
    EXPECT_TRUE(app.awake());
    app.keepAwake(false);
    EXPECT_FALSE(app.awake());
}

TEST(AppServices, FullScreenOnlyWhenAllowed) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        SdlAppServices app(nullptr, allowed);
        EXPECT_FALSE(app.takeDisplayChange());
        app.setDisplay(Align::TopLeft, Scale::ExactFit, true);
        // The first call reports the change and clears it, so the second finds nothing.
        EXPECT_TRUE(app.takeDisplayChange());
        EXPECT_FALSE(app.takeDisplayChange());
        // A mobile device gets full screen even when the constructor disallows it.
        EXPECT_EQ(app.wantsFullScreen(), allowed || SdlAppServices::mobileDevice());
        app.setDisplay(Align::TopLeft, Scale::ExactFit, false);
        EXPECT_FALSE(app.wantsFullScreen());
    }
}

TEST(AppServices, LoadingProgressComesFromTheApp) {
    SdlAppServices app(nullptr);
    app.setBytes(250, 1000);
    EXPECT_EQ(app.bytesLoaded(), 250);
    EXPECT_EQ(app.bytesTotal(), 1000);
}

TEST(StdRandom, UniformInTheHalfOpenUnitRange) {
    StdRandom r(42);
    double sum = 0;
    int low = 0;
    const int n = 100000;
    for (int i = 0; i < n; i++) {
        double v = r.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        sum += v;
        low += v < 0.1;
    }
    // The mean alone would miss a lopsided spread, so the share below 0.1 is checked too: about
    // 10,000 of 100,000 draws.
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    EXPECT_NEAR(low / double(n), 0.1, 0.01);
}

TEST(StdRandom, SameSeedSameSequenceAndUnseededRunsDiffer) {
    StdRandom a(7), b(7), c, d;
    std::vector<double> va, vb, vc, vd;
    for (int i = 0; i < 8; i++) va.push_back(a.next()), vb.push_back(b.next()), vc.push_back(c.next()), vd.push_back(d.next());
    EXPECT_EQ(va, vb);
    EXPECT_NE(vc, vd);
}

}  // namespace
}  // namespace platform
