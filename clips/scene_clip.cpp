/*
 * Carries out the effect lists that describe a scene clip's behaviour. addScripts binds each list
 * to its frame, run() splits the list into immediate effects and timer steps, and apply() performs
 * a single effect on the clip, its children, the room or the host. Host and room are looked up
 * afresh in each helper, and an effect whose target is absent does nothing beyond reporting a
 * missing name where part() or roomPart() made the lookup.
 */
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

// Passing this as the timer's owner is what lets steps capture a bare this pointer. With no
// runtime the step is dropped, not run at once.
void SceneClip::later(double ms, std::function<void()> step) {
    if (runtime()) runtime()->after(ms, std::move(step), this);
}

rt::Clip* SceneClip::part(const std::string& name) {
    rt::Clip* c = child(name);
    if (!c && runtime())
        runtime()->missingName("clips: " + this->name() + " (" + (symbol() ? symbol()->name : "?") + ") has no clip " + name);
    return c;
}

rt::Clip* SceneClip::roomPart(const std::string& name) {
    rt::Clip* c = roomClip(name);
    if (!c && runtime()) runtime()->missingName("clips: " + this->name() + " finds no clip " + name + " in the room");
    return c;
}

// part() is called before the host is tested, so a missing child is reported even when there is no
// host to offer it to.
void SceneClip::offer(int item) {
    game::ClipHost* h = host();
    rt::Clip* thing = part(game::numbered("thing", item));
    if (h && thing) h->offerItem(*thing);
}

void SceneClip::wireSpot(int spot) {
    game::ClipHost* h = host();
    rt::Clip* s = part(game::numbered("hitobj", spot));
    if (h && s) h->wireSpot(*s);
}

void SceneClip::addScripts(const FrameScripts& scripts) {
    for (const auto& script : scripts) {
        const Effects& effects = script.second;
        // The script keeps a reference to the list inside scripts, not a copy, so the caller's
        // FrameScripts must outlive the clip's scripts and stay unchanged. RoomLayer and SpotClip
        // meet this by passing their const scripts_ member.
        onFrame(script.first, [this, &effects] { run(effects); });
    }
}

void SceneClip::run(const Effects& effects) {
    for (size_t i = 0; i < effects.size();) {
        const Effect& e = effects[i];
        if (e.afterMs < 0) {
            apply(e);
            ++i;
            continue;
        }
        // Neighbours with the same delay share one timer and keep their order. For Stop, Offer 5,
        // Offer 6, Arm, the last three at 0 ms, the Stop runs at once, i is 1 and end becomes 4,
        // so one step applies 1 to 3. Effects with equal delays that are not adjacent get separate
        // timers.
        size_t end = i;
        while (end < effects.size() && effects[end].afterMs == e.afterMs) ++end;
        later(e.afterMs, [this, &effects, i, end] {
            for (size_t k = i; k < end; ++k) apply(effects[k]);
        });
        i = end;
    }
}

void SceneClip::apply(const Effect& e) {
    switch (e.act) {
        case Act::Stop:
            stop();
            break;
        case Act::PlayFrom:
            gotoAndPlay(e.value);
            break;
        case Act::ShowChild:
            if (rt::Clip* c = part(e.name)) c->setVisible(e.value != 0);
            break;
        case Act::Consume:
            if (game::ClipHost* h = host()) h->consume(e.value);
            break;
        case Act::Arm:
            if (game::ClipHost* h = host()) h->armFamily(game::dials::FamilyId(e.value));
            break;
        case Act::ShowRoomClip:
            if (rt::Clip* c = roomPart(e.name)) c->setVisible(e.value != 0);
            break;
        case Act::AutoZoom:
            if (game::ClipHost* h = host()) h->autoZoom();
            break;
        case Act::Offer:
            offer(e.value);
            break;
        case Act::WireSpot:
            wireSpot(e.value);
            break;
        case Act::RoomClipFrame:
            if (rt::Clip* c = roomPart(e.name)) c->gotoAndStop(e.value);
            break;
        case Act::HidePageClip:
            if (game::ClipHost* h = host())
                if (rt::Clip* c = h->page(e.name)) c->setVisible(false);
            break;
        case Act::PageClipFrame:
            if (game::ClipHost* h = host())
                if (rt::Clip* c = h->page(e.name)) c->gotoAndStop(e.value);
            break;
        case Act::CompleteLevel:
            // A clip left behind with an abandoned scene does not end the level being played now.
            if (!inCurrentScene()) return;
            if (game::ClipHost* h = host()) h->completeLevel();
            break;
    }
}

// Asks about the scene that is current at the time of the call, so a delayed step gets an
// up-to-date answer. No host or no scene counts as false.
bool SceneClip::inCurrentScene() {
    game::ClipHost* h = host();
    rt::Clip* scene = h ? h->scene() : nullptr;
    return scene && scene->contains(this);
}

}  // namespace clips
