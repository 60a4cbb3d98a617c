// The inventory, selection, close-up panels and item-use rules.
// For now the minimal road through a level: pick-up into the first free slot, selection of one
// item, and the level key used on the exit door. Close-up panels and the other item-use rules
// come with the full inventory.
#include <cstdlib>
#include <string>

#include "controller/mainclass.h"

namespace game {

namespace {

constexpr int kSlots = 30;
constexpr int kItems = 100;

// The slot clips keep their state in two public fields (`free`, `objId`).
int slotValue(Clip* slot, const char* field) {
    auto v = slot ? slot->fields().get(field) : std::nullopt;
    return v ? std::atoi(v->c_str()) : 0;
}

void setSlotValue(Clip* slot, const char* field, int value) {
    if (slot) slot->fields().set(field, std::to_string(value));
}

Clip* slotClip(Clip* inv, int k) {
    return inv ? inv->child("pos" + std::to_string(k)) : nullptr;
}

Clip* itemClip(Clip* inv, int item) {
    return inv ? inv->child("obj" + std::to_string(item)) : nullptr;
}

}  // namespace

void Mainclass::addfun(Event& e) {
    Clip* thing = e.currentTarget;
    if (!thing) return;
    int item = nameNumber(thing->name(), 5);
    if (item < 1 || item > kItems) return;
    thing->setVisible(false);
    n[size_t(item)] = true;
    Clip* obj = itemClip(page("inventory"), item);
    if (!obj) return;
    if (item == 1)
        if (Clip* look = obj->child("obj1")) look->gotoAndStop(levk);
    obj->setVisible(true);
    int k = getfreespace();
    if (k == 0) return;
    Clip* slot = slotClip(page("inventory"), k);
    setSlotValue(slot, "free", 1);
    setSlotValue(slot, "objId", item);
    placeobj();
}

void Mainclass::addstorage() {}

int Mainclass::getfreespace() {
    Clip* inv = page("inventory");
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(inv, k); slot && slotValue(slot, "free") == 0) return k;
    return 0;
}

void Mainclass::placeobj() {
    move_inv();
}

// Every held item stands on its slot.
void Mainclass::move_inv() {
    Clip* inv = page("inventory");
    for (int k = 1; k <= kSlots; ++k) {
        Clip* slot = slotClip(inv, k);
        int item = slotValue(slot, "objId");
        if (Clip* obj = item ? itemClip(inv, item) : nullptr) obj->setPosition(slot->x(), slot->y());
    }
}

// Consumes item `num`: its clip hides, its slot frees, the items behind it move up one slot.
void Mainclass::freeobject() {
    Clip* inv = page("inventory");
    if (Clip* obj = itemClip(inv, num)) {
        obj->setVisible(false);
        obj->setFilters({});
    }
    int k = 1;
    while (k <= kSlots && slotValue(slotClip(inv, k), "objId") != num) ++k;
    if (k > kSlots) return;
    for (; k < kSlots; ++k) {
        Clip* here = slotClip(inv, k);
        Clip* next = slotClip(inv, k + 1);
        setSlotValue(here, "free", slotValue(next, "free"));
        setSlotValue(here, "objId", slotValue(next, "objId"));
    }
    setSlotValue(slotClip(inv, kSlots), "free", 0);
    setSlotValue(slotClip(inv, kSlots), "objId", 0);
    move_inv();
}

void Mainclass::fillnull() {
    Clip* inv = page("inventory");
    if (!inv) return;
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(inv, k)) slot->setFilters({});
    for (int i = 1; i <= kItems; ++i)
        if (Clip* obj = itemClip(inv, i)) obj->setFilters({});
}

void Mainclass::stagefix() {}

// Minimal selection: the touched item and its slot glow and it becomes `dummy`.
void Mainclass::selectfn(Event& e) {
    Clip* obj = e.currentTarget;
    if (!obj) return;
    fillnull();
    num = nameNumber(obj->name(), 3);
    dummy = obj->self();
    obj->setFilters({glowVarh});
    Clip* inv = page("inventory");
    for (int k = 1; k <= kSlots; ++k)
        if (Clip* slot = slotClip(inv, k); slot && slotValue(slot, "objId") == num) slot->setFilters({glowVarh});
}

void Mainclass::closefunc(Event&) {}
void Mainclass::close23func(Event&) {}

// Item use on a spot. Only the level key's rule exists yet: item 1 on the exit door (spot 1)
// starts the ending walk and is consumed. The selection is dropped whatever happened.
void Mainclass::hitfunction(Event& e) {
    Clip* spot = e.currentTarget;
    if (!spot || !dummy) return;
    int s = nameNumber(spot->name(), 6);
    int item = nameNumber(dummy->name(), 3);
    if (item == 1 && s == 1) {
        boywalk();
        num = 1;
        freeobject();
    }
    dummy = nullptr;
    fillnull();
}

}  // namespace game
