#pragma once
// The level scene: a zoomable view over one level's room picture layer. All 100 level classes
// ("door.level1" .. "door.level100") are this one type, each bound to its row of the level table.
#include "controller/api/scene.h"
#include "door/level_table.h"
#include "runtime/clip.h"
#include "runtime/registry.h"
#include "runtime/runtime.h"

namespace door {

// The part of the scene the player sees; every zoom centres on its middle.
inline constexpr double kViewWidth = 1147, kViewHeight = 659;

struct ZoomTarget {
    double x = 0, y = 0, width = 0, height = 0;
};

class LevelScene : public rt::Clip, public game::SceneServices {
public:
    explicit LevelScene(const LevelRow& row);
    void construct() override;

    // End state of a zoom of `c` that brings its point (px, py) to the middle of the view at
    // scale f. Leaves `c` as it was.
    ZoomTarget centerOn(rt::Clip& c, double px, double py, double f, double viewWidth, double viewHeight);
    void hitfun(rt::Event& e);   // pointer-down on a zoom spot: the zoom-in
    void backfun(rt::Event& e);  // pointer-down on back_btn: the way back
    // The auto zoom; a scene without one ignores the call, so that its caller goes on.
    void autobackfun() override;
    bool zoomFlag() const override { return mkvar; }
    void fun1();  // the way back has ended: the zoom spots come back
    void setup();  // script of frame 1

    const LevelRow& row() const { return row_; }

    // Public fields, in this order; registered by name for scripts.
    double numm = 0;  // factor of the last zoom-in
    int cto = 0;      // timer of the last zoom-in
    int zhbg1 = 0;    // zoom spot pressed last
    double sx = 1, sy = 1;  // resting scale of baseImage
    bool mkvar = false;     // zoom flag; stays false where the level has none
    int h = 0;              // loop counter of the set-up

private:
    rt::Clip* part(const char* name) const { return child(name); }
    rt::Clip* spot(int k) const;
    void showSpots(bool on);
    void zoomTo(int spot, double factor);

    const LevelRow& row_;
};

// Registers "door.level1" .. "door.level100".
void registerLevelScenes(rt::ClassRegistry& reg);

}  // namespace door
