/*
 * Runs a puzzle in which picking two tiles exchanges the frames they show. startfun deals the
 * frames and attaches click_fun to the tiles; click_fun alternates between remembering a pick and
 * swapping, with count telling which is due. After each handled click it tests the order and the
 * needed item, and solved() then detaches the tiles and schedules frame 2, whose script offers the
 * key.
 */
#include "clips/swappzz.h"

#include <string>

#include "nature/random_number.h"
#include "runtime/runtime.h"

namespace clips {

swappzz::swappzz() {
    fields_.add("cf", &cf);
    fields_.add("cf1", &cf1);
    fields_.add("st", &st);
    fields_.add("st2", &st2);
    fields_.add("count", &count);
}

void swappzz::construct() {
    addFrameScript(1, [this] { stop(); });
    addFrameScript(2, [this] { frame2(); });
    startfun();
}

game::ClipHost* swappzz::host() {
    return game::hostOf(*this);
}

rt::Clip* swappzz::tile(int k) const {
    return child(game::numbered("s", k));
}

void swappzz::startfun() {
    genarr = nature::randomNumber::generateRandom(1, kTiles, runtime() ? runtime()->services().random : nullptr);
    for (int k = 1; k <= kTiles; ++k)
        if (rt::Clip* t = tile(k)) {
            // Tile k takes entry k - 1, so genarr must hold at least kTiles entries.
            t->gotoAndStop(genarr[size_t(k - 1)]);
            t->handCursor = true;
            t->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, swappzz::click_fun));
        }
}

void swappzz::click_fun(rt::Event& e) {
    rt::Clip* touched = e.currentTarget;
    if (!touched) return;
    int k = game::nameNumber(touched->name(), 1);
    rt::Clip* t = tile(k);
    if (!t) return;
    // Read before any swap, since the second pick needs both old frames. If tile 3 shows 7 and
    // tile 5 shows 2, the picks leave cf1 = 7 and cf = 2, so tile 3 goes to 2 and tile 5 to 7.
    // Picking one tile twice writes its own frame back and clears the glow.
    cf = t->currentFrame();
    t->setFilters({glow});
    if (!count) {
        st = k;
        cf1 = cf;
        count = true;
    } else {
        st2 = k;
        count = false;
        rt::Clip* first = tile(st);
        if (first) first->setFilters({});
        t->setFilters({});
        if (first) first->gotoAndStop(cf);
        t->gotoAndStop(cf1);
    }
    game::ClipHost* h = host();
    // Tested after first picks too, so a board put in order before item 25 was picked up opens on
    // the next click.
    if (inOrder() && h && h->hasItem(kTileItem)) solved();
}

bool swappzz::inOrder() const {
    for (int k = 1; k <= kTiles; ++k) {
        rt::Clip* t = tile(k);
        if (!t || t->currentFrame() != k) return false;
    }
    return true;
}

// Uses the host without a null check; its one caller, click_fun, has just found it.
void swappzz::solved() {
    game::ClipHost* h = host();
    h->consume(kTileItem);
    for (int k = 1; k <= kTiles; ++k)
        if (rt::Clip* t = tile(k)) {
            t->handCursor = false;
            t->removeEventListener(rt::EventType::PointerDown, RT_HANDLER(this, swappzz::click_fun));
        }
    // The puzzle opens itself, wherever it is drawn; owned, so it dies with its room.
    if (runtime())
        runtime()->after(
            kTileOpenDelayMs,
            [self = weak_from_this()] {
                // The weak pointer keeps the pending timer from prolonging the puzzle's life.
                if (auto me = self.lock()) me->gotoAndStop(2);
            },
            this);
    h->interstitial();
}

void swappzz::frame2() {
    stop();
    game::ClipHost* h = host();
    rt::Clip* key = child("thing1");
    if (h && key) h->offerItem(*key);
}

void registerSwappzz(rt::ClassRegistry& reg) {
    reg.add<swappzz>("swappzz");
}

}  // namespace clips
