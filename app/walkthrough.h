#pragma once
#include <iosfwd>
#include <string>

#include "app/session.h"

namespace app {

// Plays room N (or "all" rooms in order from the start page) by their walkthrough scripts.
// Prints one line per room and "N passed, M failed"; returns 0 when none failed.
int runWalkthroughs(const SessionOptions& options, const std::string& which, std::ostream& out);

}  // namespace app
