#pragma once
#include <iosfwd>
#include <string>

#include "app/session.h"

namespace app {

// Plays room N (or "all" rooms in order from the start page) as a player would: through the
// loading screen, the start page, the stage strip and the level page, then the room's
// walkthrough rooms/levelNN.walk (or, for a plain room, the plain road: the key, the door).
// Prints "level N: solved" / "level N: FAILED: why" / "level N: plain" per room and
// "N passed, M failed"; returns 0 when none failed, 1 when one did, 2 on a bad argument.
int runWalkthroughs(const SessionOptions& options, const std::string& which, std::ostream& out);

// The commands a walkthrough may use: only what a player's finger and patience can do.
bool walkthroughCommand(const std::string& word);

}  // namespace app
