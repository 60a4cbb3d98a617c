/*
 * Runs one level's room picture: a press on a zoom spot scales and moves baseImage until that spot
 * sits mid-view, and back_btn brings it home. setup() runs on frame 1, records the resting scale
 * and wires the handlers. hitfun() then hides the spots, starts the zoom and sets a timer that
 * reveals back_btn; backfun() tweens home and ends in fun1(), which shows the spots again.
 */
#include "door/level_scene.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace door {

using rt::Prop;

namespace {

// "hit3" -> 3; the zoom spots are named by the editor, nothing else reaches hitfun.
int spotNumber(const std::string& name) {
    // The prefix is skipped by length, not checked; three characters or fewer, or a tail without
    // digits, give 0.
    return name.size() > 3 ? std::atoi(name.c_str() + 3) : 0;
}

}  // namespace

LevelScene::LevelScene(const LevelRow& row) : row_(row) {
    fields_.add("numm", &numm);
    fields_.add("cto", &cto);
    fields_.add("zhbg1", &zhbg1);
    fields_.add("sx", &sx);
    fields_.add("sy", &sy);
    fields_.add("mkvar", &mkvar);
    fields_.add("h", &h);
}

void LevelScene::construct() {
    addFrameScript(1, [this] { setup(); });
}

rt::Clip* LevelScene::spot(int k) const {
    return child("hit" + std::to_string(k));
}

void LevelScene::showSpots(bool on) {
    for (int k = 1; k <= row_.spots; ++k)
        if (rt::Clip* s = spot(k)) s->setVisible(on);
}

ZoomTarget LevelScene::centerOn(rt::Clip& c, double px, double py, double f, double viewWidth, double viewHeight) {
    // The clip is put into its end state just to read its size there, then restored from these
    // copies. With px = 200, f = 2 and a view 1147 wide, x becomes 573.5 - 400 = 173.5, so the
    // point lands at 173.5 + 400, the middle.
    const double kx = c.x(), ky = c.y(), ksx = c.scaleX(), ksy = c.scaleY(), krot = c.rotation();
    c.setRotation(0);
    c.setScaleX(f);
    c.setScaleY(f);
    c.setX(viewWidth / 2 - px * f);
    c.setY(viewHeight / 2 - py * f);
    ZoomTarget t{c.x(), c.y(), c.width(), c.height()};
    c.setX(kx);
    c.setY(ky);
    c.setScaleX(ksx);
    c.setScaleY(ksy);
    c.setRotation(krot);
    return t;
}

void LevelScene::zoomTo(int k, double factor) {
    rt::Clip* image = part("baseImage");
    rt::Clip* s = spot(k);
    if (!image || !s || !runtime()) return;
    ZoomTarget t = centerOn(*image, s->x(), s->y(), factor, kViewWidth, kViewHeight);
    // Owned by the scene: a scene taken off the stage takes its zoom with it.
    runtime()->tween(*image, 1,
                     {{Prop::X, t.x}, {Prop::Y, t.y}, {Prop::Width, t.width}, {Prop::Height, t.height}}, {},
                     this);
}

void LevelScene::hitfun(rt::Event& e) {
    if (!e.currentTarget) return;
    int k = spotNumber(e.currentTarget->name());
    zhbg1 = k;
    numm = row_.factorOf(k);
    if (row_.hasZoomFlag() && k == row_.flagSpot) mkvar = true;
    if (rt::Clip* m = part("stop_mc")) m->setVisible(true);
    zoomTo(k, numm);
    showSpots(false);
    cto = int(runtime()->after(
        1000,
        [this] {
            if (rt::Clip* m = part("stop_mc")) m->setVisible(false);
            if (rt::Clip* b = part("back_btn")) b->setVisible(true);
        },
        this));
}

void LevelScene::backfun(rt::Event&) {
    // A timer still pending would show back_btn again after the next line hides it.
    runtime()->cancel(cto);
    if (rt::Clip* b = part("back_btn")) b->setVisible(false);
    rt::Clip* image = part("baseImage");
    if (!image) return;
    // The runtime lets an overridden tween still complete, so the spots always come back.
    runtime()->tween(*image, 0.5, {{Prop::X, 0}, {Prop::Y, 0}, {Prop::ScaleX, sx}, {Prop::ScaleY, sy}},
                     [this] { fun1(); }, this);
}

void LevelScene::autobackfun() {
    if (!row_.hasAutoZoom() || row_.autoZoom.spot == 0) return;
    // Moves the picture only: unlike hitfun(), it leaves numm, zhbg1, the spots and the buttons
    // alone.
    zoomTo(row_.autoZoom.spot, row_.autoZoom.factor);
}

void LevelScene::fun1() {
    showSpots(true);
}

void LevelScene::setup() {
    if (rt::Clip* image = part("baseImage")) {
        // Read before any zoom changes the picture, since backfun() tweens back to these values.
        sx = image->scaleX();
        sy = image->scaleY();
    }
    stop();
    if (row_.hasZoomFlag()) mkvar = false;
    if (rt::Clip* m = part("stop_mc")) m->setVisible(false);
    if (rt::Clip* b = part("back_btn")) {
        b->setVisible(false);
        b->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, LevelScene::backfun));
    }
    // The counter is a registered field, so it keeps its end value: 4 for a level with 3 spots.
    for (h = 1; h <= row_.spots; ++h) {
        rt::Clip* s = spot(h);
        if (!s) continue;
        s->mouseEnabled = true;
        s->mouseChildren = true;
        s->handCursor = true;
        s->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, LevelScene::hitfun));
    }
}

void registerLevelScenes(rt::ClassRegistry& reg) {
    // The lambda and the scenes it makes refer to the row itself, so the table must outlive them.
    for (const LevelRow& row : levelTable())
        reg.add("door.level" + std::to_string(row.level), [&row] { return std::make_shared<LevelScene>(row); });
}

}  // namespace door
