// The command line, scripts and content that once hung, crashed or printed raw bytes: each gets
// a message naming where it is at fault and the documented exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/temp_dir.h"

namespace {

using platform::testing::readFile;
using platform::testing::TempDir;
using platform::testing::writeFile;

// What one run left behind. The code stays -1 until a run sets it, a value that none of the tables
// expects, and output holds stdout and stderr together.
struct Outcome {
    int code = -1;
    std::string output;
};

// Runs the game headless with these arguments (already quoted for the shell).
Outcome doors(const TempDir& dir, const std::string& args) {
    std::string out = dir.file("out.txt");
    // The arguments are pasted in unquoted so that the shell splits them into words; a path inside
    // them needs its own quotes. The dummy SDL drivers let the run do without a display or a sound
    // device. 2>&1 has to follow the file redirection, or stderr would go to the test's own output
    // and messages printed there would be missed.
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(DOORS_BINARY) + "' --headless " +
                      args + " >'" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    Outcome r;
    // std::system returns a wait status, not an exit code. A death by signal becomes 128 plus the
    // signal number, as shells report it, so a segmentation fault (signal 11) gives 139 and cannot
    // be mistaken for one of the expected codes 0 to 3.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.output = readFile(out);
    return r;
}

struct Case {
    const char* name;
    std::string args;     // after --headless; DIR stands for the test's folder
    std::string script;   // written to DIR/s.txt when not empty
    int code;
    std::string message;  // a part of the output; DIR stands for the test's folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Replaces each DIR in turn: with /tmp/a, "--script DIR/s.txt" becomes "--script /tmp/a/s.txt".
// Every search starts again from the front, so the loop ends only if dir does not itself contain
// the letters DIR.
std::string withDir(std::string s, const std::string& dir) {
    for (size_t p; (p = s.find("DIR")) != std::string::npos;) s.replace(p, 3, dir);
    return s;
}

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, GetsItsMessageAndExitCode) {
    const Case& c = GetParam();
    TempDir dir;
    // Cases that test only an option have no script, and then no s.txt exists in the folder.
    if (!c.script.empty()) writeFile(dir.file("s.txt"), c.script);
    Outcome r = doors(dir, withDir(c.args, dir.path()));
    EXPECT_EQ(r.code, c.code) << r.output;
    // An empty message is found at position 0 in any output, so a case such as seed_largest is
    // judged by its exit code and the byte check below alone.
    EXPECT_NE(r.output.find(withDir(c.message, dir.path())), std::string::npos) << r.output;
    // The loop variable is unsigned because a signed char would make the bytes of UTF-8 text
    // negative and fail them as control bytes. Newline is the one control character below 0x20 let
    // through; a tab or a carriage return fails too.
    for (unsigned char ch : r.output) EXPECT_TRUE(ch >= 0x20 || ch == '\n') << "raw control byte in: " << r.output;
}

// DIR stays unexpanded here because each test makes its own folder, whose path is known only while
// it runs.
const std::string kScript = "--script DIR/s.txt";

INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        Case{"wait_inf_option", "--wait inf", "", 2, "--wait takes milliseconds from 0 to 3600000"},
        Case{"wait_nan_option", "--wait nan", "", 2, "--wait takes milliseconds from 0 to 3600000"},
        Case{"wait_huge_option", "--wait 1e12", "", 2, "--wait takes milliseconds from 0 to 3600000"},
        Case{"seed_huge", "--seed 1e300", "", 2, "--seed takes a whole number from 0 to 18446744073709551615"},
        Case{"seed_negative", "--seed -1", "", 2, "--seed takes a whole number"},
        Case{"seed_too_big", "--seed 18446744073709551616", "", 2, "--seed takes a whole number"},
        Case{"seed_largest", "--seed 18446744073709551615 --wait 10", "", 0, ""},
        Case{"window_huge", "--window 100000x100000", "", 2, "--window takes WxH, each from 1 to 16384"},
        Case{"window_trailing", "--window 800x600x", "", 2, "--window takes WxH"},
        Case{"monkey_zero", "--monkey 0", "", 2, "--monkey takes a number of actions from 1 to 100000000"},
        Case{"monkey_fraction", "--monkey 1.5", "", 2, "--monkey takes a number of actions"},
        Case{"monkey_plays", "--monkey 40 --seed 3", "", 0, "monkey: 40 actions, 0 violations"},
        Case{"script_is_a_folder", "--script DIR", "", 2, "DIR:0: cannot read the script: not a regular file"},
        Case{"script_missing", "--script DIR/none.txt", "", 2, "DIR/none.txt:0: cannot read the script: no such file"},
        Case{"wait_inf", kScript, "wait 10\nwait inf\n", 2, "DIR/s.txt:2: wait takes a number of milliseconds from 0 to 3600000"},
        Case{"wait_1e300", kScript, "wait 1e300\n", 2, "DIR/s.txt:1: wait takes a number of milliseconds"},
        Case{"wait_1e12", kScript, "wait 1e12\n", 2, "DIR/s.txt:1: wait takes a number of milliseconds"},
        Case{"wait_nan", kScript, "wait nan\n", 2, "DIR/s.txt:1: wait takes a number of milliseconds"},
        Case{"wait_negative", kScript, "wait -1\n", 2, "DIR/s.txt:1: wait takes a number of milliseconds"},
        Case{"touch_huge", kScript, "touch 1e300 5\n", 2, "DIR/s.txt:1: touch takes X Y, each within -1000000..1000000"},
        Case{"move_nan", kScript, "move 5 nan\n", 2, "DIR/s.txt:1: move takes X Y"},
        Case{"tap_dot", kScript, "tap .\n", 1, "DIR/s.txt:1: expected . to be touchable, got clip . does not exist"},
        Case{"tap_empty_name", kScript, "wait 3000\ntap a..b\n", 1, "DIR/s.txt:2: expected a..b to be touchable"},
        Case{"screenshot_impossible", kScript, "screenshot /proc/none/x.png\n", 1,
             "DIR/s.txt:1: expected a screenshot in /proc/none/x.png, got cannot make the folder /proc/none"},
        Case{"escape_in_script", kScript, "\x1b[2Jboom\n", 2, "DIR/s.txt:1: unknown command \\x1b[2Jboom"},
        Case{"screenshot_option_impossible", "--wait 10 --screenshot /proc/none/x.png", "", 1,
             "--screenshot: cannot make the folder /proc/none"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --store a headless run keeps progress in a temporary folder: made only when something
// is written, and gone when the run ends.
TEST(TemporaryStore, IsMadeOnlyWhenWrittenAndLeavesNothingBehind) {
    TempDir dir;
    // Must exist before the first count, since directory_iterator throws on a missing folder.
    std::filesystem::create_directory(dir.file("tmp"));
    auto leftovers = [&] {
        return std::distance(std::filesystem::directory_iterator(dir.file("tmp")), std::filesystem::directory_iterator());
    };
    // The trailing space separates this assignment from the SDL ones that follow it in the
    // command. It points the run's temporary files at a folder that starts empty, so whatever is
    // found there came from the run.
    const std::string tmpdir = "TMPDIR='" + dir.file("tmp") + "' ";
    // Returns the raw wait status, which is 0 only when the run exited normally with code 0; that
    // is all the callers compare with.
    auto run = [&](const std::string& args) {
        return std::system((tmpdir + "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + DOORS_BINARY + "' --headless " +
                            args + " >/dev/null 2>&1").c_str());
    };
    // Reading only: no folder at all, even while it runs.
    EXPECT_EQ(run("--wait 5000"), 0);
    EXPECT_EQ(leftovers(), 0);
    // A walkthrough writes progress: the folder is made, then removed at exit.
    EXPECT_EQ(run("--walkthrough 1"), 0);
    EXPECT_EQ(leftovers(), 0);
}

// Content the game refuses to start with: the loader's message and exit code 3.
TEST(BadContent, StopsTheGameWithTheLoadersMessage) {
    struct C {
        // The text with a NUL byte is built with an explicit length, because a plain conversion
        // from a literal would stop at the NUL. The expected messages spell such bytes as visible
        // escapes, for example \x00 as four characters.
        std::string text, message;
    } cases[] = {
        {"settings fps=1e300\nsymbol main\nend\n", "main.clip:1: symbol -: fps: number \"1e300\" is outside -1000000..1000000"},
        {"settings size=100000x100000\nsymbol main\nend\n", "main.clip:1: symbol -: size: 100000x100000 is not whole numbers"},
        {std::string("symbol main\n end\0x\nend\n", 21), "main.clip:2: symbol main: end\\x00x: unknown keyword"},
        {"symbol main\n \x1b]0;title\x07\nend\n", "main.clip:2: symbol main: \\x1b]0;title\\x07: unknown keyword"},
    };
    for (const C& c : cases) {
        TempDir dir;
        writeFile(dir.file("main.clip"), c.text);
        Outcome r = doors(dir, "--content '" + dir.path() + "' --wait 10");
        EXPECT_EQ(r.code, 3) << r.output;
        // Each message begins with main.clip, so passing it to dir.file puts the folder in front
        // and yields the full path the output must show.
        EXPECT_NE(r.output.find(dir.file(c.message)), std::string::npos) << r.output;
        for (unsigned char ch : r.output) EXPECT_TRUE(ch >= 0x20 || ch == '\n') << "raw control byte in: " << r.output;
    }
}

}  // namespace
