#pragma once
#include "runtime/registry.h"

namespace clips {

// Every scene-clip class the content may name, and the inventory's slot clips.
void registerSceneClips(rt::ClassRegistry& reg);

}  // namespace clips
