/*
 * Turns catalogue rows into clip behaviour in two ways. An item holder's row becomes a list of
 * frame steps, built once by holderScripts() and installed when the clip is constructed. A
 * blinking clip instead uses callbacks: each frame stops and sets a timer that sends the clip to
 * the other frame, whose callback sets the next.
 */
#include "clips/holders.h"

#include <memory>

namespace clips {
namespace {

using W = Wiring;

const HolderRow kHolders[] = {
    // class, frame-1 items, wiring, done frame, its offer, further child, level
    {"ghnbhn_1177", {25, 0, 0, 0}, W::AfterZeroMs, 0, 0, "tt", 0},
    {"gvbh_123", {94, 95, 96, 97}, W::AfterZeroMs, 0, 0, nullptr, 97},
    {"hgb_1131", {29, 30, 31, 0}, W::AfterZeroMs, 2, 1, nullptr, 0},
    {"jnhmkjnk_1347", {17, 0, 0, 0}, W::AfterZeroMs, 0, 0, nullptr, 0},
    {"lo__locopy2_1210", {23, 0, 0, 0}, W::AfterZeroMs, 0, 0, nullptr, 34},
    {"mbhk_1222", {22, 0, 0, 0}, W::AfterZeroMs, 0, 0, nullptr, 0},
    {"nbvcbv_387", {81, 0, 0, 0}, W::AfterZeroMs, 0, 0, nullptr, 0},
    {"nxfmm_291", {86, 87, 88, 0}, W::AfterZeroMs, 0, 0, nullptr, 0},
    {"sgrth_1346", {1, 0, 0, 0}, W::AtOnce, 0, 0, nullptr, 0},
};

const BlinkRow kBlinks[] = {
    {"ukukuhkhu_1077", 300},
};

}  // namespace

std::span<const HolderRow> holderCatalogue() {
    return kHolders;
}

std::span<const BlinkRow> blinkCatalogue() {
    return kBlinks;
}

FrameScripts holderScripts(const HolderRow& r) {
    FrameScripts s;
    Effects& first = s[1];
    first.push_back({.act = Act::Stop});
    // A negative delay puts the offer in the frame script itself, while 0 defers it to a one-shot
    // step.
    double when = r.wiring == Wiring::AtOnce ? -1 : 0;
    for (int item : r.items)
        if (item) first.push_back({.act = Act::Offer, .value = item, .afterMs = when});
    // For hgb_1131, frame 1 stops and offers 29, 30 and 31 after 0 ms; frame 2 stops and offers 1
    // at once.
    if (r.doneFrame > 1) {
        s[r.doneFrame].push_back({.act = Act::Stop});
        if (r.doneOffer) s[r.doneFrame].push_back({.act = Act::Offer, .value = r.doneOffer});
    }
    return s;
}

void ItemHolder::construct() {
    addScripts(scripts_);
}

void BlinkingClip::construct() {
    // The timers belong to the clip: when it leaves with its room, the chain ends.
    onFrame(1, [this] {
        // Without the stop the clip would play on by itself and not wait for the timer.
        stop();
        later(row_.halfPeriodMs, [this] { bfun1(); });
    });
    onFrame(2, [this] {
        stop();
        later(row_.halfPeriodMs, [this] { bfun2(); });
    });
}

void BlinkingClip::bfun1() {
    gotoAndStop(2);
}

void BlinkingClip::bfun2() {
    gotoAndStop(1);
}

void registerHolders(rt::ClassRegistry& reg) {
    // The factory captures a reference into the static table, so it stays valid after this loop.
    for (const HolderRow& row : kHolders)
        reg.add(row.className, [&row] { return std::make_shared<ItemHolder>(row); });
    for (const BlinkRow& row : kBlinks)
        reg.add(row.className, [&row] { return std::make_shared<BlinkingClip>(row); });
}

}  // namespace clips
