#pragma once
#include "runtime/registry.h"

namespace game {

// Every behaviour class the content may name.
void registerGameClasses(rt::ClassRegistry& reg);

}  // namespace game
