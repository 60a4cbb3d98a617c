/*
 * Saves a computed pattern as PNG, loads it back and compares it bit for bit, then checks image
 * comparison on copies of that pattern with known pixels changed. The files go into a temporary
 * directory that lasts for one test. Expected fractions follow from how many pixels the test
 * itself altered.
 */
#include "platform/png.h"

#include <gtest/gtest.h>

#include <ostream>

#include "temp_dir.h"

namespace platform {
namespace {

// Channels may run past 255 and spill upward, which is harmless for a repeatable pattern: at x =
// 40 red is 280, whose extra bit lands in alpha, already all ones.
rt::Raster pattern(int w, int h) {
    rt::Raster r(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) r.pixels()[y * w + x] = 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) & 255);
    return r;
}

// Small images and ones written in several bands of rows, with translucent pixels too.
TEST(Png, SavesAndLoadsExactly) {
    testing::TempDir dir;
    for (auto [w, h] : {std::pair{37, 23}, std::pair{301, 257}, std::pair{1, 300}}) {
        rt::Raster a = pattern(w, h);
        // A fully transparent pixel that still has a colour: any step that multiplied colour by
        // alpha would bring it back as 0.
        a.pixels()[0] = 0x00FFFFFFu, a.pixels()[w * h - 1] = 0x80123456u;
        ASSERT_TRUE(savePng(a, dir.file("a.png")));
        auto b = loadPng(dir.file("a.png"));
        ASSERT_TRUE(b);
        ASSERT_EQ(b->width(), w);
        ASSERT_EQ(b->height(), h);
        EXPECT_EQ(std::vector<uint32_t>(a.pixels(), a.pixels() + w * h), std::vector<uint32_t>(b->pixels(), b->pixels() + w * h))
            << w << "x" << h;
    }
}

TEST(Png, MissingOrBrokenFilesLoadAsNothing) {
    testing::TempDir dir;
    EXPECT_FALSE(loadPng(dir.file("none.png")));
    testing::writeFile(dir.file("bad.png"), "\x89PNG not really");
    EXPECT_FALSE(loadPng(dir.file("bad.png")));
    EXPECT_FALSE(savePng(pattern(4, 4), dir.file("no/such/dir/x.png")));
}

struct DiffCase {
    const char* name;
    int delta;        // added to the blue channel of one pixel in four
    int tolerance;
    double fraction;  // expected
};
// Shown by CTest next to the test name.
void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageCompare : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ImageCompare, CountsPixelsOffByMoreThanTheTolerance) {
    const auto& c = GetParam();
    rt::Raster a = pattern(20, 10), b = pattern(20, 10);
    // Changes 50 of the 200 pixels, hence 0.25. Blue is at most 27 in this pattern, so even a
    // delta of 60 is never cut by the clamp.
    for (int i = 0; i < 200; i += 4) {
        uint32_t p = b.pixels()[i];
        int blue = std::clamp(int(p & 255) + c.delta, 0, 255);
        b.pixels()[i] = (p & 0xFFFFFF00u) | uint32_t(blue);
    }
    ImageDiff d = compareImages(a, b, c.tolerance);
    EXPECT_TRUE(d.sameSize);
    EXPECT_DOUBLE_EQ(d.fractionDifferent, c.fraction);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, ImageCompare,
                         ::testing::Values(DiffCase{"identical", 0, 0, 0.0}, DiffCase{"within", 3, 3, 0.0},
                                           DiffCase{"just_over", 4, 3, 0.25}, DiffCase{"far_over", 60, 10, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageCompare, DifferentSizesDifferEverywhere) {
    // Tolerance 255 forgives any channel difference, so the 1.0 can only come from the sizes.
    ImageDiff d = compareImages(pattern(10, 10), pattern(10, 11), 255);
    EXPECT_FALSE(d.sameSize);
    EXPECT_EQ(d.fractionDifferent, 1.0);
    EXPECT_FALSE(differenceImage(pattern(10, 10), pattern(11, 10), 0));
}

TEST(ImageCompare, DifferenceImageMarksTheChangedPixelsRed) {
    rt::Raster a = pattern(8, 8), b = pattern(8, 8);
    // Pixel 9 is x = 1, y = 1; flipping its red bits turns 7 into 248, far over the tolerance of
    // 2.
    b.pixels()[9] ^= 0x00FF0000u;
    auto d = differenceImage(a, b, 2);
    ASSERT_TRUE(d);
    for (int i = 0; i < 64; i++) EXPECT_EQ(d->pixels()[i] == 0xFFFF0000u, i == 9) << i;
    testing::TempDir dir;
    EXPECT_TRUE(saveDifferencePng(a, b, 2, dir.file("diff.png")));
    EXPECT_TRUE(loadPng(dir.file("diff.png")));
}

}  // namespace
}  // namespace platform
