#pragma once
// The rules of what a player meets in a room, measured from the content: targets a finger can
// hit, zoom views inside the room picture, the auto zoom only from a zoom view, each clue's
// condition said in its gate record, and every catalogued class standing in some room. And the
// baseline of known findings that lets CI hold the line while the rooms of today are mended.
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "tools/room_model.h"

namespace rooms {

// The findings of the view rules over every room (drawn rooms; plain rooms only for their
// scenes' zoom views), and the classes that stand nowhere (room 0).
std::vector<Finding> validateViews(const Content& c);

// The smallest target a finger hits reliably, in stage pixels at the view where it is tapped.
inline constexpr double kFingerPx = 60;

// A finding as the baseline lists it: formatFinding without the "(FILE:LINE)", so that lines
// moving in a room file do not make a known finding new.
std::string knownKey(const Finding& f);

// Lines of a baseline file: one known finding a line; blank lines and lines starting with '#'
// are skipped. A missing file is an empty baseline.
std::set<std::string> readKnown(const std::string& path);

// The baseline's text without the lines no longer found; comments, blank lines and the order
// stay as they were.
std::string pruneKnown(const std::string& text, const std::set<std::string>& found);

struct Triage {
    std::vector<Finding> fresh;      // not in the baseline: these fail
    std::vector<Finding> known;      // in the baseline: printed, accepted
    std::vector<std::string> stale;  // in the baseline, no longer found: remove them
};
Triage triage(const std::vector<Finding>& findings, const std::set<std::string>& known);

// Prints the triage (new findings as they are, known ones marked "known:", stale ones "stale:")
// and a summary line; returns the exit code: 0 when nothing is new and nothing stale.
int report(const Triage& t, std::ostream& out);

}  // namespace rooms
