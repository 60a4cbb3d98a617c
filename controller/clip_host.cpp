// What the scene clips may ask of the controller (controller/api/clip_host.h), in terms of its
// own named operations.
#include "controller/api/scene.h"
#include "controller/mainclass.h"

namespace game {

void Mainclass::offerItem(Clip& thing) {
    thing.handCursor = true;
    thing.addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::addfun));
}

void Mainclass::wireSpot(Clip& spot) {
    spot.handCursor = true;
    spot.addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::hitfunction));
}

bool Mainclass::hasItem(int item) const {
    return item >= 1 && item < int(n.size()) && n[size_t(item)];
}

void Mainclass::consume(int item) {
    num = item;
    freeobject();
}

void Mainclass::autoZoom() {
    // A scene without an auto zoom ignores the call; the caller has done its part before it.
    if (SceneServices* s = sceneServices(bgClip.get())) s->autobackfun();
}

bool Mainclass::zoomFlag() const {
    SceneServices* s = sceneServices(bgClip.get());
    return s && s->zoomFlag();
}

}  // namespace game
