#include "clips/register.h"

#include "clips/inventory_slot.h"
#include "clips/room_layers.h"
#include "clips/spot_clips.h"

namespace clips {

void registerSceneClips(rt::ClassRegistry& reg) {
    registerRoomLayers(reg);
    registerSpotClips(reg);
    reg.add<InventorySlot>("InventorySlot");
}

}  // namespace clips
