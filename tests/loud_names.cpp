// A test that runs the game headless fails when the game looked up a name it did not find, unless
// the test took those names to check them (runtime().takeMissingNames()).
#include <gtest/gtest.h>

#include "app/session.h"

namespace {

void failCase(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    ADD_FAILURE() << "the game looked up names it did not find:" << all;
}

[[maybe_unused]] const bool installed = [] {
    app::HeadlessSession::onUntakenMissingNames = failCase;
    return true;
}();

}  // namespace
