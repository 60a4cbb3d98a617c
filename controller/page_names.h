#pragma once
// The names each page of the main timeline and each close-up panel must have for the controller:
// declared here once, and checked against the content when it loads, so that a renamed clip fails
// the run at once instead of leaving one button dead.
#include <string>
#include <vector>

#include "runtime/content.h"

namespace game {

// One line per name the content lacks: which page or panel, which name, and the root symbol's
// file. Pages the root symbol does not label are not checked (test content has only some).
std::vector<std::string> pageNameFaults(const rt::Library& lib);

}  // namespace game
