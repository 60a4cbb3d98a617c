#include "app/walkthrough.h"

#include <ostream>

namespace app {

int runWalkthroughs(const SessionOptions&, const std::string& which, std::ostream& out) {
    // Rooms get their walkthrough scripts with the rooms themselves.
    out << "walkthrough " << which << ": no room has a walkthrough yet\n0 passed, 0 failed\n";
    return 0;
}

}  // namespace app
