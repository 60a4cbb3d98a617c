// The gallery: the pictures a person looks through, and the image arithmetic under the contact
// sheets and the sameness check.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/gallery.h"
#include "app/walkthrough.h"
#include "platform/png.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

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
    EXPECT_EQ(q.at(0, 0), 0xff808080u);
    EXPECT_EQ(q.at(1, 0), 0xff000000u);
}

struct DistanceCase {
    const char* name;
    uint32_t a, b;
    double want;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class GreyDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(GreyDistance, IsTheMeanGreyDifference) {
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(app::greyDistance(filled(16, 8, c.a), filled(16, 8, c.b)), c.want, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, GreyDistance,
                         ::testing::Values(DistanceCase{"same", 0xff336699, 0xff336699, 0},
                                           DistanceCase{"black_white", 0xff000000, 0xffffffff, 255},
                                           DistanceCase{"grey_steps", 0xff101010, 0xff202020, 16},
                                           DistanceCase{"green_weighs_most", 0xff000000, 0xff00ff00, 149.685}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Gallery, GreyDistanceOfDifferentSizesIsTheMost) {
    EXPECT_EQ(app::greyDistance(filled(16, 8, 0xff000000), filled(8, 8, 0xff000000)), 255);
}

TEST(Gallery, ContactSheetPlacesEachTileInItsCell) {
    rt::Raster white = filled(40, 20, 0xffffffff), red = filled(40, 20, 0xffff0000);
    rt::Raster sheet = app::contactSheet({{"a", &white}, {"b", &red}, {"c", nullptr}}, 2, 2, nullptr);
    // Two columns of 20 x 10 tiles under 30 px captions, 8 px apart.
    EXPECT_EQ(sheet.width(), 8 + 2 * (20 + 8));
    EXPECT_EQ(sheet.height(), 8 + 2 * (30 + 10 + 8));
    EXPECT_EQ(sheet.at(8 + 10, 8 + 30 + 5), 0xffffffffu);
    EXPECT_EQ(sheet.at(8 + 28 + 10, 8 + 30 + 5), 0xffff0000u);
    EXPECT_NE(sheet.at(8 + 10, 8 + 48 + 30 + 5), 0xffffffffu);  // the empty cell stays background
}

// Two rooms of the game: level 3 opens a close-up in its walkthrough, level 7 does not.
TEST(Gallery, WritesEveryViewOfTheChosenLevels) {
    TempDir dir;
    std::ostringstream out;
    ASSERT_EQ(app::writeGallery({}, dir.path(), out, {3, 7}), 0) << out.str();
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    std::set<std::string> want = {"level03-rest.png", "level03-hit1.png", "level03-hit2.png", "level03-panel1.png",
                                  "level07-rest.png", "level07-hit1.png", "level07-hit2.png", "stage1.png"};
    EXPECT_EQ(names, want) << out.str();
    EXPECT_NE(out.str().find("8 pictures"), std::string::npos) << out.str();

    auto rest = platform::loadPng(dir.file("level07-rest.png"));
    auto zoom = platform::loadPng(dir.file("level07-hit1.png"));
    ASSERT_TRUE(rest && zoom);
    EXPECT_EQ(rest->width(), 1400);
    EXPECT_EQ(rest->height(), 800);
    EXPECT_GT(app::greyDistance(*rest, *zoom), 5) << "the zoom view shows the room zoomed in";
    EXPECT_TRUE(platform::loadPng(dir.file("stage1.png")));
}

TEST(Gallery, ANumberOutsideTheLevelsFails) {
    TempDir dir;
    std::ostringstream out;
    EXPECT_EQ(app::writeGallery({}, dir.path(), out, {0}), 1);
    EXPECT_NE(out.str().find("level 0: no such level"), std::string::npos) << out.str();
}

}  // namespace
