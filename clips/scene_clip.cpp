#include "clips/scene_clip.h"

#include "runtime/runtime.h"

namespace clips {

rt::Clip* SceneClip::room() {
    game::ClipHost* h = host();
    return h ? h->room() : nullptr;
}

rt::Clip* SceneClip::roomClip(const std::string& name) {
    rt::Clip* r = room();
    return r ? r->child(name) : nullptr;
}

void SceneClip::later(double ms, std::function<void()> step) {
    if (runtime()) runtime()->after(ms, std::move(step), this);
}

void SceneClip::offer(int item) {
    game::ClipHost* h = host();
    rt::Clip* thing = child("thing" + std::to_string(item));
    if (h && thing) h->offerItem(*thing);
}

void SceneClip::wireSpot(int spot) {
    game::ClipHost* h = host();
    rt::Clip* s = child("hitobj" + std::to_string(spot));
    if (h && s) h->wireSpot(*s);
}

bool SceneClip::inCurrentScene() {
    game::ClipHost* h = host();
    rt::Clip* scene = h ? h->scene() : nullptr;
    return scene && scene->contains(this);
}

}  // namespace clips
