#pragma once
// The game's catalogues (the level table, the clip kinds' rows, the dial rules, the item-use
// rules) as JSON: what `doors --dump-catalogues` prints and the content generators read, so
// that no tool reads the C++ tables themselves.
#include <nlohmann/json.hpp>

namespace app {

nlohmann::json catalogues();

}  // namespace app
