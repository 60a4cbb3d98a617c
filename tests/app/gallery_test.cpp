// The gallery: the pictures a person looks through, and the image arithmetic under the contact
// sheets and the sameness check.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/gallery.h"
#include "app/walkthrough.h"
#include "platform/png.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

// A raster of one colour, given as 0xAARRGGBB. The sizes are widened before they are multiplied so
// that the product is not computed in int.
rt::Raster filled(int w, int h, uint32_t argb) {
    rt::Raster r(w, h);
    std::fill(r.pixels(), r.pixels() + size_t(w) * size_t(h), argb);
    return r;
}

TEST(Gallery, ShrinkAveragesEachBlock) {
    rt::Raster r = filled(8, 4, 0xff000000);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) r.pixels()[y * 8 + x] = 0xffffffff;  // the left half of the first block
    rt::Raster q = app::shrink(r, 4);
    ASSERT_EQ(q.width(), 2);
    ASSERT_EQ(q.height(), 1);
    // Half of the 16 pixels are white, so each colour channel averages 255 * 8 / 16 = 127.5, which
    // must round up to 128 (0x80); cutting off the fraction would give 0x7f. Alpha is 0xff
    // throughout and stays so. The second block is still pure black, so nothing leaks across the
    // block edge.
    EXPECT_EQ(q.at(0, 0), 0xff808080u);
    EXPECT_EQ(q.at(1, 0), 0xff000000u);
}

struct DistanceCase {
    const char* name;
    uint32_t a, b;
    double want;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

// Both images are filled evenly, so the mean over all pixels equals the difference of a single
// pair, and the expected values can be worked out by hand.
class GreyDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(GreyDistance, IsTheMeanGreyDifference) {
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(app::greyDistance(filled(16, 8, c.a), filled(16, 8, c.b)), c.want, 0.01);
}

// The grey step is 0x20 - 0x10 = 16. Pure green gives 0.587 * 255 = 149.685, the usual luma weight
// of green, so a plain average of the three channels (85) would fail.
INSTANTIATE_TEST_SUITE_P(Cases, GreyDistance,
                         ::testing::Values(DistanceCase{"same", 0xff336699, 0xff336699, 0},
                                           DistanceCase{"black_white", 0xff000000, 0xffffffff, 255},
                                           DistanceCase{"grey_steps", 0xff101010, 0xff202020, 16},
                                           DistanceCase{"green_weighs_most", 0xff000000, 0xff00ff00, 149.685}),
                         [](const auto& i) { return std::string(i.param.name); });

// Both images are black, so only their sizes differ. The answer is the top of the scale, which
// keeps images that cannot be compared from passing as alike.
TEST(Gallery, GreyDistanceOfDifferentSizesIsTheMost) {
    EXPECT_EQ(app::greyDistance(filled(16, 8, 0xff000000), filled(8, 8, 0xff000000)), 255);
}

TEST(Gallery, ContactSheetPlacesEachTileInItsCell) {
    rt::Raster white = filled(40, 20, 0xffffffff), red = filled(40, 20, 0xffff0000);
    // Three tiles in two columns need two rows, and the factor 2 halves each 40 x 20 image. That
    // makes the sheet 8 + 2 * 28 = 64 wide and 8 + 2 * 48 = 104 high.
    rt::Raster sheet = app::contactSheet({{"a", &white}, {"b", &red}, {"c", nullptr}}, 2, 2, nullptr);
    // Two columns of 20 x 10 tiles under 30 px captions, 8 px apart.
    EXPECT_EQ(sheet.width(), 8 + 2 * (20 + 8));
    EXPECT_EQ(sheet.height(), 8 + 2 * (30 + 10 + 8));
    // Probes the middle of the first tile: x = 8 + 10 = 18, and y = 8 + 30 + 5 = 43, below the
    // caption. The next column lies 28 further right, the next row 48 further down.
    EXPECT_EQ(sheet.at(8 + 10, 8 + 30 + 5), 0xffffffffu);
    EXPECT_EQ(sheet.at(8 + 28 + 10, 8 + 30 + 5), 0xffff0000u);
    EXPECT_NE(sheet.at(8 + 10, 8 + 48 + 30 + 5), 0xffffffffu);  // the empty cell stays background
}

TEST(Gallery, CropKeepsThePartInsideTheImage) {
    rt::Raster r = filled(10, 10, 0xff000000);
    r.pixels()[3 * 10 + 4] = 0xffffffff;
    // The request runs far past the edge and is cut to what remains: 10 - 4 = 6 wide and 10 - 3 =
    // 7 high. The white pixel at (4, 3) must become the new origin.
    rt::Raster c = app::crop(r, 4, 3, 100, 100);
    EXPECT_EQ(c.width(), 6);
    EXPECT_EQ(c.height(), 7);
    EXPECT_EQ(c.at(0, 0), 0xffffffffu);
}

// The greys are 0, 128 and 132, so the distances are 128, 132 and 4, and the last pair wins. The
// result names the map's keys, 5 and 9, not positions in the map.
TEST(Gallery, MostAlikeIsThePairWithTheLeastDistance) {
    std::map<int, rt::Raster> images;
    images.emplace(3, filled(8, 8, 0xff000000));
    images.emplace(5, filled(8, 8, 0xff808080));
    images.emplace(9, filled(8, 8, 0xff848484));
    auto p = app::mostAlike(images);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->a, 5);
    EXPECT_EQ(p->b, 9);
    EXPECT_NEAR(p->distance, 4, 0.01);
    images.erase(5), images.erase(9);
    EXPECT_FALSE(app::mostAlike(images)) << "one image makes no pair";
}

// In the options, the first set lists the stages that are strict and the second, except, the rooms
// to leave out. The code is what the report should return.
struct Sameness {
    const char* name;
    app::SamenessOptions options;
    int code;
};

void PrintTo(const Sameness& c, std::ostream* os) { *os << c.name; }

class SamenessReport : public ::testing::TestWithParam<Sameness> {};

// Stage 1's two rooms are far apart; two rooms of stage 2 are near-copies.
TEST_P(SamenessReport, ReportsEachStageAndFailsOnlyOnAStrictOne) {
    TempDir dir;
    // Rooms 1 and 2 fall in stage 1 and are 255 apart; rooms 26 and 27 fall in stage 2 and differ
    // by 0x81 - 0x80 = 1. Stage 3 gets no pictures at all.
    const std::pair<int, uint32_t> rooms[] = {{1, 0xff000000}, {2, 0xffffffff}, {26, 0xff808080}, {27, 0xff818181}};
    for (auto [level, colour] : rooms) {
        char name[32];
        // The report finds its pictures by file name, so the two-digit level and the -rest ending
        // matter.
        std::snprintf(name, sizeof name, "level%02d-rest.png", level);
        ASSERT_TRUE(platform::savePng(filled(40, 20, colour), dir.file(name)));
    }
    std::ostringstream out;
    EXPECT_EQ(app::samenessReport(dir.path(), GetParam().options, out), GetParam().code) << out.str();
    EXPECT_NE(out.str().find("stage 1: most alike rooms 1 and 2, 255.0 apart"), std::string::npos) << out.str();
    // Leaving out room 27 leaves stage 2 with one picture and so no pair to compare. The report
    // then says the same as for the empty stage 3, instead of measuring stage 2 against stage 1.
    bool left = GetParam().options.except.count(27);
    EXPECT_NE(out.str().find(left ? "stage 2: fewer than two rooms"
                                  : "stage 2: most alike rooms 26 and 27, 1.0 apart (stage 1: 255.0): more alike"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("stage 3: fewer than two rooms"), std::string::npos) << out.str();
}

// Only stage 2 can fail here. Being strict on stages 1 and 3 still returns 0, so neither the stage
// used as the yardstick nor one without a pair counts as a failure. Leaving out room 27 removes
// the offending pair, and strict stage 2 passes.
INSTANTIATE_TEST_SUITE_P(Cases, SamenessReport,
                         ::testing::Values(Sameness{"report", {}, 0}, Sameness{"strict", {{1, 2, 3, 4}, {}}, 1},
                                           Sameness{"strictOnOtherStages", {{1, 3}, {}}, 0},
                                           Sameness{"strictOnStage2", {{2}, {}}, 1},
                                           Sameness{"strictWithTheRoomLeftOut", {{2}, {27}}, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Code 2 keeps "nothing to compare" apart from the 1 of a strict stage that is too alike.
TEST(Gallery, SamenessWithoutPicturesIsAnError) {
    TempDir dir;
    std::ostringstream out;
    EXPECT_EQ(app::samenessReport(dir.path(), {}, out), 2);
}

// Two rooms of the game: level 3 opens a close-up in its walkthrough, level 7 does not.
TEST(Gallery, WritesEveryViewOfTheChosenLevels) {
    TempDir dir;
    std::ostringstream out;
    ASSERT_EQ(app::writeGallery({}, dir.path(), out, {3, 7}), 0) << out.str();
    // A set, because directory order is unspecified; comparing whole sets also catches a picture
    // that should not have been written.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    // Four views of level 3, three of level 7, which has no panel, and one sheet for the stage
    // they share make the 8 pictures reported below.
    std::set<std::string> want = {"level03-rest.png", "level03-hit1.png", "level03-hit2.png", "level03-panel1.png",
                                  "level07-rest.png", "level07-hit1.png", "level07-hit2.png", "stage1.png"};
    EXPECT_EQ(names, want) << out.str();
    EXPECT_NE(out.str().find("8 pictures"), std::string::npos) << out.str();

    auto rest = platform::loadPng(dir.file("level07-rest.png"));
    auto zoom = platform::loadPng(dir.file("level07-hit1.png"));
    // Stops the test here if either picture failed to load, since both are dereferenced below.
    ASSERT_TRUE(rest && zoom);
    EXPECT_EQ(rest->width(), 1400);
    EXPECT_EQ(rest->height(), 800);
    EXPECT_GT(app::greyDistance(*rest, *zoom), 5) << "the zoom view shows the room zoomed in";
    EXPECT_TRUE(platform::loadPng(dir.file("stage1.png")));
}

// Level 15's walkthrough fails halfway (tests/fixtures/rooms_walk over the game's content): the
// gallery says so, and every other picture is still made.
TEST(Gallery, AWalkthroughThatStopsFailsTheGallery) {
    TempDir content, dir;
    std::string c = content.path() + "/c";
    fs::copy(std::string(DOORS_SOURCE_DIR) + "/assets", c, fs::copy_options::recursive);
    // The order matters: the game's content goes in first and the fixture is laid over it. Without
    // overwrite_existing the copy would throw at the first file present in both. Working on a copy
    // leaves the source assets untouched.
    fs::copy(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/rooms_walk", c,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    app::SessionOptions o;
    o.content = c;
    std::ostringstream out;
    // The failing level comes first in the list, so the pictures of level 3 checked below show
    // that the work went on after the failure.
    EXPECT_EQ(app::writeGallery(o, dir.path(), out, {15, 3}), 1) << out.str();
    EXPECT_NE(out.str().find("level 15: the walkthrough stopped: rooms/level15.walk:"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(", 1 failed"), std::string::npos) << out.str();
    for (const char* name : {"level15-rest.png", "level03-panel1.png", "stage1.png"})
        EXPECT_TRUE(fs::exists(dir.file(name))) << name;
}

// Level 0 lies just below the first level. It is reported by number and makes the call return 1,
// as a stopped walkthrough does.
TEST(Gallery, ANumberOutsideTheLevelsFails) {
    TempDir dir;
    std::ostringstream out;
    EXPECT_EQ(app::writeGallery({}, dir.path(), out, {0}), 1);
    EXPECT_NE(out.str().find("level 0: no such level"), std::string::npos) << out.str();
}

}  // namespace
