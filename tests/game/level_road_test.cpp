// A room played by script from its level button into the next level, every state checked.
#include <gtest/gtest.h>

#include "app/session.h"

namespace {

TEST(LevelRoad, FromTheLevelButtonThroughTheDoorIntoTheNextLevel) {
    app::SessionOptions o;
    o.plainRooms = true;
    app::HeadlessSession s(o);
    ASSERT_NE(s.start(), nullptr);
    auto r = s.script().runFile(std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/level_flow/road.txt");
    EXPECT_EQ(r.code, 0) << r.message;
}

}  // namespace
