/*
 * Drives DemoAds through the life of an interstitial and a banner on a 1400 by 800 stage, with a
 * clock that the tests move by hand so that nothing sleeps. An interstitial is loaded, becomes
 * ready after kLoadMs, is shown once and is closed; showOne() in the fixture takes it as far as
 * shown. Presses, the cursor and the change flag are asked of the object directly, while drawing
 * is judged by single pixels of a raster.
 */
#include "platform/demo_ads.h"

#include <gtest/gtest.h>

#include "runtime/fakes.h"

namespace platform {
namespace {

using Pos = rt::Ads::Position;

class DemoAdsTest : public ::testing::Test {
protected:
    // Declared before ads, whose clock lambda reads it through this; adding to it moves the ads'
    // time forward.
    double now = 1000;
    rt::RecordingTrace trace;
    DemoAds ads{&trace, [this] { return now; }, 1400, 800};

    // A failed ASSERT leaves only this helper: the test is marked as failed but the calling test
    // body goes on.
    void showOne() {
        ads.loadInterstitial("unit");
        now += DemoAds::kLoadMs;
        ASSERT_TRUE(ads.interstitialReady());
        ads.showInterstitial();
        ASSERT_TRUE(ads.interstitialShowing());
    }
};

TEST_F(DemoAdsTest, InterstitialIsReadyHalfASecondAfterTheLoad) {
    EXPECT_FALSE(ads.interstitialReady());
    ads.loadInterstitial("unit");
    // One millisecond short of the delay; the += 1 further down lands exactly on it, so the limit
    // itself counts as ready.
    now += DemoAds::kLoadMs - 1;
    EXPECT_FALSE(ads.interstitialReady());
    ads.loadInterstitial("unit");  // a second load does not start over
    now += 1;
    EXPECT_TRUE(ads.interstitialReady());
}

TEST_F(DemoAdsTest, ShowingUsesUpTheReadyOne) {
    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialShowing());
    EXPECT_EQ(trace.lines.back(), "ads: interstitial show (none ready)");
    showOne();
    EXPECT_FALSE(ads.interstitialReady());
    ads.closeInterstitial();
    // showOne() spent the only loaded interstitial and nothing was loaded since, so this call must
    // show nothing.
    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialShowing());
}

TEST_F(DemoAdsTest, AShownInterstitialTakesEveryPressAndClosesOnItsX) {
    EXPECT_FALSE(ads.pointerDown({700, 400}));
    showOne();
    EXPECT_TRUE(ads.capturing());
    EXPECT_TRUE(ads.pointerDown({700, 400}));
    // Far from the close button: the press is swallowed, yet the overlay stays open.
    EXPECT_TRUE(ads.pointerDown({10, 790}));
    EXPECT_TRUE(ads.interstitialShowing());
    rt::Rect x = ads.closeButtonRect();
    // Left edge beyond 1300 and top edge above 100 put the button in the top right corner.
    EXPECT_GT(x.x, 1400 - 100);
    EXPECT_LT(x.y, 100);
    EXPECT_TRUE(ads.handCursorAt({x.x + x.w / 2, x.y + x.h / 2}));
    EXPECT_FALSE(ads.handCursorAt({700, 400}));
    EXPECT_TRUE(ads.pointerDown({x.x + x.w / 2, x.y + x.h / 2}));
    EXPECT_FALSE(ads.interstitialShowing());
    EXPECT_FALSE(ads.capturing());
    EXPECT_FALSE(ads.pointerDown({700, 400}));
}

TEST_F(DemoAdsTest, BannerSitsAtTheBottomCentreAndLetsPressesThrough) {
    ads.showBanner("unit", 320, 50, Pos::BottomCenter);
    EXPECT_TRUE(ads.bannerShown());
    rt::Rect r = ads.bannerRect();
    // Centred: (1400 - 320) / 2 = 540. At the bottom: 800 - 50 = 750.
    EXPECT_EQ(r.x, 540);
    EXPECT_EQ(r.y, 750);
    EXPECT_EQ(r.w, 320);
    EXPECT_EQ(r.h, 50);
    // The middle of the banner box, which spans 540..860 by 750..800.
    EXPECT_FALSE(ads.pointerDown({700, 775}));
    ads.showBanner("unit", 320, 50, Pos::TopCenter);
    EXPECT_EQ(ads.bannerRect().y, 0);
}

TEST_F(DemoAdsTest, ChangesAreReportedOnce) {
    EXPECT_FALSE(ads.takeChanged());
    ads.showBanner("unit", 320, 50, Pos::BottomCenter);
    EXPECT_TRUE(ads.takeChanged());
    // Asking clears the flag, so the same change is not reported again.
    EXPECT_FALSE(ads.takeChanged());
    showOne();
    EXPECT_TRUE(ads.takeChanged());
    ads.closeInterstitial();
    EXPECT_TRUE(ads.takeChanged());
}

// Raster pixels as plain RGB.
uint32_t rgb(const rt::Raster& r, int x, int y) {
    return r.at(x, y) & 0xFFFFFF;
}

TEST_F(DemoAdsTest, DrawsTheBannerBoxAndTheOverlay) {
    rt::Raster out(1400, 800);
    out.clear(rt::Color::rgb(0xFFFFFF));
    ads.draw(out, rt::Matrix{}, nullptr);
    EXPECT_EQ(rgb(out, 700, 790), 0xFFFFFFu);  // nothing before a banner was asked for

    ads.showBanner("unit", 320, 50, Pos::BottomCenter);
    ads.draw(out, rt::Matrix{}, nullptr);
    // Inside the box by 20 pixels from its left edge at 540; the next two points lie just left of
    // it and just above it.
    EXPECT_EQ(rgb(out, 560, 790), 0xDEDEDEu);
    EXPECT_EQ(rgb(out, 530, 790), 0xFFFFFFu);
    EXPECT_EQ(rgb(out, 560, 740), 0xFFFFFFu);

    showOne();
    ads.draw(out, rt::Matrix{}, nullptr);
    uint32_t p = rgb(out, 100, 100);
    EXPECT_LT(p & 0xFF, 0x40u) << std::hex << p;  // dark all over
}

TEST_F(DemoAdsTest, DrawingFollowsTheStageToWindowStretch) {
    rt::Raster out(700, 800);
    out.clear(rt::Color::rgb(0xFFFFFF));
    ads.showBanner("unit", 320, 50, Pos::BottomCenter);
    // Halves x and keeps y, so the banner's 540..860 lands on 270..430: 280 is inside and 265 is
    // outside.
    ads.draw(out, rt::Matrix{0.5, 0, 0, 1, 0, 0}, nullptr);
    EXPECT_EQ(rgb(out, 280, 790), 0xDEDEDEu);
    EXPECT_EQ(rgb(out, 265, 790), 0xFFFFFFu);
}

TEST_F(DemoAdsTest, DisabledDrawsNothingAndTakesNothing) {
    ads.setEnabled(false);
    ads.showBanner("unit", 320, 50, Pos::BottomCenter);
    ads.loadInterstitial("unit");
    now += DemoAds::kLoadMs;
    // Loading still runs its course while disabled; it is the showing that must have no effect on
    // input or pixels.
    EXPECT_TRUE(ads.interstitialReady());
    ads.showInterstitial();
    EXPECT_FALSE(ads.capturing());
    EXPECT_FALSE(ads.pointerDown({700, 400}));
    rt::Raster out(1400, 800);
    out.clear(rt::Color::rgb(0xFFFFFF));
    ads.draw(out, rt::Matrix{}, nullptr);
    for (int y = 0; y < 800; y += 7)
        for (int x = 0; x < 1400; x += 7) ASSERT_EQ(rgb(out, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(DemoAdsTest, TheContentSettingTurnsThemOff) {
    for (auto [value, on] : std::vector<std::pair<std::string, bool>>{
             {"false", false}, {"FALSE", false}, {"0", false}, {"off", false}, {"true", true}, {"1", true}}) {
        SCOPED_TRACE(value);
        // Starts from the opposite state, so the expected result can only come from the setting.
        ads.setEnabled(!on);
        ads.applySettings({{"ads.enabled", value}});
        EXPECT_EQ(ads.enabled(), on);
    }
    ads.setEnabled(false);
    ads.applySettings({{"ads.other", "true"}});
    EXPECT_FALSE(ads.enabled());  // no setting: left as it was
}

}  // namespace
}  // namespace platform
