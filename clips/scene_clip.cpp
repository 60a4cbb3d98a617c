#include "clips/scene_clip.h"

#include "controller/mainclass.h"
#include "runtime/runtime.h"

namespace clips {

game::Mainclass* SceneClip::controller() {
    return rt::as<game::Mainclass>(root());
}

rt::Clip* SceneClip::room() {
    game::Mainclass* m = controller();
    return m && m->bgClip ? m->bgClip->child("baseImage") : nullptr;
}

rt::Clip* SceneClip::roomClip(const std::string& name) {
    rt::Clip* r = room();
    return r ? r->child(name) : nullptr;
}

void SceneClip::later(double ms, std::function<void()> step) {
    if (runtime()) runtime()->after(ms, std::move(step), this);
}

void SceneClip::offer(int item) {
    game::Mainclass* m = controller();
    rt::Clip* thing = child("thing" + std::to_string(item));
    if (!m || !thing) return;
    thing->handCursor = true;
    thing->addEventListener(rt::EventType::PointerDown, RT_HANDLER(m, game::Mainclass::addfun));
}

void SceneClip::wireSpot(int spot) {
    game::Mainclass* m = controller();
    rt::Clip* s = child("hitobj" + std::to_string(spot));
    if (!m || !s) return;
    s->handCursor = true;
    s->addEventListener(rt::EventType::PointerDown, RT_HANDLER(m, game::Mainclass::hitfunction));
}

bool SceneClip::inCurrentScene() {
    game::Mainclass* m = controller();
    return m && m->bgClip && m->bgClip->contains(this);
}

}  // namespace clips
