// The script runner's taps reach only what a finger would: a tap or a press on a clip that is not
// topmost where it lands fails, naming what lies over it.
#include <gtest/gtest.h>

#include "app/session.h"

namespace {

struct TapCase {
    const char* name;
    const char* line;
    int code;
    const char* message;  // a part of the message; "" for none
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class ScriptTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(ScriptTap, HitsOnlyWhatIsTopmost) {
    const TapCase& c = GetParam();
    app::SessionOptions o;
    o.content = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/script_tap";
    app::HeadlessSession s(o);
    ASSERT_NE(s.start(), nullptr);
    app::ScriptOutcome r = s.run(std::string("wait 10\n") + c.line, "case.txt");
    EXPECT_EQ(r.code, c.code) << r.message;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptTap,
    ::testing::Values(TapCase{"free", "tap free", 0, ""},
                      TapCase{"covered", "tap under", 1,
                              "case.txt:2: expected under to be topmost where it is touched, got cover covers it at 130,40"},
                      TapCase{"covered_press", "press under", 1, "cover covers it at 130,40"},
                      TapCase{"release_is_not_checked", "release under", 0, ""},
                      TapCase{"the_cover_itself", "tap cover", 0, ""},
                      TapCase{"empty_middle", "tap frame", 1, "nothing takes a touch at 40,130"},
                      TapCase{"a_child_on_top_is_part_of_it", "tap pair", 0, ""},
                      TapCase{"the_child", "tap pair.inner", 0, ""}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
