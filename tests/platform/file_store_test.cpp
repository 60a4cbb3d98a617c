#include "platform/file_store.h"

#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <set>

#include "runtime/fakes.h"
#include "temp_dir.h"

namespace platform {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;
using State = rt::Store::State;
namespace fs = std::filesystem;

TEST(FileStore, KeepsNumbersAndNullsApartFromAbsentKeysAcrossRuns) {
    TempDir dir;
    {
        FileStoreProvider p(dir.path(), nullptr);
        rt::Store& s = p.open("RAROD");
        s.set("level", 12);
        s.setNull("sound");
        ASSERT_TRUE(s.flush());
    }
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.path(), &trace);
    rt::Store& s = p.open("RAROD");
    EXPECT_EQ(s.get("level").state, State::Number);
    EXPECT_EQ(s.get("level").number, 12);
    EXPECT_EQ(s.get("sound").state, State::Null);
    EXPECT_EQ(s.get("never").state, State::Absent);
    EXPECT_TRUE(trace.lines.empty());
}

TEST(FileStore, RoundTripsAwkwardKeysAndExactValues) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"plain", 1.0 / 3},
        {"a=b", -0.0},
        {"with space", 1e-300},
        {"per%cent", 1.7976931348623157e308},
        {"new\nline", -12.5},
        {"", 42},
        {"\xc3\xbc", std::numeric_limits<double>::infinity()},
    };
    TempDir dir;
    {
        FileStoreProvider p(dir.path(), nullptr);
        rt::Store& s = p.open("odd");
        for (auto& [k, v] : cases) s.set(k, v);
        s.set("nan", std::nan(""));
        ASSERT_TRUE(s.flush());
    }
    FileStoreProvider p(dir.path(), nullptr);
    rt::Store& s = p.open("odd");
    for (auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        ASSERT_EQ(s.get(k).state, State::Number);
        EXPECT_EQ(s.get(k).number, v);
        EXPECT_EQ(std::signbit(s.get(k).number), std::signbit(v));
    }
    EXPECT_TRUE(std::isnan(s.get("nan").number));
}

TEST(FileStore, WritesTheDocumentedTextFormat) {
    TempDir dir;
    FileStoreProvider p(dir.path(), nullptr);
    rt::Store& s = p.open("game");
    s.set("b", 2.5);
    s.setNull("a");
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readFile(p.pathFor("game")), "hundred-doors-store 1\na=null\nb=2.5\nend\n");
}

TEST(FileStore, MissingFileReadsAsEmptyWithoutComplaint) {
    TempDir dir;
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.path(), &trace);
    EXPECT_EQ(p.open("fresh").get("x").state, State::Absent);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FALSE(fs::exists(p.pathFor("fresh")));
}

TEST(FileStore, OpenGivesTheSameStoreForTheSameName) {
    TempDir dir;
    FileStoreProvider p(dir.path(), nullptr);
    rt::Store& a = p.open("one");
    a.set("k", 3);
    EXPECT_EQ(&p.open("one"), &a);
    EXPECT_EQ(p.open("one").get("k").number, 3);
    EXPECT_NE(&p.open("two"), &a);
}

struct BadFile {
    const char* name;
    std::string text;
};
// Shown by CTest next to the test name.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class MalformedStore : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedStore, ReadsAsEmptyIsKeptAsideAndSaysSoOnce) {
    TempDir dir;
    FileStoreProvider probe(dir.path(), nullptr);
    const std::string path = probe.pathFor("RAROD");
    writeFile(path, GetParam().text);

    rt::RecordingTrace trace;
    {
        FileStoreProvider p(dir.path(), &trace);
        rt::Store& s = p.open("RAROD");
        EXPECT_EQ(s.get("level").state, State::Absent);
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_NE(trace.lines[0].find("store: RAROD unreadable"), std::string::npos) << trace.lines[0];
        EXPECT_NE(trace.lines[0].find(path + ".bad-1"), std::string::npos) << trace.lines[0];
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(readFile(path + ".bad-1"), GetParam().text);
        // The next good write goes to the store's own file; the bad one stays.
        s.set("level", 3);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(readFile(path + ".bad-1"), GetParam().text);
    FileStoreProvider again(dir.path(), &trace);
    EXPECT_EQ(again.open("RAROD").get("level").number, 3);
    EXPECT_EQ(trace.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedStore,
    ::testing::Values(BadFile{"empty", ""}, BadFile{"header_only", "hundred-doors-store 1\n"},
                      BadFile{"no_end_line", "hundred-doors-store 1\nlevel=3\n"},
                      BadFile{"cut_mid_line", "hundred-doors-store 1\nlevel=3\nsou"},
                      BadFile{"other_header", "hundred-doors-store 2\nlevel=3\nend\n"},
                      BadFile{"no_equals", "hundred-doors-store 1\nlevel 3\nend\n"},
                      BadFile{"bad_number", "hundred-doors-store 1\nlevel=1.2.3\nend\n"},
                      BadFile{"plus_sign", "hundred-doors-store 1\nlevel=+1\nend\n"},
                      BadFile{"empty_value", "hundred-doors-store 1\nlevel=\nend\n"},
                      BadFile{"text_value", "hundred-doors-store 1\nlevel=\"3\"\nend\n"},
                      BadFile{"bad_escape", "hundred-doors-store 1\nle%4=3\nend\n"},
                      BadFile{"twice", "hundred-doors-store 1\nlevel=3\nlevel=4\nend\n"},
                      BadFile{"after_end", "hundred-doors-store 1\nlevel=3\nend\nx=1\n"},
                      BadFile{"binary", std::string("\x00\xff\x13garbage", 10)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileStore, ASecondBadFileDoesNotReplaceTheFirst) {
    TempDir dir;
    rt::RecordingTrace trace;
    const std::string path = FileStoreProvider(dir.path(), nullptr).pathFor("s");
    writeFile(path, "first");
    { FileStoreProvider(dir.path(), &trace).open("s"); }
    writeFile(path, "second");
    { FileStoreProvider(dir.path(), &trace).open("s"); }
    EXPECT_EQ(readFile(path + ".bad-1"), "first");
    EXPECT_EQ(readFile(path + ".bad-2"), "second");
    EXPECT_EQ(trace.lines.size(), 2u);
}

TEST(FileStore, FlushIntoAnUnusableDirectoryFailsWithATraceLine) {
    TempDir dir;
    writeFile(dir.file("plain-file"), "x");
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.file("plain-file"), &trace);
    rt::Store& s = p.open("s");
    s.set("a", 1);
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("store: s not saved"), std::string::npos) << trace.lines[0];
}

struct StemCase {
    const char* name;
    std::string store;
    std::string stem;
};
// Shown by CTest next to the test name.
void PrintTo(const StemCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreFileName : public ::testing::TestWithParam<StemCase> {};

TEST_P(StoreFileName, StaysAPlainNameInTheStoreDirectory) {
    const auto& c = GetParam();
    EXPECT_EQ(FileStoreProvider::fileStem(c.store), c.stem);
    for (char ch : c.stem) EXPECT_TRUE(std::isalnum((unsigned char)ch) || ch == '_' || ch == '-') << c.stem;
    FileStoreProvider p("/data/doors", nullptr);
    EXPECT_EQ(fs::path(p.pathFor(c.store)).parent_path(), fs::path("/data/doors"));
}

INSTANTIATE_TEST_SUITE_P(Names, StoreFileName,
                         ::testing::Values(StemCase{"plain", "RAROD", "RAROD"},
                                           StemCase{"dash_and_digits", "save-2", "save-2"},
                                           StemCase{"parent_dir", "../../etc/passwd", "_2E_2E_2F_2E_2E_2Fetc_2Fpasswd"},
                                           StemCase{"absolute", "/tmp/x", "_2Ftmp_2Fx"},
                                           StemCase{"dot", ".", "_2E"},
                                           StemCase{"empty", "", "_"},
                                           StemCase{"underscore", "a_b", "a_5Fb"},
                                           StemCase{"space_and_nul", std::string("a \0b", 4), "a_20_00b"},
                                           StemCase{"utf8", "\xc3\xa9", "_C3_A9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStore, DistinctNamesNeverShareAFile) {
    const std::vector<std::string> names = {"a/b", "a_2Fb", "a_b", "a b", "a_20b", "_", ""};
    std::set<std::string> stems;
    for (auto& n : names) stems.insert(FileStoreProvider::fileStem(n));
    EXPECT_EQ(stems.size(), names.size());
}

TEST(FileStore, DefaultDirectoryIsTheUsersDataDirectory) {
    TempDir dir;
    const char* old = getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    std::string d = FileStoreProvider::defaultStoreDir();
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(d, dir.path() + "/HundredDoors/HundredDoors");
    EXPECT_TRUE(fs::is_directory(d));
}

std::string keyName(int k) {
    std::string s = std::to_string(k);
    return s.insert(0, 1, 'k');  // ("k" + to_string trips a false -Wrestrict in GCC 12 at -O3)
}

// A child process rewrites the store as fast as it can and is killed at a random moment; the
// file must then hold one whole generation, never a mix, a cut-off or nothing after a first write.
TEST(FileStore, SurvivesAKillInTheMiddleOfAWrite) {
    TempDir dir;
    const int keys = 400, rounds = 50;
    std::mt19937 rng(7);
    double lastGen = 0;
    for (int round = 0; round < rounds; round++) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            FileStoreProvider p(dir.path(), nullptr);
            rt::Store& s = p.open("crash");
            double gen = s.get("gen").state == State::Number ? s.get("gen").number : 0;
            for (bool first = true;; first = false) {
                gen++;
                for (int k = 0; k < keys; k++) s.set(keyName(k), gen * 1000 + k);
                s.set("gen", gen);
                s.flush();
                if (first && write(ready[1], "x", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        // Once a first write is through, the kill comes at any moment of the next ones.
        char byte;
        bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (started) usleep(useconds_t(std::uniform_int_distribution<int>(0, 8000)(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(started) << "round " << round << ": the writer died by itself";

        rt::RecordingTrace trace;
        FileStoreProvider p(dir.path(), &trace);
        rt::Store& s = p.open("crash");
        ASSERT_TRUE(trace.lines.empty()) << "round " << round << ": " << trace.lines[0];
        auto gen = s.get("gen");
        ASSERT_EQ(gen.state, State::Number) << "round " << round;
        ASSERT_GT(gen.number, lastGen) << "round " << round;
        lastGen = gen.number;
        for (int k = 0; k < keys; k++) {
            auto v = s.get(keyName(k));
            ASSERT_EQ(v.state, State::Number) << "round " << round << " key " << k;
            ASSERT_EQ(v.number, gen.number * 1000 + k) << "round " << round << " key " << k;
        }
    }
}

}  // namespace
}  // namespace platform
