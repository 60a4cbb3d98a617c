// Starting and completing levels, the ending walk.
#include <string>

#include "controller/mainclass.h"

namespace game {

namespace {

constexpr double kWalkSeconds = 2;
constexpr double kStandAfterMs = 1800;  // the boy stands for the last 200 ms of his walk
constexpr double kDoorX = 216, kDoorY = 420;  // where the boy stops, in every room

void show(Clip* c, bool on) {
    if (c) c->setVisible(on);
}

// A named clip of the current scene's room, looked up when asked: the walk's late steps find the
// scene that is current then.
Clip* roomClipOf(Mainclass& m, const char* name) {
    Clip* r = m.room();
    return r ? r->child(name) : nullptr;
}

}  // namespace

void Mainclass::startFunc() {
    show(page("stop_mc"), false);
    show(page("panel_stop"), false);
    int inStage = levelInStage();
    int n = 25 * (levk - 1) + inStage;
    ClipPtr scene = rt().createByClass("door.level" + std::to_string(n));
    if (!scene) return;  // traced by the runtime; content without that level cannot start it
    bgClip = scene;
    lev = n;
    if (Clip* box = page("levelmc"))
        if (Clip* t = box->child("leveltxt"); t && t->asText()) t->asText()->setText(std::to_string(inStage));
    if (Clip* cont = page("cont_mc")) {
        cont->addChild(bgClip);
        bgClip->setPosition(0, 0);
    }
    startGame();
}

void Mainclass::startGame() {
    show(page("stop_mc"), false);
    show(page("ophide"), false);
    if (gameStart) return;  // consecutive levels keep the inventory as it is
    fillnull();
    show(page("panel_stop"), false);
    dummy = nullptr;
    // A panel left open with the page is gone; the new page's panels are all parked.
    panelvar1 = false;
    Clip* inv = page("inventory");
    if (inv) {
        for (int k = 1; k <= 30; ++k)
            if (Clip* slot = inv->child("pos" + std::to_string(k))) {
                slot->fields().set("free", "0");
                slot->fields().set("objId", "0");
            }
        for (int i = 1; i <= 100; ++i)
            if (Clip* obj = inv->child("obj" + std::to_string(i))) {
                obj->handCursor = true;
                obj->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::selectfn));
            }
    }
    gameStart = true;
}

void Mainclass::boywalk() {
    show(page("stopPanel"), true);
    Clip* boy = roomClipOf(*this, "boy_mc");
    if (!boy) return;
    boy->gotoAndStop(2);
    // Owned by the scene: a scene taken away ends its walk and its door with it.
    rt().tween(*boy, kWalkSeconds, {{rt::Prop::X, kDoorX}, {rt::Prop::Y, kDoorY}}, [this] { opendoor(); },
               bgClip.get());
    rt().after(
        kStandAfterMs,
        [this] {
            if (Clip* b = roomClipOf(*this, "boy_mc")) b->gotoAndStop(1);
        },
        bgClip.get());
}

void Mainclass::opendoor() {
    interAdFun();
    show(page("stopPanel"), false);
    if (Clip* boy = roomClipOf(*this, "boy_mc")) boy->gotoAndStop(1);
    if (Clip* door = roomClipOf(*this, "esdoor")) door->gotoAndPlay(2);
}

void Mainclass::removefun1() {
    // Only the scene being played on the shown play page can be completed: a door of a scene
    // abandoned with the page must not start a level off it.
    if (currentLabel() != std::optional<std::string>("playpage")) return;
    Clip* cont = page("cont_mc");
    if (!bgClip || !cont || bgClip->parent() != cont || !bgClip->onStage()) return;

    fr1 = fr2 = false;
    n.fill(false);
    int& inStage = levelInStage();
    auto removeScene = [&] { cont->removeChild(bgClip.get()); };
    if (inStage < 25) {
        removeScene();
        incFunc();
        ++inStage;
        startFunc();
        return;
    }
    if (levk == 3) {
        selectCnt = 4;
        incFunc();
    }
    inStage = 1;
    removeScene();
    gotoAndStop(levk == 4 ? "gameend" : "stagepage");
}

}  // namespace game
