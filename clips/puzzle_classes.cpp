/*
 * Passes one registry to the three puzzle modules, so a single call registers them.
 */
#include "clips/puzzle_classes.h"

#include "clips/doorpuz.h"
#include "clips/doorpuz6.h"
#include "clips/swappzz.h"

namespace clips {

void registerPuzzleClips(rt::ClassRegistry& reg) {
    registerDoorpuz(reg);
    registerDoorpuz6(reg);
    registerSwappzz(reg);
}

}  // namespace clips
