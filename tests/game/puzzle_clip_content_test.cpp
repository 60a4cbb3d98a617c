// The drawn puzzles of assets/puzzles: what a player sees and can do with a finger, checked on the
// drawing itself; and pictures of them (PUZZLE_SHOTS=DIR keeps them in DIR).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "clips/doorpuz.h"
#include "clips/doorpuz6.h"
#include "clips/swappzz.h"
#include "app/classes.h"
#include "puzzle_clip_host.h"
#include "runtime/loader.h"

namespace {

using puzzle_test::Host;

std::string shotDir() {
    const char* env = std::getenv("PUZZLE_SHOTS");
    std::string dir = env && *env ? env : ::testing::TempDir() + "puzzle_shots";
    std::filesystem::create_directories(dir);
    return dir + "/";
}

const rt::ChildDef* placed(const rt::Symbol& sym, const std::string& name) {
    for (auto& el : sym.elements)
        if (auto* c = std::get_if<rt::ChildDef>(&el); c && c->name == name) return c;
    return nullptr;
}

std::vector<const rt::TextDef*> textsOnFrame(const rt::Symbol& sym, int frame) {
    std::vector<const rt::TextDef*> out;
    for (auto& el : sym.elements)
        if (auto* t = std::get_if<rt::TextDef>(&el); t && t->span.covers(frame, sym.frames)) out.push_back(t);
    return out;
}

// --- the game's own library

class PuzzleClipContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lib = rt::loadContent(app::HeadlessSession::defaultContentDir()); }
    static void TearDownTestSuite() { lib.reset(); }
    static std::shared_ptr<rt::Library> lib;
    const rt::Symbol& symbol(const std::string& name) {
        const rt::Symbol* s = lib->find(name);
        EXPECT_NE(s, nullptr) << name;
        static const rt::Symbol none;
        return s ? *s : none;
    }
};
std::shared_ptr<rt::Library> PuzzleClipContent::lib;

TEST_F(PuzzleClipContent, EveryPuzzleIsDrawnAndBoundToItsClass) {
    rt::ClassRegistry reg;
    game::registerGameClasses(reg);
    for (const char* cls : {"doorpuz1", "doorpuz2", "doorpuz4", "doorpuz5", "doorpuz6", "swappzz"}) {
        EXPECT_TRUE(reg.has(cls)) << cls;
        EXPECT_EQ(symbol(std::string("puzzle_") + cls).className, cls);
    }
}

TEST_F(PuzzleClipContent, EachLockShowsReadableDialsStartingAtFrame1) {
    for (const clips::DoorpuzRow& row : clips::doorpuzCatalogue()) {
        SCOPED_TRACE(row.className);
        const rt::Symbol& lock = symbol(std::string("puzzle_") + row.className);
        for (int k = 1; k <= row.dials; ++k) {
            const rt::ChildDef* d = placed(lock, "s" + std::to_string(k));
            ASSERT_NE(d, nullptr) << "s" << k;
            EXPECT_TRUE(d->stopped);
            EXPECT_FALSE(d->startFrame.has_value());
            const rt::Symbol& dial = symbol(d->symbol);
            EXPECT_TRUE(dial.className.empty());
            EXPECT_GE(dial.frames, row.cycle);
            for (int f = 1; f <= row.cycle; ++f) {
                auto texts = textsOnFrame(dial, f);
                if (row.cycle == 10) {
                    ASSERT_EQ(texts.size(), 1u);
                    EXPECT_EQ(texts[0]->text, std::to_string(f - 1));
                } else if (row.cycle == 26) {
                    ASSERT_EQ(texts.size(), 1u);
                    EXPECT_EQ(texts[0]->text, std::string(1, char('A' + f - 1)));
                } else {
                    // Short cycles show a shape, one of its own on each frame.
                    EXPECT_TRUE(texts.empty());
                    int own = 0;
                    for (auto& el : dial.elements)
                        if (auto* s = std::get_if<rt::ShapeDef>(&el); s && s->span.first == f && s->span.last == f) ++own;
                    EXPECT_EQ(own, 1) << "frame " << f;
                }
                for (auto* t : texts) {
                    EXPECT_TRUE(t->bold);
                    EXPECT_GE(t->size, 32);
                }
            }
        }
        EXPECT_EQ(placed(lock, "s" + std::to_string(row.dials + 1)), nullptr);
    }
}

TEST_F(PuzzleClipContent, TheMazeHasEveryPartOnce) {
    const rt::Symbol& maze = symbol("puzzle_doorpuz6");
    std::vector<std::string> names = {"tiger", "ball", "mc", "r11", "rt1", "rt2", "rt3", "rt4"};
    for (int k = 1; k <= 10; ++k) names.push_back("r" + std::to_string(k));
    for (auto& p : names) EXPECT_NE(placed(maze, p), nullptr) << p;
    EXPECT_FALSE(placed(maze, "ball")->visible);
    // The gates show their numbers.
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(placed(maze, "r" + std::to_string(k))->startFrame.value_or(0), k);
}

TEST_F(PuzzleClipContent, TheTilesAreElevenPiecesOfOnePictureAndTheKeyLiesOnFrame2) {
    const rt::Symbol& tiles = symbol("puzzle_swappzz");
    EXPECT_EQ(tiles.frames, 2);
    std::set<std::string> pieces;
    for (int k = 1; k <= 11; ++k) {
        const rt::ChildDef* t = placed(tiles, "s" + std::to_string(k));
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->span.covers(1, 2) && t->span.covers(2, 2));
        // Each tile lies inside its own 90 x 90 cell of the grid, a seam left round it.
        double cellX = 20 + 90 * ((k - 1) % 4), cellY = 20 + 90 * ((k - 1) / 4);
        EXPECT_GT(t->at.x, cellX);
        EXPECT_GT(t->at.y, cellY);
        const rt::Symbol& tile = symbol(t->symbol);
        EXPECT_GE(tile.frames, 11);
        // Frame k of the tile shows frame k of the picture's pieces, drawn 90 x 90.
        const rt::ChildDef* art = nullptr;
        for (auto& el : tile.elements)
            if (auto* c = std::get_if<rt::ChildDef>(&el); c && c->span.first == k && c->span.last == k) art = c;
        ASSERT_NE(art, nullptr) << "frame " << k;
        EXPECT_EQ(art->startFrame.value_or(1), k);
        double side = 90 * art->at.scaleX * t->at.scaleX;
        EXPECT_LT(t->at.x + side, cellX + 90) << "frame " << k;
        EXPECT_LT(t->at.y + side, cellY + 90) << "frame " << k;
        EXPECT_GT(side, 75) << "frame " << k;
        // The glow of a picked tile grows with the tile's scale: it must fade out in the seam,
        // short of the next tile.
        const rt::Glow glow = clips::swappzz{}.glow;
        double reach = glow.blurX / 2 * std::sqrt(double(glow.quality)) * t->at.scaleX;
        EXPECT_LT(reach, 90 - side) << "frame " << k;
        // Piece k: what frame k draws that no other frame does.
        std::string piece;
        for (auto& el : symbol(art->symbol).elements)
            if (auto* s = std::get_if<rt::ShapeDef>(&el); s && s->span.first == k && s->span.last == k)
                for (auto& p : s->points) piece += std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " ";
        EXPECT_FALSE(piece.empty()) << "frame " << k;
        pieces.insert(piece);
    }
    EXPECT_EQ(pieces.size(), 11u);
    const rt::ChildDef* key = placed(tiles, "thing1");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->span.first, 2);
}

// --- the maze, traced with a finger

// The middle of the drawn track (see assets/puzzles/path.clip), in the puzzle's coordinates.
const std::vector<rt::Point> kRoute = {{66, 60},   {66, 335},  {183, 335}, {183, 65},  {300, 65},
                                       {300, 335}, {417, 335}, {417, 65},  {534, 65},  {534, 335}};

class PuzzleClipMaze : public ::testing::Test {
protected:
    Host h;
    void SetUp() override {
        ASSERT_NE(h.start("host_scene_maze"), nullptr);
        for (const char* p : {"panel17", "panel19", "panel23"}) h.at(p)->setVisible(false);
        h.s.wait(110);
    }
    clips::doorpuz6* puzzle() { return rt::as<clips::doorpuz6>(h.at("bgClip.baseImage.path")); }
    rt::Point stage(rt::Point local) { return puzzle()->localToGlobal(local); }
    // As the level scene shows it through a zoom spot.
    void zoom(double f, double x, double y) {
        h.room()->setScaleX(f);
        h.room()->setScaleY(f);
        h.room()->setPosition(x, y);
    }
    // Presses the handle and drags along `route` in steps of a few units; the counts seen.
    std::vector<int> trace(const std::vector<rt::Point>& route) {
        std::vector<int> seen;
        h.rt().pointerDown(stage(kRoute[0]));
        rt::Point at = kRoute[0];
        for (rt::Point p : route) {
            double d = std::hypot(p.x - at.x, p.y - at.y);
            int steps = std::max(1, int(std::ceil(d / 4)));
            for (int i = 1; i <= steps; ++i) {
                h.rt().pointerMove(stage({at.x + (p.x - at.x) * i / steps, at.y + (p.y - at.y) * i / steps}));
                if (seen.empty() || seen.back() != puzzle()->count) seen.push_back(puzzle()->count);
            }
            at = p;
        }
        return seen;
    }
    void release() { h.rt().pointerUp(h.rt().pointer()); }
    int cup() { return h.room()->child("cup")->currentFrame(); }
};

std::vector<rt::Point> shifted(double dx, double dy) {
    std::vector<rt::Point> out;
    for (rt::Point p : kRoute) out.push_back({p.x + dx, p.y + dy});
    return out;
}

TEST_F(PuzzleClipMaze, TheTrackLeadsThroughTheGatesInOrderToTheGoal) {
    h.pickUp(83);
    // Seen at 1.5 on screen: the room at 3 with the puzzle drawn into it at a half.
    zoom(1.5, -250, -60);
    auto seen = trace(kRoute);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    release();
    EXPECT_EQ(cup(), 2);
    ASSERT_TRUE(h.s.screenshot(shotDir() + "maze_solved.png"));
}

TEST_F(PuzzleClipMaze, AFingerOffTheMiddleOfTheTrackStillGetsThrough) {
    h.pickUp(83);
    const std::vector<rt::Point> offsets = {{-25, -25}, {25, 25}, {-25, 25}, {25, -25}};
    for (size_t i = 0; i < offsets.size(); ++i) {
        rt::Point off = offsets[i];
        SCOPED_TRACE(std::to_string(off.x) + "," + std::to_string(off.y));
        auto seen = trace(shifted(off.x, off.y));
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "a wall was touched";
        // All but the last are let go off the goal, on purpose, to try the next.
        if (i + 1 < offsets.size()) h.rt().pointerMove(stage({534, 200}));
        release();
        EXPECT_EQ(cup(), i + 1 < offsets.size() ? 1 : 2);
    }
    EXPECT_EQ(cup(), 2);
}

TEST_F(PuzzleClipMaze, CuttingAcrossTheWallsDoesNotCount) {
    h.pickUp(83);
    auto seen = trace({{66, 60}, {534, 335}});
    EXPECT_NE(seen.back(), 10);
    release();
    EXPECT_EQ(cup(), 1);
    // Nor does going round the walls over the top of the board.
    trace({{66, 60}, {66, 200}, {66, -30}, {534, -30}, {534, 335}});
    release();
    EXPECT_EQ(cup(), 1);
}

// --- pictures

TEST(PuzzleClipPictures, LocksTilesAndMaze) {
    std::string dir = shotDir();
    {
        Host h;
        h.s.fakes().random.script = puzzle_test::randomFor({5, 11, 1, 7, 2, 9, 3, 10, 4, 8, 6});
        ASSERT_NE(h.start(), nullptr);
        ASSERT_TRUE(h.s.screenshot(dir + "host_start.png"));
        h.tap("bgClip.baseImage.tiles.s3");
        h.tap("panel23.objj.objj.s2", 5);
        h.tap("panel17.objj.lock.s3", 2);
        h.tap("bgClip.baseImage.lock1.s1", 7);
        ASSERT_TRUE(h.s.screenshot(dir + "host_touched.png"));
    }
    {
        Host h;
        h.s.fakes().random.script = puzzle_test::randomFor({2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        ASSERT_NE(h.start(), nullptr);
        h.pickUp(25);
        h.tap("bgClip.baseImage.tiles.s1");
        h.tap("bgClip.baseImage.tiles.s2");
        h.s.wait(250);
        ASSERT_EQ(h.at("bgClip.baseImage.tiles")->currentFrame(), 2);
        ASSERT_TRUE(h.s.screenshot(dir + "tiles_solved.png"));
    }
}

}  // namespace
