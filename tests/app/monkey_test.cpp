// The monkey player: random play finds nothing wrong, and what it checks does catch a fault.
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <sstream>

#include "controller/mainclass.h"

namespace app {
namespace {

// A few seeds of a few thousand actions in all; the sanitizer pass of CI runs them again.
class MonkeySeed : public ::testing::TestWithParam<uint64_t> {};

TEST_P(MonkeySeed, FindsNoViolation) {
    std::ostringstream out, err;
    MonkeyResult r = runMonkey({}, 1200, GetParam(), out, err);
    EXPECT_EQ(r.actions, 1200u);
    EXPECT_EQ(r.violations, 0u) << err.str();
    EXPECT_EQ(out.str(), "monkey: 1200 actions, 0 violations\n");
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeySeed, ::testing::Values(1, 4242, 77));

bool has(const std::vector<std::string>& v, const std::string& part) {
    for (auto& s : v)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

TEST(MonkeyChecks, CatchBrokenCountersStoreAndInventory) {
    HeadlessSession s;
    s.start();
    auto run = [&](const std::string& text) {
        ScriptOutcome o = s.run(text);
        ASSERT_EQ(o.code, 0) << o.message;
    };
    run("wait 6000\ntap play_btn\ntap coml.comlevel.levl3\ntap coml.levl1\nwait 100\nexpect label playpage");
    EXPECT_TRUE(gameViolations(s).empty()) << gameViolations(s)[0];

    auto* m = rt::as<game::Mainclass>(s.root());
    m->levk = 7;
    m->selectCnt2 = 2.5;
    m->sharedObj->set("selectCnt", 9);
    rt::Clip* slot2 = s.root()->find("inventory.pos2");
    ASSERT_NE(slot2, nullptr);
    slot2->fields().set("free", "1");
    slot2->fields().set("objId", "12");
    auto v = gameViolations(s);
    EXPECT_TRUE(has(v, "levk = 7, not within 1..4"));
    EXPECT_TRUE(has(v, "selectCnt2 = 2.5, not within 1..25"));
    EXPECT_TRUE(has(v, "stored selectCnt = 9 is out of range"));
    EXPECT_TRUE(has(v, "slot 2 is taken after an empty slot"));
    EXPECT_TRUE(has(v, "item 12 in slot 2 has refid"));
}

}  // namespace
}  // namespace app
