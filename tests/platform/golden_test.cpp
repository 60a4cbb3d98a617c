// The small scene drawn headless at stage size, against a checked-in image. A missing golden
// image is written and the test fails saying so: run it again to compare against it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png.h"
#include "platform/sdl_app.h"
#include "platform/ttf_text.h"
#include "runtime/fakes.h"
#include "runtime/registry.h"
#include "runtime/runtime.h"
#include "small_scene.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Used for the comparison and for the difference image, so both judge a pixel alike.
constexpr int kChannelTolerance = 24;
// The image has 240 * 160 = 38400 pixels, so up to 384 of them may differ.
constexpr double kMaxFractionDifferent = 0.01;  // text may shift a little with another FreeType

// The folder of the test binary, read from Linux's /proc. The error_code form does not throw; if
// the link cannot be read, the current directory is used.
fs::path outputDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

TEST(Golden, SmallSceneLooksAsBefore) {
    rt::FakeServices fakes;
    rt::ClassRegistry registry;
    rt::Runtime runtime(testing::smallScene(), registry, fakes.services());
    ASSERT_NE(runtime.start(), nullptr);
    TtfTextPainter text;
    rt::Raster image = renderStageImage(runtime, &text);
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 160);

    const fs::path golden = fs::path(DOORS_SOURCE_DIR) / "tests/platform/golden/small_scene.png";
    // Failing after creating the image keeps an unseen picture from counting as a pass.
    if (!fs::exists(golden)) {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(savePng(image, golden.string()));
        FAIL() << "golden image was missing and has been created: " << golden << " (look at it, then run again)";
    }
    auto expected = loadPng(golden.string());
    ASSERT_TRUE(expected) << "cannot read " << golden;
    ImageDiff d = compareImages(image, *expected, kChannelTolerance);
    if (d.fractionDifferent > kMaxFractionDifferent) {
        fs::path actual = outputDir() / "small_scene.actual.png", diff = outputDir() / "small_scene.diff.png";
        savePng(image, actual.string());
        saveDifferencePng(image, *expected, kChannelTolerance, diff.string());
        FAIL() << d.fractionDifferent * 100 << "% of pixels differ (largest channel difference "
               << d.maxChannelDelta << "); wrote " << actual << " and " << diff;
    }
}

TEST(Golden, RenderToPngWritesTheStageAtStageSize) {
    rt::FakeServices fakes;
    rt::ClassRegistry registry;
    rt::Runtime runtime(testing::smallScene(), registry, fakes.services());
    runtime.start();
    TtfTextPainter text;
    // The clock may stand still at 0 because a banner, unlike an interstitial, has no loading time
    // to wait for.
    DemoAds ads(nullptr, [] { return 0.0; }, 240, 160);
    // Box: (240 - 100) / 2 = 70 from the left and 160 - 20 = 140 from the top.
    ads.showBanner("unit", 100, 20, rt::Ads::Position::BottomCenter);
    const fs::path out = outputDir() / "small_scene.banner.png";
    ASSERT_TRUE(renderToPng(runtime, &text, out.string(), &ads));
    auto back = loadPng(out.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 240);
    EXPECT_EQ(back->height(), 160);
    // The banner box (70..170 x 140..160) is drawn over the stage.
    EXPECT_EQ(back->at(73, 143) & 0xFFFFFF, 0xDEDEDEu);
    // Three pixels above the box's top edge at 140, so the banner colour must not appear there.
    EXPECT_NE(back->at(73, 137) & 0xFFFFFF, 0xDEDEDEu);
    // A failed ASSERT returns before this line and leaves any image written so far for inspection.
    fs::remove(out);
}

}  // namespace
}  // namespace platform
