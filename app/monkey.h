#pragma once
// The monkey player: random actions on the headless game, with the game's invariants checked
// after each one.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/session.h"

namespace app {

struct MonkeyResult {
    uint64_t actions = 0;
    uint64_t violations = 0;
};

// What is wrong with the game's state now: the inventory's invariants, every counter and
// stored progress value in range. Empty when all is well.
std::vector<std::string> gameViolations(HeadlessSession& s);

// Makes `actions` random actions (seeded by `seed`) with every level open: taps on touchable
// clips and anywhere, drags, waits, the back key, deactivation and activation, page changes
// through the options panel. After each it checks the inventory, the counters and flags, the
// stored progress and that a way back to the menus exists. Prints each violation (the first few
// in full) to `err`, and "monkey: N actions, K violations" to `out`.
MonkeyResult runMonkey(const SessionOptions& options, uint64_t actions, uint64_t seed, std::ostream& out,
                       std::ostream& err);

}  // namespace app
