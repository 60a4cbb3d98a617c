#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/session.h"

namespace app {

// Plays room N (or "all" rooms in order from the start page) as a player would: through the
// loading screen, the start page, the stage strip and the level page, then the room's
// walkthrough rooms/levelNN.walk (or, for a plain room, the plain road: the key, the door).
// Prints "level N: solved" / "level N: FAILED: why" / "level N: plain" per room and
// "N passed, M failed"; returns 0 when none failed, 1 when one did, 2 on a bad argument.
int runWalkthroughs(const SessionOptions& options, const std::string& which, std::ostream& out);

// Writes DIR/levelNN-rest.png, levelNN-hitK.png for each zoom spot and levelNN-panelP.png for
// each close-up panel its walkthrough opens, for every level, and DIR/stageS.png, a contact
// sheet of the stage's rest views. `levels` limits it to those levels (empty: all). Returns 0, or
// 1 when a picture could not be made or a walkthrough stopped.
int writeGallery(const SessionOptions& options, const std::string& dir, std::ostream& out,
                 const std::vector<int>& levels = {});

// The commands a walkthrough may use: only what a player's finger and patience can do.
bool walkthroughCommand(const std::string& word);

}  // namespace app
