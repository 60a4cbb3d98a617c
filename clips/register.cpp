/*
 * Collects the scene-clip families into one registry with a single call. The inventory slot is
 * added here directly by its class name, while the others go through their own register functions.
 */
#include "clips/register.h"

#include "clips/containers.h"
#include "clips/holders.h"
#include "clips/inventory_slot.h"
#include "clips/panel_contents.h"
#include "clips/reveal.h"
#include "clips/room_layers.h"
#include "clips/spot_clips.h"
#include "clips/switches.h"

namespace clips {

void registerSceneClips(rt::ClassRegistry& reg) {
    registerRoomLayers(reg);
    registerSpotClips(reg);
    registerSwitches(reg);
    registerRevealClips(reg);
    registerHolders(reg);
    registerContainers(reg);
    reg.add<InventorySlot>("InventorySlot");
    registerPanelContents(reg);
}

}  // namespace clips
