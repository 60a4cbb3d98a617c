#pragma once
#include "runtime/registry.h"

namespace clips {

// The self-contained puzzle clips: the dial locks doorpuz1, doorpuz2, doorpuz4 and doorpuz5, the
// path-drawing puzzle doorpuz6 and the tile-swap puzzle swappzz.
void registerPuzzleClips(rt::ClassRegistry& reg);

}  // namespace clips
