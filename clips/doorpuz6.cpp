#include "clips/doorpuz6.h"

#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace clips {

doorpuz6::doorpuz6() {
    fields_.add("count", &count);
}

void doorpuz6::construct() {
    // The line and the probe never take a touch meant for the handle.
    if (rt::Clip* mc = part("mc")) mc->mouseEnabled = false;
    if (rt::Clip* ball = part("ball")) {
        ball->mouseEnabled = false;
        ball->mouseChildren = false;
    }
    addEventListener(rt::EventType::RemovedFromStage, RT_HANDLER(this, doorpuz6::leftStage));
    if (runtime())
        runtime()->after(
            kPathArmDelayMs,
            [self = weak_from_this()] {
                if (auto me = self.lock()) static_cast<doorpuz6&>(*me).startfun();
            },
            this);
}

game::ClipHost* doorpuz6::host() {
    return game::hostOf(*this);
}

void doorpuz6::startfun() {
    if (solved_) return;
    if (rt::Clip* tiger = part("tiger"))
        tiger->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, doorpuz6::click_fun));
}

void doorpuz6::click_fun(rt::Event&) {
    // One trace at a time: a second finger does not restart the line under the first.
    if (tracing_ || solved_ || !runtime()) return;
    rt::Clip* mc = part("mc");
    rt::Clip* ball = part("ball");
    if (!mc || !ball) return;
    tracing_ = true;
    // The drawing clip's own coordinates, so that the line lies under the finger at any zoom.
    rt::Point p = mc->mouse();
    mc->lineStyle(1, rt::Color::rgb(0xFF0000));
    mc->moveTo(p.x, p.y);
    ball->setVisible(true);
    rt::Point b = ball->parent() ? ball->parent()->mouse() : p;
    ball->setPosition(b.x, b.y);
    runtime()->startDrag(*ball, true);
    // Screen-wide while the trace lasts; owned, so they go if the puzzle leaves the tree.
    rt::Clip& stage = runtime()->stage();
    stage.addEventListener(rt::EventType::PointerMove, RT_HANDLER(this, doorpuz6::move_fun), this);
    stage.addEventListener(rt::EventType::PointerUp, RT_HANDLER(this, doorpuz6::up_fun), this);
}

bool doorpuz6::overlapsProbe(const std::string& name) const {
    rt::Clip* ball = part("ball");
    rt::Clip* zone = part(name);
    return ball && zone && ball->hitTestObject(*zone);
}

void doorpuz6::move_fun(rt::Event&) {
    if (!tracing_) return;
    if (rt::Clip* mc = part("mc")) {
        rt::Point p = mc->mouse();
        mc->lineTo(p.x, p.y);
    }
    for (int k = 1; k <= kPathCheckpoints; ++k)
        if (count == k - 1 && overlapsProbe(game::numbered("r", k))) count = k;
    for (int k = 1; k <= kPathWrongZones; ++k)
        if (overlapsProbe(game::numbered("rt", k))) {
            count = 0;
            break;
        }
}

void doorpuz6::up_fun(rt::Event&) {
    if (!tracing_) return;
    game::ClipHost* h = host();
    bool ok = count == kPathCheckpoints && overlapsProbe("r11") && h && h->hasItem(kPathItem);
    if (!ok) {
        endTrace();
        return;
    }
    tracing_ = false;
    solved_ = true;
    h->consume(kPathItem);
    if (rt::Clip* ball = part("ball")) ball->setVisible(false);
    if (runtime()) runtime()->stopDrag();
    removeStageListeners();
    if (rt::Clip* tiger = part("tiger"))
        tiger->removeEventListener(rt::EventType::PointerDown, RT_HANDLER(this, doorpuz6::click_fun));
    rt::Clip* room = h->room();
    if (rt::Clip* cup = room ? room->child("cup") : nullptr) cup->gotoAndStop(2);
}

// A failed release: the line goes, the handle stays armed for the next try.
void doorpuz6::endTrace() {
    tracing_ = false;
    count = 0;
    if (rt::Clip* mc = part("mc")) mc->clearGraphics();
    if (runtime()) runtime()->stopDrag();
    if (rt::Clip* ball = part("ball")) ball->setVisible(false);
    removeStageListeners();
}

void doorpuz6::removeStageListeners() {
    if (!runtime()) return;
    rt::Clip& stage = runtime()->stage();
    stage.removeEventListener(rt::EventType::PointerMove, RT_HANDLER(this, doorpuz6::move_fun));
    stage.removeEventListener(rt::EventType::PointerUp, RT_HANDLER(this, doorpuz6::up_fun));
}

// Taken off the tree mid-trace (its scene or panel went): the trace ends as a failed one, so that
// the puzzle is ready again should it come back.
void doorpuz6::leftStage(rt::Event&) {
    if (tracing_) endTrace();
}

void registerDoorpuz6(rt::ClassRegistry& reg) {
    reg.add<doorpuz6>("doorpuz6");
}

}  // namespace clips
