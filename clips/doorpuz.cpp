/*
 * Runs each dial lock from a row of constants: construction wires the dials, and a press steps one
 * dial and then tests the whole lock. matched() and conditionHolds() must both pass in that same
 * press before success() takes over, which disarms the dials and leaves open() to a timer. The
 * dials' current frames are the only record of the player's progress, so nothing else has to be
 * kept in step.
 */
#include "clips/doorpuz.h"
#include "clips/scene_clip.h"

#include <cstring>
#include <memory>
#include <string>

#include "runtime/runtime.h"


namespace clips {
namespace {

using C = LockCondition;
using T = LockTarget;

// Locks keep a reference to their row, so the rows need static storage. Targets past N stay 0 and
// are not read.
const DoorpuzRow kLocks[] = {
    // class     N  cycle  targets              condition            clip      item  target
    {"doorpuz1", 4, 10, {2, 10, 9, 10, 0, 0}, C::RoomClipDone, "place1", 0, T::RoomClip, "cup"},
    {"doorpuz2", 4, 5, {2, 4, 3, 5, 0, 0}, C::ItemFlag, nullptr, 39, T::PanelContent, "panel17"},
    {"doorpuz4", 4, 10, {4, 2, 7, 3, 0, 0}, C::ItemFlag, nullptr, 44, T::PanelContent, "panel19"},
    {"doorpuz5", 6, 26, {5, 19, 3, 1, 16, 5}, C::ZoomFlag, nullptr, 0, T::PanelContent, "panel23"},
};

}  // namespace

std::span<const DoorpuzRow> doorpuzCatalogue() {
    return kLocks;
}

const DoorpuzRow* doorpuzRow(const char* className) {
    return findRow<DoorpuzRow>(kLocks, className);
}

void doorpuz::construct() {
    startfun();
}

game::ClipHost* doorpuz::host() {
    return game::hostOf(*this);
}

rt::Clip* doorpuz::dial(int k) const {
    return child(game::numbered("s", k));
}

void doorpuz::startfun() {
    for (int k = 1; k <= row_.dials; ++k)
        if (rt::Clip* d = dial(k)) {
            d->handCursor = true;
            d->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, doorpuz::click_fun));
        }
}

void doorpuz::click_fun(rt::Event& e) {
    rt::Clip* d = e.currentTarget;
    if (!d) return;
    // Inequality, not "below": a dial runs 1 .. cycle and back to 1.
    if (d->currentFrame() != row_.cycle)
        d->gotoAndStop(d->currentFrame() + 1);
    else
        d->gotoAndStop(1);
    // The test runs only on a press: if the condition becomes true while the dials already match,
    // nothing opens until a later press ends on the match again.
    if (matched() && conditionHolds()) success();
}

bool doorpuz::matched() {
    for (int k = 1; k <= row_.dials; ++k) {
        rt::Clip* d = dial(k);
        // A missing dial counts as a mismatch. Targets are 0-based, so s1 of doorpuz1 is compared
        // with targets[0], which is 2.
        if (!d || d->currentFrame() != row_.targets[size_t(k - 1)]) return false;
    }
    return true;
}

bool doorpuz::conditionHolds() {
    game::ClipHost* h = host();
    if (!h) return false;
    switch (row_.condition) {
        case LockCondition::RoomClipDone: {
            rt::Clip* room = h->room();
            rt::Clip* c = room ? room->child(row_.conditionClip) : nullptr;
            // Frame 2 or later, because the clip may have moved on past frame 2.
            return c && c->currentFrame() >= 2;
        }
        case LockCondition::ItemFlag:
            return h->hasItem(row_.item);
        case LockCondition::ZoomFlag:
            // A scene without a zoom flag reads as false.
            return h->zoomFlag();
    }
    return false;
}

void doorpuz::success() {
    if (row_.item) {
        if (game::ClipHost* h = host()) h->consume(row_.item);
    }
    for (int k = 1; k <= row_.dials; ++k)
        if (rt::Clip* d = dial(k)) {
            // Disarming now keeps presses during the delay from changing the dials or running
            // success() a second time.
            d->handCursor = false;
            d->removeEventListener(rt::EventType::PointerDown, RT_HANDLER(this, doorpuz::click_fun));
        }
    // Owned by the lock: a lock that leaves with its scene or panel opens nothing later.
    if (runtime())
        runtime()->after(
            kLockOpenDelayMs,
            [self = weak_from_this()] {
                if (auto me = self.lock()) static_cast<doorpuz&>(*me).open();
            },
            this);
}

void doorpuz::open() {
    game::ClipHost* h = host();
    if (!h) return;
    rt::Clip* target = nullptr;
    if (row_.target == LockTarget::RoomClip) {
        rt::Clip* room = h->room();
        target = room ? room->child(row_.targetName) : nullptr;
    } else {
        // The name becomes a dotted path, for example "panel17.objj" for doorpuz2.
        target = h->page(std::string(row_.targetName) + ".objj");
    }
    if (target) target->gotoAndStop(2);
}

void registerDoorpuz(rt::ClassRegistry& reg) {
    for (const DoorpuzRow& row : kLocks)
        reg.add(row.className, [&row] { return std::make_shared<doorpuz>(row); });
}

}  // namespace clips
