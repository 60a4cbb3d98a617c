// A room played by script from its level button into the next level, every state checked.
#include <gtest/gtest.h>

#include "app/session.h"

namespace {

TEST(LevelRoad, FromTheLevelButtonThroughTheDoorIntoTheNextLevel) {
    app::HeadlessSession s;
    ASSERT_NE(s.start(), nullptr);
    auto o = s.script().runFile(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/level_flow/road.txt");
    EXPECT_EQ(o.code, 0) << o.message;
}

}  // namespace
