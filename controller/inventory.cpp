// The inventory, selection, close-up panels and item-use rules. The tables they read (which
// items open which panel, the rules, the socket sets) are in item_rules.cpp.
#include <cstdlib>
#include <string>

#include "controller/item_rules.h"
#include "controller/mainclass.h"
#include "controller/api/scene.h"

namespace game {

using items::kItems;
using items::kSlots;

namespace {

// Slots and item clips keep their numbers in public fields; a clip drawn without them (a plain
// clip in a small fixture) reads as having none.
std::optional<int> intField(const Clip* c, const char* field) {
    if (!c) return std::nullopt;
    auto v = const_cast<Clip*>(c)->fields().get(field);
    if (!v) return std::nullopt;
    return std::atoi(v->c_str());
}

int fieldOr0(const Clip* c, const char* field) {
    return intField(c, field).value_or(0);
}

void setField(Clip* c, const char* field, int value) {
    if (c) c->fields().set(field, std::to_string(value));
}

Clip* slotClip(Clip* box, int k) {
    return box && k >= 1 && k <= kSlots ? box->child("pos" + std::to_string(k)) : nullptr;
}

Clip* itemClip(Clip* box, int item) {
    return box && item >= 1 && item <= kItems ? box->child("obj" + std::to_string(item)) : nullptr;
}

bool taken(Clip* slot) {
    return fieldOr0(slot, "free") == 1;
}

// The item number of an inventory item clip: its `id` once stored, else its name.
int itemOf(const Clip* obj) {
    if (!obj) return 0;
    int id = fieldOr0(obj, "id");
    return id ? id : nameNumber(obj->name(), 3);
}

// The slot that holds `item`, or 0. The item clip's `refid` names it; a slot out of range, or one
// that holds something else, holds nothing of this item. An item clip drawn without `refid` is
// looked for slot by slot.
int holderOf(Clip* box, int item) {
    Clip* obj = itemClip(box, item);
    if (auto ref = intField(obj, "refid")) {
        Clip* slot = slotClip(box, *ref);
        return slot && taken(slot) && fieldOr0(slot, "objId") == item ? *ref : 0;
    }
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(box, k); slot && taken(slot) && fieldOr0(slot, "objId") == item) return k;
    return 0;
}

bool anyFree(Clip* box) {
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(box, k); slot && !taken(slot)) return true;
    return false;
}

void show(Clip* c, bool on) {
    if (c) c->setVisible(on);
}

// The close-up panel whose close button was clicked: the nearest "panel<N>" of the page above it.
Clip* panelOf(Mainclass& m, Event& e) {
    for (Clip* c = e.currentTarget; c; c = c->parent())
        if (c->parent() == &m && c->name().rfind("panel", 0) == 0) return c;
    return nullptr;
}

}  // namespace

// --- picking up and storing

void Mainclass::addfun(Event& e) {
    Clip* thing = e.currentTarget;
    if (!thing) return;
    int item = nameNumber(thing->name(), 5);
    if (item < 1 || item > kItems) {
        rt().trace("inventory: " + thing->name() + " names no item");
        return;
    }
    Clip* box = page("inventory");
    int held = holderOf(box, item);
    // A full inventory leaves the item lying where it is, to be picked up once a slot frees.
    if (box && !held && !anyFree(box)) {
        rt().trace("inventory: all 30 slots are taken; " + thing->name() + " stays in the room");
        return;
    }
    thing->setVisible(false);
    n[size_t(item)] = true;
    Clip* obj = itemClip(box, item);
    if (item == 1 && obj)
        if (Clip* look = obj->child("obj1")) look->gotoAndStop(levk);
    // Left over from the level before: the item keeps the slot it has.
    if (held || !obj) return;
    obj->setVisible(true);
    addstorage(obj, item);
    move_inv();
}

void Mainclass::addstorage(Clip* obj, int item) {
    space = getfreespace();
    if (space > kSlots) return;
    setField(obj, "refid", space);
    setField(obj, "id", item);
    placeobj(obj);
}

int Mainclass::getfreespace() {
    Clip* box = find("inventory");
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(box, k); slot && !taken(slot)) {
            setField(slot, "free", 1);
            return k;
        }
    return kSlots + 1;
}

// Records the item in the slot just taken (`space`) and puts its clip there.
void Mainclass::placeobj(Clip* obj) {
    Clip* slot = slotClip(find("inventory"), space);
    if (!slot || !obj) return;
    setField(slot, "objId", itemOf(obj));
    obj->setPosition(slot->x(), slot->y());
}

// Thirty passes; each moves the first gap one slot up, so the items behind it close up in order.
// The next arrow lights while a sixth item is held.
void Mainclass::move_inv() {
    Clip* box = find("inventory");
    if (!box) return;
    auto arrow = [&] {
        bool sixth = taken(slotClip(box, 6));
        Clip* next = find("next_inv");
        Clip* cover = find("next_hit");
        if (sixth && !inVar1) {
            if (next) next->setAlpha(1);
            show(cover, false);
            inVar1 = true;
        } else if (!sixth && inVar1) {
            if (next) next->setAlpha(0.5);
            show(cover, true);
            inVar1 = false;
        }
    };
    int from = 0;
    for (int pass = 1; pass <= kSlots; ++pass) {
        int gap = 0;
        for (int k = 1; k <= kSlots && !gap; ++k)
            if (Clip* slot = slotClip(box, k); slot && !taken(slot)) gap = k;
        if (gap && gap < kSlots) {
            from = gap + 1;
            arrow();
        }
        Clip* src = slotClip(box, from);
        Clip* dst = slotClip(box, gap);
        if (!dst || !src || !taken(src) || fieldOr0(src, "objId") == 0) continue;
        int item = fieldOr0(src, "objId");
        setField(dst, "free", 1);
        setField(dst, "objId", item);
        if (Clip* obj = itemClip(box, item)) {
            setField(obj, "refid", gap);
            obj->setPosition(dst->x(), dst->y());
        }
        setField(src, "free", 0);
        setField(src, "objId", 0);
    }
}

// Consumes item `num`. Its flag, `refid`, place and look stay as they are; so do the selection
// and the glows.
void Mainclass::freeobject() {
    Clip* box = page("inventory");
    int k = holderOf(box, num);
    if (!k) {
        rt().trace("inventory: no slot holds item " + std::to_string(num) + "; nothing is consumed");
        return;
    }
    show(itemClip(box, num), false);
    Clip* slot = slotClip(box, k);
    setField(slot, "free", 0);
    setField(slot, "objId", 0);
    fix = true;
    move_inv();
}

void Mainclass::fillnull() {
    Clip* box = find("inventory");
    if (!box) return;
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(box, k)) slot->setFilters({});
    for (int i = 1; i <= kItems; ++i)
        if (Clip* obj = itemClip(box, i)) obj->setFilters({});
}

void Mainclass::stagefix(bool f) {
    fillnull();
    if (!f && dummy)
        if (Clip* obj = itemClip(find("inventory"), itemOf(dummy.get()))) obj->setAlpha(1);
    dummy = nullptr;
}

// --- selection and close-up panels

namespace {
void keyClose(Mainclass& m, Event& e);
}  // namespace

void Mainclass::selectfn(Event& e) {
    Clip* obj = e.currentTarget;
    if (!obj) return;
    if (dummy) {
        fillnull();
        dummy = nullptr;
    }
    fillnull();
    Clip* box = find("inventory");
    obj->setFilters({glowVarh});
    num = nameNumber(obj->name(), 3);
    int k = intField(obj, "refid").value_or(holderOf(box, num));
    if (Clip* slot = slotClip(box, k)) slot->setFilters({glowVarh});
    dummy = obj->self();
    setField(obj, "id", num);

    const items::CloseUp* cu = items::closeUpOfItem(num);
    if (!cu || panelvar1) return;
    Clip* panel = page("panel" + std::to_string(cu->panel));
    Clip* close = panel ? panel->find("close1") : nullptr;
    if (!close) {
        // Without its panel the item stays selected, and the player is not left without it.
        if (panel) rt().trace("inventory: panel" + std::to_string(cu->panel) + " has no close1");
        return;
    }
    show(page("ophide"), true);
    show(page("panel_stop"), true);
    dummy = nullptr;
    panelvar1 = true;
    obj->setVisible(false);
    rt().tween(*panel, items::kSlideSeconds, {{rt::Prop::X, cu->openX}, {rt::Prop::Y, cu->openY}});
    switch (cu->close) {
        case items::Close::Plain:
            close->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::closefunc));
            break;
        case items::Close::KeyFr2:
            close->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::close23func));
            break;
        case items::Close::KeyFr1:
            close->addEventListener(rt::EventType::Click,
                                    rt::Handler{this, "keyclosefunc", [this](Event& ev) { keyClose(*this, ev); }});
            break;
    }
}

namespace {

// What every close does first: the panel slides out and the page takes touches again.
void slideOut(Mainclass& m, Clip& panel, const items::CloseUp& cu) {
    show(m.page("ophide"), false);
    m.rt().tween(panel, items::kSlideSeconds, {{rt::Prop::X, cu.parkX}, {rt::Prop::Y, cu.parkY}});
    m.dummy = nullptr;
    show(m.page("panel_stop"), false);
    m.panelvar1 = false;
}

// The panel's item back in its slot, without glow; an item that no slot holds any more (consumed
// while its panel was open) stays hidden.
void showAgain(Mainclass& m, int item) {
    Clip* box = m.find("inventory");
    Clip* obj = itemClip(box, item);
    if (!obj || !holderOf(box, item)) return;
    obj->setVisible(true);
    obj->setFilters({});
}

}  // namespace

void Mainclass::closefunc(Event& e) {
    Clip* panel = panelOf(*this, e);
    const items::CloseUp* cu = panel ? items::closeUpOfPanel(nameNumber(panel->name(), 5)) : nullptr;
    if (!cu) return;
    slideOut(*this, *panel, *cu);
    showAgain(*this, cu->item);
    fillnull();
}

void Mainclass::close23func(Event& e) {
    keyClose(*this, e);
}

namespace {

// Panels 17, 19 and 23: once the level key is held, the first close of the level consumes the
// panel's item instead of showing it again.
void keyClose(Mainclass& m, Event& e) {
    Clip* panel = panelOf(m, e);
    const items::CloseUp* cu = panel ? items::closeUpOfPanel(nameNumber(panel->name(), 5)) : nullptr;
    if (!cu) return;
    slideOut(m, *panel, *cu);
    if (!m.n[1]) showAgain(m, cu->item);
    m.fillnull();
    if (!m.n[1]) return;
    bool& once = cu->close == items::Close::KeyFr2 ? m.fr2 : m.fr1;
    if (once) return;  // consumed by a close earlier in this level: stays hidden in its slot
    once = true;
    // Panel 23 writes `num`; panels 17 and 19 consume as freeobject does and leave it as it is.
    int keep = m.num;
    m.num = cu->item;
    m.freeobject();
    if (cu->close == items::Close::KeyFr1) m.num = keep;
}

}  // namespace

// --- item-use rules

namespace {

void fire(Mainclass& m, const items::UseRule& r, int item);

}  // namespace

void Mainclass::hitfunction(Event& e) {
    Clip* spot = e.currentTarget;
    if (!spot) return;
    str1 = nameNumber(spot->name(), 6);
    if (!dummy) return;
    int item = itemOf(dummy.get());
    for (const items::UseRule& r : items::useRules())
        if (items::takes(r, item, str1)) fire(*this, r, item);
    stagefix(fix);
}

namespace {

std::string where(Mainclass& m, items::Scope s) {
    return s == items::Scope::Page ? "on the play page" : "in the room of level " + std::to_string(m.lev);
}

Clip* lookUp(Mainclass& m, items::Scope s, const char* path) {
    if (s == items::Scope::Page) return m.find(path);
    Clip* room = m.room();
    return room ? room->find(path) : nullptr;
}

void testSockets(Mainclass& m, items::Sockets id) {
    const items::SocketSet* set = items::socketSet(id);
    Clip* room = m.room();
    if (!set || !room) return;
    Clip* holder = *set->holder ? room->find(set->holder) : room;
    for (const char* s : set->sockets) {
        Clip* socket = holder ? holder->find(s) : nullptr;
        if (!socket || socket->currentFrame() < 2) return;
    }
    if (set->autoZoomFirst) {
        if (SceneServices* scene = sceneServices(m.bgClip.get()))
            scene->autobackfun();
        else
            m.rt().trace("items: no auto zoom in the scene of level " + std::to_string(m.lev));
    }
    if (Clip* done = room->find(set->done))
        done->gotoAndStop(2);
    else
        m.rt().missingName("items: no clip " + std::string(set->done) + " " + where(m, items::Scope::Room));
}

// A row whose clip the room or panel lacks does nothing at all, and says so.
void fire(Mainclass& m, const items::UseRule& r, int item) {
    std::string pair = "items: item " + std::to_string(item) + " on spot " + std::to_string(r.spot) + ": ";
    if (r.only.item == item) {
        Clip* c = lookUp(m, items::Scope::Room, r.only.clip);
        if (!c) {
            m.rt().missingName(pair + "no clip " + r.only.clip + " " + where(m, items::Scope::Room));
            return;
        }
        if (c->currentFrame() < r.only.frame) return;
    }
    Clip* target = nullptr;
    if (r.act != items::Act::EndingWalk) {
        target = lookUp(m, r.scope, r.clip);
        if (!target) {
            m.rt().missingName(pair + "no clip " + r.clip + " " + where(m, r.scope));
            return;
        }
        if (r.socket && target->currentFrame() >= 2) {
            m.rt().trace(pair + r.clip + " is filled already");
            return;
        }
    }
    m.fix = true;
    switch (r.act) {
        case items::Act::EndingWalk: m.boywalk(); break;
        case items::Act::PlayFrom2: target->gotoAndPlay(2); break;
        case items::Act::StopAt2: target->gotoAndStop(2); break;
    }
    m.num = item;
    m.freeobject();
    if (r.set != items::Sockets::None) testSockets(m, r.set);
}

}  // namespace

}  // namespace game
