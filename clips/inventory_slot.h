#pragma once
// One of the 30 inventory slots "pos1" .. "pos30": the slot's state lives on the slot clip as two
// public fields, which the controller reads and writes by name.
#include "runtime/clip.h"

namespace clips {

class InventorySlot : public rt::Clip {
public:
    InventorySlot() {
        fields_.add("free", &free);
        fields_.add("objId", &objId);
    }
    int free = 0;   // 0 empty, 1 taken
    int objId = 0;  // item held, 0 for none
};

}  // namespace clips
