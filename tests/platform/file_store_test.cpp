/*
 * Runs the file-backed number store against real files in temporary directories. A
 * FileStoreProvider hands out stores by name, flush() writes one as text between a header line and
 * an end line, and a second provider on the same directory plays the part of the next run. Damaged
 * files are expected to be renamed with a numbered suffix and reported in one trace line, while
 * their readable values stay available. The harder cases use child processes, which are ended by
 * signals while a folder exists or while a write is under way.
 */
#include "platform/file_store.h"

#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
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
        // This provider lives only in the inner block, so what the second one reads can only have
        // come from the disk.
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
    // The keys hold characters with a meaning in the file format, such as '=', '%' and a newline,
    // and one key is empty. The values need every digit to come back equal: a third, a negative
    // zero, the largest double and an infinity.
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
        // Kept out of the table because NaN is not equal to itself, so the EXPECT_EQ in the loop
        // below would fail for it.
        s.set("nan", std::nan(""));
        ASSERT_TRUE(s.flush());
    }
    FileStoreProvider p(dir.path(), nullptr);
    rt::Store& s = p.open("odd");
    for (auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        ASSERT_EQ(s.get(k).state, State::Number);
        EXPECT_EQ(s.get(k).number, v);
        // -0.0 compares equal to 0.0, so a lost sign shows up only here.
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
    // The whole file is compared byte by byte. Key a was set after b yet comes first, so the order
    // of the set calls does not decide the order of the lines.
    EXPECT_EQ(readFile(p.pathFor("game")), "hundred-doors-store 1\na=null\nb=2.5\nend\n");
}

TEST(FileStore, MissingFileReadsAsEmptyWithoutComplaint) {
    TempDir dir;
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.path(), &trace);
    EXPECT_EQ(p.open("fresh").get("x").state, State::Absent);
    EXPECT_TRUE(trace.lines.empty());
    // Reading a store that has no file must not create one.
    EXPECT_FALSE(fs::exists(p.pathFor("fresh")));
}

TEST(FileStore, OpenGivesTheSameStoreForTheSameName) {
    TempDir dir;
    FileStoreProvider p(dir.path(), nullptr);
    rt::Store& a = p.open("one");
    a.set("k", 3);
    // Compares addresses: the reference from the first open stays the store for that name, and the
    // value set through it is visible without a flush.
    EXPECT_EQ(&p.open("one"), &a);
    EXPECT_EQ(p.open("one").get("k").number, 3);
    EXPECT_NE(&p.open("two"), &a);
}

// What a damaged file still holds: a number, or nullopt for null.
using Kept = std::map<std::string, std::optional<double>>;

// Looks up the keys of the given map and ignores its values. An absent key gets no entry in the
// result, so whole maps can be compared with ==; a key that the caller does not list goes
// unnoticed.
Kept keptIn(rt::Store& s, const Kept& keys) {
    Kept out;
    for (auto& [k, unused] : keys) {
        auto v = s.get(k);
        if (v.state == State::Number) out[k] = v.number;
        if (v.state == State::Null) out[k] = std::nullopt;
    }
    return out;
}

// One damaged file. The name also becomes the test's parameter name, so it must be unique and made
// of letters, digits and underscores.
struct BadFile {
    const char* name;
    std::string text;
    Kept kept;  // the good values the store still reads
};
// Shown by CTest next to the test name.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class MalformedStore : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedStore, KeepsTheGoodValuesSetsTheFileAsideAndSaysSoOnce) {
    const BadFile& c = GetParam();
    TempDir dir;
    // Needed only to learn the path, so that the damaged file is in place before the provider
    // under test opens it.
    FileStoreProvider probe(dir.path(), nullptr);
    const std::string path = probe.pathFor("RAROD");
    writeFile(path, c.text);

    rt::RecordingTrace trace;
    Kept probeKeys = c.kept;
    // operator[] adds these keys if they are missing, so keptIn also asks for what a bad line
    // might have produced, including the cut-off "sou". Without them a wrongly accepted value
    // would pass unseen.
    probeKeys["level"], probeKeys["x"], probeKeys["sou"];
    {
        FileStoreProvider p(dir.path(), &trace);
        rt::Store& s = p.open("RAROD");
        EXPECT_EQ(keptIn(s, probeKeys), c.kept);
        // Several keys were read by now, but the damage is reported once and not per line or per
        // lookup.
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_NE(trace.lines[0].find("store: RAROD unreadable"), std::string::npos) << trace.lines[0];
        EXPECT_NE(trace.lines[0].find(path + ".bad-1"), std::string::npos) << trace.lines[0];
        // The bad file has already been moved at this point, before anything is written, so a
        // later flush cannot overwrite it.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(readFile(path + ".bad-1"), c.text);
        // The next good write goes to the store's own file, with the good values and not the bad.
        s.set("level", 3);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(readFile(path + ".bad-1"), c.text);
    // Uses the same trace, so the final count of one also shows that the rewritten file reads
    // without complaint.
    FileStoreProvider again(dir.path(), &trace);
    Kept now = c.kept;
    now["level"] = 3;
    EXPECT_EQ(keptIn(again.open("RAROD"), probeKeys), now);
    EXPECT_EQ(trace.lines.size(), 1u);
}

// The correct first line, for cases whose fault lies further down.
const std::string kHead = "hundred-doors-store 1\n";

// A file without its end line counts as damaged even if each line is good. In cut_mid_value the
// last line "level=1" has no newline and could be the start of 12, so only x is kept. Of a
// repeated key the first value stays, and nothing after the end line is taken. The binary case
// gives its length, 3 + 7 = 10 bytes, because a plain C string would stop at the leading NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedStore,
    ::testing::Values(BadFile{"empty", "", {}}, BadFile{"header_only", kHead, {}},
                      BadFile{"no_end_line", kHead + "level=3\n", {{"level", 3}}},
                      BadFile{"cut_mid_line", kHead + "level=3\nsou", {{"level", 3}}},
                      BadFile{"cut_mid_value", kHead + "x=1\nlevel=1", {{"x", 1}}},
                      BadFile{"other_header", "hundred-doors-store 2\nlevel=3\nend\n", {}},
                      BadFile{"no_equals", kHead + "level 3\nend\n", {}},
                      BadFile{"bad_number", kHead + "level=1.2.3\nend\n", {}},
                      BadFile{"plus_sign", kHead + "level=+1\nend\n", {}},
                      BadFile{"empty_value", kHead + "level=\nend\n", {}},
                      BadFile{"text_value", kHead + "level=\"3\"\nend\n", {}},
                      BadFile{"bad_escape", kHead + "le%4=3\nend\n", {}},
                      BadFile{"twice", kHead + "level=3\nlevel=4\nend\n", {{"level", 3}}},
                      BadFile{"after_end", kHead + "level=3\nend\nx=1\n", {{"level", 3}}},
                      BadFile{"one_bad_among_good", kHead + "selectCnt=4\nselectCnt1=x\nselectCnt2=7\nend\n",
                              {{"selectCnt", 4}, {"selectCnt2", 7}}},
                      BadFile{"stray_line", kHead + "level=3\ngarbage\nsound=null\nend\n", {{"level", 3}, {"sound", std::nullopt}}},
                      BadFile{"binary", std::string("\x00\xff\x13garbage", 10), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One file that differs from the store's own output only in ways that must be tolerated; each
// holds level=12 and sound=null.
struct EditedFile {
    const char* name;
    std::string text;
};
// Shown by CTest next to the test name.
void PrintTo(const EditedFile& c, std::ostream* os) {
    *os << c.name;
}

class EditedStore : public ::testing::TestWithParam<EditedFile> {};

// A file that went through an editor is still the player's progress, as it stands.
TEST_P(EditedStore, ReadsWholeWithoutComplaint) {
    TempDir dir;
    const std::string path = FileStoreProvider(dir.path(), nullptr).pathFor("RAROD");
    writeFile(path, GetParam().text);
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.path(), &trace);
    rt::Store& s = p.open("RAROD");
    // The zeros are not expected values, since keptIn looks only at the keys of this map.
    EXPECT_EQ(keptIn(s, {{"level", 0}, {"sound", 0}}), (Kept{{"level", 12}, {"sound", std::nullopt}}));
    // The streamed message is evaluated only when the check fails, so lines[0] is not touched
    // while the trace is empty.
    EXPECT_TRUE(trace.lines.empty()) << trace.lines[0];
    EXPECT_TRUE(fs::exists(path));
}

// Covers a byte order mark before the header, CRLF line ends, and blank lines, among them some of
// spaces or a tab, both between entries and after the end line.
INSTANTIATE_TEST_SUITE_P(Files, EditedStore,
                         ::testing::Values(EditedFile{"byte_order_mark", "\xEF\xBB\xBF" + kHead + "level=12\nsound=null\nend\n"},
                                           EditedFile{"crlf", "hundred-doors-store 1\r\nlevel=12\r\nsound=null\r\nend\r\n"},
                                           EditedFile{"blank_lines", kHead + "\nlevel=12\n  \nsound=null\n\t\nend\n"},
                                           EditedFile{"blank_after_end", kHead + "level=12\nsound=null\nend\n\n\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a regular file of sane size is read: never a FIFO (which would block), a device or a link.
TEST(FileStore, ReadsOnlyARegularFileOfSaneSize) {
    // make puts something at the store's path, with dir at hand for further files; why is the
    // reason that must appear in the trace line.
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const TempDir& dir)> make;
        const char* why;
    } cases[] = {
        {"fifo", [](const std::string& p, const TempDir&) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"link_to_dev_zero", [](const std::string& p, const TempDir&) { fs::create_symlink("/dev/zero", p); }, "a symbolic link"},
        {"link_to_a_store",
         [](const std::string& p, const TempDir& d) {
             writeFile(d.file("elsewhere"), "hundred-doors-store 1\nlevel=9\nend\n");
             fs::create_symlink(d.file("elsewhere"), p);
         },
         "a symbolic link"},
        {"folder", [](const std::string& p, const TempDir&) { fs::create_directory(p); }, "not a regular file"},
        {"too_big",
         [](const std::string& p, const TempDir&) {
             // The limit is passed by 26 bytes: 22 for the header line and 4 for the end line. The
             // filling is blank lines, which are accepted in a small file, so size is the only
             // fault.
             writeFile(p, "hundred-doors-store 1\n" + std::string(FileStoreProvider::kMaxFileBytes, '\n') + "end\n");
         },
         "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the file set aside is .bad-1 each time.
        TempDir dir;
        const std::string path = FileStoreProvider(dir.path(), nullptr).pathFor("RAROD");
        c.make(path, dir);
        rt::RecordingTrace trace;
        FileStoreProvider p(dir.path(), &trace);
        rt::Store& s = p.open("RAROD");
        EXPECT_EQ(s.get("level").state, State::Absent);
        ASSERT_EQ(trace.lines.size(), 1u);
        // Pins down the reason and the new name together, so a case that was refused for another
        // reason fails.
        EXPECT_NE(trace.lines[0].find(std::string("unreadable (") + c.why + "), kept as " + path + ".bad-1"), std::string::npos)
            << trace.lines[0];
        s.set("level", 2);
        ASSERT_TRUE(s.flush());
        // symlink_status does not follow links, so this proves that path itself is now a regular
        // file and not a link to one.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    }
    EXPECT_EQ(readFile("/dev/null"), "");
}

// A link planted where the temporary file goes must not make the game write outside its folder.
TEST(FileStore, TheTemporaryFileNeverFollowsALink) {
    TempDir dir, outside;
    // The store gets a folder of its own, with the file to protect in a separate directory.
    fs::create_directory(dir.file("store"));
    writeFile(outside.file("precious"), "precious");
    FileStoreProvider p(dir.file("store"), nullptr);
    const std::string path = p.pathFor("Rarod");
    // Sits at the name the store uses for its temporary file. Opening it in the ordinary way would
    // follow the link and overwrite "precious".
    fs::create_symlink(outside.file("precious"), path + ".tmp");
    rt::Store& s = p.open("Rarod");
    s.set("selectCnt", 4);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readFile(outside.file("precious")), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(readFile(path), "hundred-doors-store 1\nselectCnt=4\nend\n");
    // Looks at the link itself, so neither the planted link nor a left-over temporary file may
    // remain after the flush.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
}

TEST(FileStore, ForgetsAnErasedKey) {
    TempDir dir;
    {
        FileStoreProvider p(dir.path(), nullptr);
        rt::Store& s = p.open("s");
        s.set("a", 1), s.set("b", 2);
        s.erase("a");
        // The key is gone at once, before the flush; the second provider then checks that it is
        // gone from the file as well.
        EXPECT_EQ(s.get("a").state, State::Absent);
        ASSERT_TRUE(s.flush());
    }
    FileStoreProvider p(dir.path(), nullptr);
    EXPECT_EQ(p.open("s").get("a").state, State::Absent);
    // Shows that the file was really written, since an empty store would also lack a.
    EXPECT_EQ(p.open("s").get("b").number, 2);
}

// The temporary folder of a headless run: made on the first write, gone at the end, and gone
// too when a signal ends the process.
TEST(StoreFolder, TemporaryIsMadeOnFirstWriteAndRemovedAtTheEnd) {
    TempDir tmp;
    std::string made;
    {
        auto folder = StoreFolder::temporary();
        FileStoreProvider p(folder, nullptr);
        rt::Store& s = p.open("Rarod");
        EXPECT_EQ(s.get("selectCnt").state, State::Absent);
        // Still empty after a read: opening a store and asking it for a value must not create the
        // folder.
        EXPECT_EQ(folder->path(), "");
        // TMPDIR is changed only now, after the folder object exists, so the later check of the
        // parent directory shows that the place is chosen at the first write. The old value is
        // copied because setenv may invalidate the pointer from getenv.
        const char* old = getenv("TMPDIR");
        std::string saved = old ? old : "";
        setenv("TMPDIR", tmp.path().c_str(), 1);
        s.set("selectCnt", 4);
        bool ok = s.flush();
        // Restored before the ASSERT below, which would otherwise leave the changed variable to
        // later tests when it fails.
        if (old) setenv("TMPDIR", saved.c_str(), 1);
        else unsetenv("TMPDIR");
        ASSERT_TRUE(ok);
        // Copied out so that the path can be checked after folder and p are destroyed at the end
        // of the block.
        made = folder->path();
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(tmp.path()));
        EXPECT_EQ(readFile(p.pathFor("Rarod")), "hundred-doors-store 1\nselectCnt=4\nend\n");
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(StoreFolder, TemporaryIsRemovedWhenASignalEndsTheProcess) {
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir tmp;
        // The child writes one byte here once its folder exists, so the parent does not send the
        // signal too early.
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipefd[0]);
            setenv("TMPDIR", tmp.path().c_str(), 1);
            auto folder = StoreFolder::temporary();
            FileStoreProvider p(folder, nullptr);
            p.open("Rarod").set("selectCnt", 4);
            // _exit ends the child without running exit handlers or returning into the test runner
            // it inherited from the parent.
            if (!p.open("Rarod").flush()) _exit(1);
            if (write(pipefd[1], "x", 1) != 1) _exit(1);
            // Keeps the child alive with its folder until the signal comes; pause returns after a
            // handled signal, hence the loop.
            for (;;) pause();
        }
        // With this end still open in the parent, the read below would wait forever if the child
        // died early. Closed, the read returns 0 and the ASSERT fails.
        close(pipefd[1]);
        char byte;
        ASSERT_EQ(read(pipefd[0], &byte, 1), 1);
        close(pipefd[0]);
        // Exactly one entry, the child's folder; without this check the count of 0 at the end
        // would prove little.
        ASSERT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // The process must be seen to die of the signal itself, not to exit normally after the
        // clean-up, so that a calling shell learns the true cause.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 0);
    }
}

TEST(FileStore, ASecondBadFileDoesNotReplaceTheFirst) {
    TempDir dir;
    rt::RecordingTrace trace;
    const std::string path = FileStoreProvider(dir.path(), nullptr).pathFor("s");
    // Neither text has a valid header, so each open sets the file aside; the second finds .bad-1
    // taken and must move on to .bad-2.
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
    // A regular file in the place of the directory makes the write fail for every user, whereas
    // permission bits would not stop root.
    writeFile(dir.file("plain-file"), "x");
    rt::RecordingTrace trace;
    FileStoreProvider p(dir.file("plain-file"), &trace);
    rt::Store& s = p.open("s");
    s.set("a", 1);
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("store: s not saved"), std::string::npos) << trace.lines[0];
}

// A store name and the file name stem it must turn into.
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
    // The cast matters: isalnum is undefined for negative values, and char may be signed.
    for (char ch : c.stem) EXPECT_TRUE(std::isalnum((unsigned char)ch) || ch == '_' || ch == '-') << c.stem;
    FileStoreProvider p("/data/doors", nullptr);
    EXPECT_EQ(fs::path(p.pathFor(c.store)).parent_path(), fs::path("/data/doors"));
}

// Bytes other than letters, digits and '-' become '_' and two hex digits: '.' is 2E and '/' is 2F,
// so ".." gives "_2E_2E" and cannot climb out of the directory. The underscore is escaped too, as
// 5F, and the empty name gives a lone "_".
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
    // Pairs that a simpler scheme would merge: "a/b" becomes "a_2Fb", while the name "a_2Fb"
    // becomes "a_5F2Fb".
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
    // The directory exists after the call although the test did not make it, so asking for the
    // path also creates it.
    EXPECT_TRUE(fs::is_directory(d));
}

std::string keyName(int k) {
    std::string s = std::to_string(k);
    return s.insert(0, 1, 'k');  // ("k" + to_string trips a false -Wrestrict in GCC 12 at -O3)
}

// A child process rewrites the store as fast as it can and is killed at a random moment, some
// hundreds of times; the file must then hold one whole generation, never a mix, a cut-off or
// nothing after a first write. The temporary file a kill leaves behind must not stop the next
// writer, nor ever be read as the store.
TEST(FileStore, SurvivesAKillInTheMiddleOfAWrite) {
    TempDir dir;
    const int keys = 400, rounds = 300;
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on the scheduler.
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
            // Goes on from the generation found on disk, so the numbers keep rising from one child
            // to the next.
            double gen = s.get("gen").state == State::Number ? s.get("gen").number : 0;
            for (bool first = true;; first = false) {
                gen++;
                // Each value carries its generation: key 7 of generation 5 is 5007. As k stays
                // below 1000, no value fits two generations, and a mixed file is noticed.
                for (int k = 0; k < keys; k++) s.set(keyName(k), gen * 1000 + k);
                s.set("gen", gen);
                s.flush();
                // Reported after the first flush, so from then on a complete file must exist
                // however soon the kill comes.
                if (first && write(ready[1], "x", 1) != 1) _exit(1);
            }
        }
        // Lets the read below return 0 if the child dies before it reports, instead of blocking.
        close(ready[1]);
        // Once a first write is through, the kill comes at any moment of the next ones.
        char byte;
        bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        // One time in eight there is no wait at all; otherwise it is up to 8000 microseconds, to
        // spread the kills over the phases of a write.
        if (started && rng() % 8) usleep(useconds_t(std::uniform_int_distribution<int>(0, 8000)(rng)));
        kill(pid, SIGKILL);
        // Waits until the child is really gone, so the file cannot change while it is checked. The
        // ASSERT on started comes after this so that a failure leaves no child behind.
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(started) << "round " << round << ": the writer died by itself";

        rt::RecordingTrace trace;
        FileStoreProvider p(dir.path(), &trace);
        rt::Store& s = p.open("crash");
        ASSERT_TRUE(trace.lines.empty()) << "round " << round << ": " << trace.lines[0];
        auto gen = s.get("gen");
        ASSERT_EQ(gen.state, State::Number) << "round " << round;
        // Every child reports at least one finished flush, so the generation must have grown since
        // the last round.
        ASSERT_GT(gen.number, lastGen) << "round " << round;
        lastGen = gen.number;
        for (auto& e : fs::directory_iterator(dir.path())) {
            std::string f = e.path().filename().string();
            // A left-over temporary file is allowed, but a .bad- file would mean that some open
            // found a damaged store.
            ASSERT_TRUE(f == "crash.store" || f == "crash.store.tmp") << "round " << round << ": " << f;
        }
        for (int k = 0; k < keys; k++) {
            auto v = s.get(keyName(k));
            ASSERT_EQ(v.state, State::Number) << "round " << round << " key " << k;
            ASSERT_EQ(v.number, gen.number * 1000 + k) << "round " << round << " key " << k;
        }
    }
}

}  // namespace
}  // namespace platform
