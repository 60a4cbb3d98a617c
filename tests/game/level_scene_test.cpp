// The level scene type and the level table: zoom-in, the way back, the zoom flag, the auto zoom,
// and every one of the 100 level classes, each scene shown alone on the stage of the real content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/session.h"
#include "door/level_scene.h"
#include "platform/ttf_text.h"
#include "runtime/loader.h"
#include "text_fit.h"

namespace {

using door::LevelScene;
using door::Variant;
using rt::Clip;

constexpr double kCx = door::kViewWidth / 2, kCy = door::kViewHeight / 2;

// One session for a whole suite: loading the content is the slow part.
app::HeadlessSession& session() {
    static app::HeadlessSession s;
    return s;
}

// A level scene on the stage, set up by its frame-1 script, taken away again at the end.
class Scene {
public:
    explicit Scene(int level) : rt_(session().runtime()) {
        rt::ClipPtr c = rt_.createByClass("door.level" + std::to_string(level));
        scene_ = std::dynamic_pointer_cast<LevelScene>(c);
        if (!scene_) return;
        rt_.stage().addChild(scene_);
        rt_.drainScripts();
    }
    ~Scene() {
        if (scene_) scene_->removeFromParent();
    }
    LevelScene* operator->() { return scene_.get(); }
    LevelScene& operator*() { return *scene_; }
    explicit operator bool() const { return scene_ != nullptr; }

    Clip* part(const std::string& name) { return scene_->child(name); }
    Clip* image() { return part("baseImage"); }
    Clip* spot(int k) { return part("hit" + std::to_string(k)); }
    // A touch on the middle of what the clip draws.
    void press(Clip* c) {
        ASSERT_NE(c, nullptr);
        rt::Rect b = c->bounds(&rt_.stage());
        rt::Point p{b.x + b.w / 2, b.y + b.h / 2};
        rt_.pointerDown(p);
        rt_.pointerUp(p);
    }
    void wait(double ms) { rt_.advance(ms); }
    bool spotsShown() {
        for (int k = 1; k <= scene_->row().spots; ++k)
            if (!spot(k)->visible()) return false;
        return true;
    }
    bool spotsHidden() {
        for (int k = 1; k <= scene_->row().spots; ++k)
            if (spot(k)->visible()) return false;
        return true;
    }
    // Where the point of the picture that zoom spot k names stands in the scene now.
    rt::Point shownAt(int k) {
        Clip* img = image();
        return img->matrix().apply(rt::Point{spot(k)->x(), spot(k)->y()});
    }
    rt::Runtime& rt() { return rt_; }

private:
    rt::Runtime& rt_;
    std::shared_ptr<LevelScene> scene_;
};

void expectAt(Scene& sc, int k, double factor, const char* what) {
    EXPECT_NEAR(sc.image()->scaleX(), factor, 1e-6) << what;
    EXPECT_NEAR(sc.image()->scaleY(), factor, 1e-6) << what;
    rt::Point p = sc.shownAt(k);
    EXPECT_NEAR(p.x, kCx, 1e-6) << what;
    EXPECT_NEAR(p.y, kCy, 1e-6) << what;
}

void expectResting(Scene& sc, const char* what) {
    EXPECT_NEAR(sc.image()->x(), 0, 1e-9) << what;
    EXPECT_NEAR(sc.image()->y(), 0, 1e-9) << what;
    EXPECT_NEAR(sc.image()->scaleX(), sc->sx, 1e-9) << what;
    EXPECT_NEAR(sc.image()->scaleY(), sc->sy, 1e-9) << what;
}

// --- the game design by level, written out here apart from the table in door/

Variant variantOf(int n) {
    static const std::set<int> v1 = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 14, 16, 20, 21, 22, 23, 25};
    static const std::set<int> v2 = {8, 10, 12, 15, 18, 19};
    return v1.count(n) ? Variant::V1 : v2.count(n) ? Variant::V2 : Variant::V3;
}
int spotsOf(int n) {
    if (n == 14 || n == 15 || n == 17) return 3;
    return (n <= 13 || n == 16 || (n >= 18 && n <= 23) || n == 25) ? 2 : 4;
}
int flagSpotOf(int n) {
    static const std::set<int> two = {8, 10, 12, 15, 18, 19, 29, 31, 46, 65, 68, 70, 85};
    if (variantOf(n) == Variant::V1) return 0;
    return n == 69 ? 3 : two.count(n) ? 2 : 1;
}
door::AutoZoom autoZoomOf(int n) {
    if (variantOf(n) != Variant::V3) return {0, 0};
    switch (n) {
        case 17: return {3, 8};
        case 41: return {1, 8};
        case 53: return {3, 3};
        case 59: return {2, 4};
        default: return {4, 5};
    }
}

// --- every level

class LevelTable : public ::testing::TestWithParam<int> {};

TEST_P(LevelTable, NamesASceneOfItsVariantWithItsZoomData) {
    const int n = GetParam();
    Scene sc(n);
    ASSERT_TRUE(sc) << "door.level" << n;
    const door::LevelRow& row = sc->row();
    ASSERT_EQ(row.level, n);
    EXPECT_EQ(row.variant, variantOf(n));
    ASSERT_EQ(row.spots, spotsOf(n));
    EXPECT_EQ(row.flagSpot, flagSpotOf(n));
    EXPECT_EQ(row.autoZoom.spot, autoZoomOf(n).spot);
    EXPECT_EQ(row.autoZoom.factor, autoZoomOf(n).factor);

    // The drawn scene holds exactly the zoom spots of its row, set up as the whole room.
    for (int k = 1; k <= row.spots; ++k) {
        ASSERT_NE(sc.spot(k), nullptr) << "hit" << k;
        EXPECT_TRUE(sc.spot(k)->handCursor);
        EXPECT_TRUE(sc.spot(k)->hasEventListener(rt::EventType::PointerDown));
    }
    EXPECT_EQ(sc.spot(row.spots + 1), nullptr);
    ASSERT_NE(sc.image(), nullptr);
    EXPECT_FALSE(sc.part("stop_mc")->visible());
    EXPECT_FALSE(sc.part("back_btn")->visible());
    EXPECT_TRUE(sc.spotsShown());
    EXPECT_FALSE(sc->mkvar);
    EXPECT_EQ(*sc->fields().get("mkvar"), "false");
    EXPECT_FALSE(sc->isPlaying());
    expectResting(sc, "after set-up");

    for (int k = 1; k <= row.spots; ++k) {
        sc.press(sc.spot(k));
        EXPECT_EQ(sc->zhbg1, k);
        double f = row.factorOf(k);
        EXPECT_EQ(sc->numm, f);
        EXPECT_GE(f, 2.5);
        EXPECT_LE(f, 13);
        sc.wait(1000);
        expectAt(sc, k, f, "zoomed in");
        sc.press(sc.part("back_btn"));
        sc.wait(500);
        expectResting(sc, "back");
        EXPECT_TRUE(sc.spotsShown());
    }
    // The flag comes from the flag spot alone; V1 answers false whatever was pressed.
    EXPECT_EQ(sc->mkvar, flagSpotOf(n) != 0);

    sc->autobackfun();
    sc.wait(1000);
    if (row.hasAutoZoom())
        expectAt(sc, row.autoZoom.spot, row.autoZoom.factor, "auto zoom");
    else
        expectResting(sc, "no auto zoom");
    EXPECT_TRUE(sc.spotsShown());
}

INSTANTIATE_TEST_SUITE_P(Level, LevelTable, ::testing::Range(1, 101),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

struct Factors {
    int level;
    std::vector<double> factor;
};

class LevelTableFactors : public ::testing::TestWithParam<Factors> {};

TEST_P(LevelTableFactors, AreThoseOfTheDesign) {
    const door::LevelRow* row = door::levelRow(GetParam().level);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(size_t(row->spots), GetParam().factor.size());
    for (int k = 1; k <= row->spots; ++k) EXPECT_EQ(row->factorOf(k), GetParam().factor[size_t(k - 1)]) << k;
}

INSTANTIATE_TEST_SUITE_P(Level, LevelTableFactors,
                         ::testing::Values(Factors{1, {8, 5}}, Factors{10, {6, 5}}, Factors{17, {13, 5, 8}},
                                           Factors{20, {3, 5}}, Factors{24, {8, 8, 8, 5}}, Factors{41, {8, 6, 8, 5}},
                                           Factors{100, {5, 5, 3, 5}}),
                         [](const ::testing::TestParamInfo<Factors>& i) { return "Level" + std::to_string(i.param.level); });

TEST(LevelTableRange, HasNoRowOutsideOneToHundred) {
    EXPECT_EQ(door::levelRow(0), nullptr);
    EXPECT_EQ(door::levelRow(101), nullptr);
    EXPECT_EQ(session().runtime().createByClass("door.level101"), nullptr);
}

// --- the scene's behaviour

TEST(LevelScene, CenterOnGivesTheEndStateAndLeavesThePictureAsItWas) {
    Scene sc(24);
    ASSERT_TRUE(sc);
    Clip* img = sc.image();
    img->setPosition(12, -7);
    img->setScaleX(0.5);
    img->setScaleY(0.75);
    const double ownW = img->bounds().w, ownH = img->bounds().h;
    door::ZoomTarget t = sc->centerOn(*img, 100, 50, 4, 1147, 659);
    EXPECT_DOUBLE_EQ(t.x, 573.5 - 400);
    EXPECT_DOUBLE_EQ(t.y, 329.5 - 200);
    EXPECT_NEAR(t.width, ownW * 4, 1e-9);
    EXPECT_NEAR(t.height, ownH * 4, 1e-9);
    EXPECT_EQ(img->x(), 12);
    EXPECT_EQ(img->y(), -7);
    EXPECT_EQ(img->scaleX(), 0.5);
    EXPECT_EQ(img->scaleY(), 0.75);
}

TEST(LevelScene, ZoomInAndTheWayBackGoThroughTheFourViewStates) {
    Scene sc(24);
    ASSERT_TRUE(sc);
    Clip* stop = sc.part("stop_mc");
    Clip* back = sc.part("back_btn");

    sc.press(sc.spot(2));  // zooming in
    EXPECT_EQ(sc->zhbg1, 2);
    EXPECT_EQ(sc->numm, 8);
    EXPECT_TRUE(stop->visible());
    EXPECT_FALSE(back->visible());
    EXPECT_TRUE(sc.spotsHidden());
    EXPECT_TRUE(sc.rt().pending(sc->cto));
    sc.wait(500);
    EXPECT_GT(sc.image()->scaleX(), 1);
    EXPECT_LT(sc.image()->scaleX(), 8);
    EXPECT_TRUE(stop->visible());

    sc.wait(500);  // zoomed in
    EXPECT_FALSE(stop->visible());
    EXPECT_TRUE(back->visible());
    EXPECT_TRUE(sc.spotsHidden());
    expectAt(sc, 2, 8, "zoomed");

    sc.press(back);  // going back: no overlay, no spots, no back button
    EXPECT_FALSE(back->visible());
    EXPECT_FALSE(stop->visible());
    EXPECT_TRUE(sc.spotsHidden());
    sc.wait(250);
    EXPECT_TRUE(sc.spotsHidden());
    EXPECT_GT(sc.image()->scaleX(), 1);

    sc.wait(250);  // the whole room
    EXPECT_TRUE(sc.spotsShown());
    EXPECT_FALSE(back->visible());
    EXPECT_FALSE(stop->visible());
    expectResting(sc, "back");
    // The way back leaves what the zoom-in recorded.
    EXPECT_EQ(sc->zhbg1, 2);
    EXPECT_EQ(sc->numm, 8);
}

TEST(LevelScene, ZoomFlagTurnsTrueAtThePressOnTheFlagSpotOnly) {
    Scene sc(10);  // V2, flag zoom spot 2
    ASSERT_TRUE(sc);
    sc.press(sc.spot(1));
    EXPECT_FALSE(sc->mkvar);
    sc.wait(1000);
    sc.press(sc.part("back_btn"));
    sc.wait(500);
    EXPECT_FALSE(sc->mkvar);

    sc.press(sc.spot(2));
    EXPECT_TRUE(sc->mkvar) << "set at the press, before the picture moves";
    EXPECT_NEAR(sc.image()->scaleX(), 1, 1e-9);
    sc.wait(1000);
    sc.press(sc.part("back_btn"));
    sc.wait(500);
    sc.press(sc.spot(1));
    EXPECT_TRUE(sc->mkvar) << "never cleared";
}

TEST(LevelScene, AutoZoomOntoTheFlagSpotLeavesTheFlag) {
    Scene sc(41);  // auto zoom: zoom spot 1, the flag spot, at 8
    ASSERT_TRUE(sc);
    sc->autobackfun();
    sc.wait(1000);
    expectAt(sc, 1, 8, "auto zoom");
    EXPECT_FALSE(sc->mkvar);
}

TEST(LevelScene, AutoZoomWithoutOneDoesNothingAndReturns) {
    for (int level : {7, 10}) {  // V1, V2
        Scene sc(level);
        ASSERT_TRUE(sc);
        sc->autobackfun();
        EXPECT_FALSE(sc.rt().tweening(*sc.image())) << level;
        sc.wait(1000);
        expectResting(sc, "no auto zoom");
        EXPECT_TRUE(sc.spotsShown());
    }
}

// The auto zoom of level 24 (zoom spot 4 at 5) asked in each state of the view.
enum class View { Resting, ZoomingIn, Zoomed, ZoomingBack };

struct AutoCase {
    const char* name;
    View view;
    bool backShownAfter;
    bool spotsShownAfter;
};

class LevelSceneAutoZoom : public ::testing::TestWithParam<AutoCase> {};

TEST_P(LevelSceneAutoZoom, MovesOnlyThePictureAndKeepsTheState) {
    const AutoCase& c = GetParam();
    Scene sc(24);
    ASSERT_TRUE(sc);
    if (c.view != View::Resting) sc.press(sc.spot(1));
    if (c.view == View::ZoomingIn) sc.wait(300);
    if (c.view == View::Zoomed || c.view == View::ZoomingBack) sc.wait(1000);
    if (c.view == View::ZoomingBack) {
        sc.press(sc.part("back_btn"));
        sc.wait(200);
    }
    const bool flag = sc->mkvar;
    const int zh = sc->zhbg1;
    const double numm = sc->numm;
    sc->autobackfun();
    sc.wait(1100);

    expectAt(sc, 4, 5, c.name);
    EXPECT_EQ(sc.part("back_btn")->visible(), c.backShownAfter);
    EXPECT_FALSE(sc.part("stop_mc")->visible());
    EXPECT_EQ(sc.spotsShown(), c.spotsShownAfter);
    if (!c.spotsShownAfter) {
        EXPECT_TRUE(sc.spotsHidden());
    }
    EXPECT_EQ(sc->mkvar, flag);
    EXPECT_EQ(sc->zhbg1, zh);
    EXPECT_EQ(sc->numm, numm);

    // Wherever the auto zoom left it, the room comes back whole.
    if (c.backShownAfter) {
        sc.press(sc.part("back_btn"));
        sc.wait(500);
        expectResting(sc, "back after the auto zoom");
        EXPECT_TRUE(sc.spotsShown());
    }
    if (c.view == View::Resting) {
        // A press now zooms from where the view stands straight to the spot's own view.
        sc.press(sc.spot(2));
        sc.wait(1000);
        expectAt(sc, 2, 8, "zoom from the auto zoom");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Level, LevelSceneAutoZoom,
    ::testing::Values(AutoCase{"Resting", View::Resting, false, true}, AutoCase{"ZoomingIn", View::ZoomingIn, true, false},
                      AutoCase{"Zoomed", View::Zoomed, true, false},
                      // the way back's tween is overridden, yet it completes: the spots come back
                      AutoCase{"ZoomingBack", View::ZoomingBack, false, true}),
    [](const ::testing::TestParamInfo<AutoCase>& i) { return std::string(i.param.name); });

TEST(LevelScene, SceneTakenOffTheStageTakesItsTimerAndTweenWithIt) {
    Scene sc(24);
    ASSERT_TRUE(sc);
    sc.press(sc.spot(1));
    sc.wait(300);
    const double x = sc.image()->x();
    const int cto = sc->cto;
    ASSERT_TRUE(sc.rt().pending(cto));
    sc->removeFromParent();
    EXPECT_FALSE(sc.rt().pending(cto));
    EXPECT_FALSE(sc.rt().tweening(*sc.image()));
    sc.wait(1500);
    EXPECT_EQ(sc.image()->x(), x);
    EXPECT_TRUE(sc.part("stop_mc")->visible()) << "the cancelled timer never ran";
    EXPECT_FALSE(sc.part("back_btn")->visible());
}

// The texts of the rooms, the scene parts, the inventory, its items and the close-up panels stay on
// one line in their boxes.
TEST(LevelContent, TextsFitTheirBoxes) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    int checked = text_fit::expectTextsFit(*lib, [](const std::string&, const rt::Symbol& sym) {
        const std::string& f = sym.file;
        return f.find("/levels/") != std::string::npos || f.find("/rooms/") != std::string::npos ||
               f.find("inventory.clip") != std::string::npos || f.find("/items/") != std::string::npos ||
               f.find("/panels/") != std::string::npos;
    });
    EXPECT_GT(checked, 100);
}

}  // namespace
