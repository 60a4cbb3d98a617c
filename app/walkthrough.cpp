/*
 * Plays levels through the game's own pages by touch, and draws pictures of them. Runner plays one
 * level or all of them and prints a line for each, using the level's .walk script if there is one
 * and a fixed plain route otherwise. Player holds the moves both parts share: reading the page
 * label, tapping, and finding the way to a level. Gallery shares Runner's way to the start page,
 * spreads the levels over child processes and then joins their rest pictures into sheets. Progress
 * must be written to the store before a session starts, because the controller reads it then.
 */
#include "app/walkthrough.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/gallery.h"
#include "door/level_scene.h"
#include "platform/file_store.h"
#include "platform/png.h"
#include "platform/ttf_text.h"

namespace app {

// Only touches, waits and expectations may stand in a walkthrough. Script commands such as key,
// activate and screenshot are refused.
bool walkthroughCommand(const std::string& word) {
    static const char* const allowed[] = {"tap", "press", "release", "touch", "move", "untouch", "wait", "expect"};
    return std::find(std::begin(allowed), std::end(allowed), word) != std::end(allowed);
}

namespace {

namespace fs = std::filesystem;
using rt::Clip;

constexpr int kLevels = 100, kPerStage = 25;
const char* const kLevelPages[] = {"levelpage", "levelpage1", "levelpage2", "levelpage3"};
// Long enough for every animation the runner waits out: the loading screen (about 5.2 s), the
// strip's slide (1 s), the options panel (0.5 s), the walk and the door (about 3.6 s).
constexpr double kLoadingMs = 15000, kSlideMs = 1100, kPanelMs = 600, kEndMs = 8000, kStartMs = 3000;

// Both count from 1: level 25 is number 25 of stage 1, level 26 is number 1 of stage 2.
int stageOf(int level) { return (level - 1) / kPerStage + 1; }
int inStageOf(int level) { return (level - 1) % kPerStage + 1; }

std::string twoDigits(int level) {
    char buf[16];
    // Two is the least width, not the most: 7 gives "07", 100 gives "100".
    std::snprintf(buf, sizeof buf, "%02d", level);
    return buf;
}

// A file that cannot be opened gives an empty text, so callers check for the file first.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The game as a player's hands and eyes see it.
class Player {
public:
    explicit Player(HeadlessSession& s) : s_(s), rt_(s.runtime()) {}

    Clip* root() { return rt_.root(); }
    std::string label() {
        auto l = root() ? root()->frameLabel() : std::nullopt;
        return l ? *l : "none";
    }
    // A missing root, a missing field and a text that is no number all read as 0, so 0 cannot be
    // told from "not there".
    int field(const std::string& name) {
        auto v = root() ? root()->fields().get(name) : std::nullopt;
        return v ? std::atoi(v->c_str()) : 0;
    }
    void setField(const std::string& name, int value) {
        if (root()) root()->fields().set(name, std::to_string(value));
    }
    int lev() { return field("lev"); }
    std::string where() { return "the game shows " + label() + ", level " + std::to_string(lev()); }

    // Ticks until `done` holds or `ms` of game time have passed.
    bool until(const std::function<bool()>& done, double ms) {
        double end = rt_.now() + ms;
        // The condition is tested before the time, so one that comes true on the last tick still
        // counts. It is also tested once before any tick, which lets a wait end at once.
        while (!done()) {
            if (rt_.now() >= end) return false;
            rt_.tick();
        }
        return true;
    }
    void wait(double ms) { rt_.advance(ms); }

    // Unlike the script's tap, this does not ask whether another clip lies on top. The touch goes
    // to the point, and callers judge success by the page that follows.
    bool tap(const std::string& path, std::string& why) {
        auto p = s_.script().touchPoint(path, why);
        if (!p) return false;
        rt_.pointerDown(*p);
        rt_.pointerUp(*p);
        return true;
    }

    // The whole clip lies on the stage: a tap on its middle hits it and nothing beside it.
    bool wholeOnStage(const std::string& path) {
        Clip* c = s_.script().resolve(path);
        if (!c || !c->onStage()) return false;
        // Bounds are taken in stage coordinates. Touching an edge is allowed, but any part beyond
        // it makes the answer false.
        rt::Rect b = c->bounds(&rt_.stage());
        return b.x >= 0 && b.y >= 0 && b.x + b.w <= rt_.settings().width && b.y + b.h <= rt_.settings().height;
    }

    // The level has started: its scene is the current one, and its 0 ms steps have run.
    bool started(int level) {
        // The level number alone is not enough: the scene must also be on the stage and have its
        // room, or the first tap would find no clip.
        if (label() != "playpage" || lev() != level) return false;
        Clip* scene = root()->fields().clip("bgClip");
        return scene && scene->onStage() && scene->child("baseImage");
    }
    bool awaitStart(int level) {
        if (!until([&] { return started(level); }, kStartMs)) return false;
        // One more tick after the scene appears, so that steps due at once have run before anyone
        // touches the room.
        rt_.tick();
        return true;
    }

    // The level is over: the next one started, or the stage page or the game's end shows.
    bool over(int level) {
        std::string l = label();
        if (l == "stagepage" || l == "gameend") return true;
        // The number must be exactly one higher; a restart of the same level does not count as its
        // end.
        return l == "playpage" && lev() == level + 1;
    }

    // From any page to the start of `level`, by taps. With `unlock`, a level or stage that a
    // failed room left locked is opened in the controller's progress, as its completion would.
    bool navigateTo(int level, bool unlock, std::string& why) {
        int stage = stageOf(level), inStage = inStageOf(level);
        std::string stageCount = "selectCnt" + std::to_string(stage);
        // Each turn reads the page anew and makes one move from there, so the route need not be
        // known beforehand. The limit of ten turns ends a walk that goes round in circles.
        for (int step = 0; step < 10; ++step) {
            std::string l = label();
            if (l == "playpage" && started(level)) return true;
            if (l == "playpage") {
                // The open close-up panel, if any, covers the page; its close button frees it.
                if (!closePanels(why)) return false;
                if (!tap("options", why)) return false;
                wait(kPanelMs);
                // Within the stage the options panel leads to the level choice; for another stage
                // the way goes through the menu.
                bool sameStage = field("levk") == stage;
                // Progress is only raised. Going to level 28 needs a count of 3 in selectCnt2, and
                // a higher count stays as it is.
                if (sameStage && unlock && field(stageCount) < inStage) setField(stageCount, inStage);
                if (!tap(sameStage ? "optionsPanel.levelSelectBtn" : "optionsPanel.menuBtn", why)) return false;
            } else if (l == "startpage") {
                if (unlock && field("selectCnt") < stage) setField("selectCnt", stage);
                if (!tap("play_btn", why)) return false;
            } else if (l == "gameend") {
                if (!tap("play_btn1", why)) return false;
            } else if (l == "stagepage") {
                if (unlock && field(stageCount) < inStage) setField(stageCount, inStage);
                if (!openStage(stage, why)) return false;
            } else if (l == kLevelPages[stage - 1]) {
                // The button carries the number within the stage: level 30 is levl5 on the page of
                // stage 2. The label is read right after the tap, with no tick between, and a page
                // that has not changed is taken as locked.
                if (!tap("coml.levl" + std::to_string(inStage), why)) return false;
                if (label() != "playpage") return why = "the button of level " + std::to_string(inStage) + " of stage " +
                                                         std::to_string(stage) + " is locked",
                                              false;
                return awaitStart(level) || (why = "level " + std::to_string(level) + " did not start", false);
            } else {
                return why = "no way from " + l + " to level " + std::to_string(level), false;
            }
            // Lets the new page take effect before its label and clips are read again.
            rt_.tick();
        }
        return why = "lost on the way to level " + std::to_string(level) + ": " + where(), false;
    }

    bool openStage(int stage, std::string& why) {
        std::string button = "coml.comlevel.levl" + std::to_string(stage);
        // Slides until the stage's button lies fully on the stage, at most four times. Each wait
        // is longer than the slide, so the next look sees the strip at rest.
        for (int slide = 0; slide < 4 && !wholeOnStage(button); ++slide) {
            Clip* b = s_.script().resolve(button);
            if (!b) return why = "the stage page has no " + button, false;
            // The middle of the button decides the direction: right of the stage's centre, the
            // strip has to move left.
            rt::Rect r = b->bounds(&rt_.stage());
            // The strip slides left with prevlevel and right with nextlevel.
            if (!tap(r.x + r.w / 2 > rt_.settings().width / 2 ? "prevlevel" : "nextlevel", why)) return false;
            wait(kSlideMs);
        }
        if (!tap(button, why)) return false;
        // A tap on a locked stage leaves the page as it was, so the label tells whether the stage
        // opened.
        if (label() != kLevelPages[stage - 1])
            return why = "stage " + std::to_string(stage) + " is locked (" + where() + ")", false;
        return true;
    }

    bool closePanels(std::string& why) {
        // Without a visible cover no panel is in the way, and there is nothing to do.
        Clip* cover = root()->child("ophide");
        if (!cover || !cover->visible()) return true;
        for (const rt::ClipPtr& c : root()->children()) {
            if (c->name().rfind("panel", 0) != 0 || c->name() == "panel_stop") continue;
            // Closed panels are passed over because their close button is not fully on the stage.
            // The first open one is closed, and the wait lets it slide away.
            if (!wholeOnStage(c->name() + ".close1")) continue;
            if (!tap(c->name() + ".close1", why)) return false;
            wait(kPanelMs);
            return true;
        }
        return true;
    }

    // The plain room's road: the key, the key on the door, the walk and the door.
    bool plainRoad(int level, std::string& why) {
        // The order matters: the key has to be taken before it can be picked in the inventory, and
        // picked before it is used on the door.
        for (const char* path : {"bgClip.baseImage.thing1", "inventory.obj1", "bgClip.baseImage.esdoor.hitobj1"})
            if (!tap(path, why)) return false;
        if (!until([&] { return over(level); }, kEndMs)) return why = "the door did not end the level (" + where() + ")", false;
        return true;
    }

    ScriptOutcome play(const std::string& text, const std::string& name) { return s_.script().run(text, name); }
    // The names the game looked up and did not find since the last check, as a failure.
    ScriptOutcome missingNames(const std::string& where) { return s_.script().missingNames(where); }

private:
    HeadlessSession& s_;
    rt::Runtime& rt_;
};

// Every level is open before the controller reads its progress.
void openEveryLevel(HeadlessSession& s, const SessionOptions& options) {
    // Writes 4 open stages and 25 open levels in each. Call it before the session's start; later
    // the controller would already hold the old progress.
    auto open = [](rt::Store& st) {
        st.set("selectCnt", 4);
        for (int k = 1; k <= 4; ++k) st.set("selectCnt" + std::to_string(k), kPerStage);
        st.flush();
    };
    // With file stores, a provider of its own writes the progress and is gone at the end of this
    // statement, so the flush above must put the values on disk for the session to find. Its null
    // trace keeps these writes out of the session's trace.
    if (auto files = fileStores(options, nullptr)) open(files->open("Rarod"));
    else open(s.fakes().stores.open("Rarod"));
}

// Plain means the level was finished by the fixed route. It adds to neither the passed nor the
// failed count.
enum class Result { Solved, Failed, Plain };

// Holds references to the options and the output, so both must outlive it. The counts grow over
// all levels played and decide the exit code.
struct Runner {
    const SessionOptions& options;
    std::ostream& out;
    std::string dir;
    int passed = 0, failed = 0;

    // Plays the level that has just started; prints its line.
    Result playLevel(Player& p, int level) {
        Result r = playOnly(p, level);
        if (r == Result::Failed) {
            // Emptying the list also keeps these names from being blamed on the next level.
            p.missingNames("");  // reported with the failure's own cause
            return r;
        }
        if (ScriptOutcome names = p.missingNames("level " + std::to_string(level) + ": "); names.code != 0) {
            // playOnly has already counted the level as passed. A missing name turns it into a
            // failure, so that count is taken back before fail adds its own: 6 passed becomes 5,
            // and failed goes up by one.
            if (r == Result::Solved) --passed;
            return fail(level, names.message);
        }
        if (r == Result::Plain) out << "level " << level << ": plain\n";
        if (r == Result::Solved) out << "level " << level << ": solved\n";
        return r;
    }

    Result playOnly(Player& p, int level) {
        fs::path walk = fs::path(dir) / ("rooms/level" + twoDigits(level) + ".walk");
        std::string name = "rooms/level" + twoDigits(level) + ".walk";
        std::string why;
        std::error_code ec;
        // The choice depends on the file alone: no script for the level means the plain route is
        // tried.
        if (!fs::is_regular_file(walk, ec)) {
            if (p.plainRoad(level, why)) return Result::Plain;
            return fail(level, "the plain road: " + why);
        }
        std::string text = readText(walk);
        // The whole script is checked before its first line runs, so a forbidden command near the
        // end stops it before the game is touched.
        if (auto bad = lint(text, name)) return fail(level, *bad);
        ScriptOutcome o = p.play(text, name);
        if (o.code != 0) return fail(level, o.message);
        // A script whose lines all held may still leave the door shut, so the end of the level is
        // checked separately.
        if (!p.over(level)) return fail(level, name + ": the walkthrough ended and the level is not over (" + p.where() + ")");
        ++passed;
        return Result::Solved;
    }

    Result fail(int level, const std::string& why) {
        ++failed;
        out << "level " << level << ": FAILED: " << why << "\n";
        return Result::Failed;
    }

    static std::optional<std::string> lint(const std::string& text, const std::string& name) {
        std::istringstream in(text);
        std::string line;
        std::vector<std::string> words;
        for (int n = 1; std::getline(in, line); ++n) {
            std::string at = name + ":" + std::to_string(n) + ": ";
            // Uses the same word splitter as the runner, so quotes and comments are judged here as
            // they will be when played.
            if (!splitWords(line, words)) return at + "unclosed quote";
            if (!words.empty() && !walkthroughCommand(words[0])) return at + words[0] + " is not allowed in a walkthrough";
        }
        return std::nullopt;
    }

    bool toStartPage(Player& p, std::string& why) {
        if (!p.root()) return why = "the content has no main timeline", false;
        // The start page comes after the loading screen, so its label is awaited on the game's
        // clock.
        if (!p.until([&] { return p.label() == "startpage"; }, kLoadingMs))
            return why = "the start page did not show (" + p.where() + ")", false;
        return true;
    }

    int summary() {
        out << passed << " passed, " << failed << " failed\n";
        return failed ? 1 : 0;
    }

    int one(int level) {
        HeadlessSession s(options);
        // The level may lie anywhere in the game, so all are opened first; navigateTo then needs
        // no unlocking.
        openEveryLevel(s, options);
        s.start();
        Player p(s);
        std::string why;
        if (!toStartPage(p, why) || !p.navigateTo(level, false, why)) {
            fail(level, "cannot reach the level: " + why);
            return summary();
        }
        playLevel(p, level);
        return summary();
    }

    int all() {
        HeadlessSession s(options);
        // Progress is not opened here: each level has to be unlocked by finishing the one before,
        // which tests that as well.
        s.start();
        Player p(s);
        std::string why;
        if (!toStartPage(p, why) || !p.navigateTo(1, false, why)) {
            fail(1, "cannot reach the level: " + why);
            return summary();
        }
        for (int level = 1; level <= kLevels; ++level) {
            Result r = playLevel(p, level);
            if (r == Result::Failed) {
                // Whatever the room left pending may still end it; else the player goes on by hand.
                p.until([&] { return p.over(level); }, kEndMs);
            }
            // The last level has no successor to go to.
            if (level == kLevels) break;
            bool ok;
            // A finished level usually leads straight into the next, which only has to settle.
            // From any other page the player finds the way by taps, and only after a failure may
            // it unlock the level itself.
            if (p.label() == "playpage" && p.lev() == level + 1) ok = p.awaitStart(level + 1) || (why = "level did not start", false);
            else ok = p.navigateTo(level + 1, r == Result::Failed, why);
            if (!ok) {
                // Without a way to the next level the rest cannot be played. The stop counts as
                // one failure, however many levels are left.
                out << "walkthrough run stopped before level " << level + 1 << ": " << why << "\n";
                ++failed;
                return summary();
            }
        }
        return summary();
    }
};

}  // namespace

int runWalkthroughs(const SessionOptions& options, const std::string& which, std::ostream& out) {
    Runner run{options, out, options.content.empty() ? HeadlessSession::defaultContentDir() : options.content};
    // Exit codes: 0 when nothing failed, 1 after a failure, 2 for a word that is neither `all` nor
    // a level. As the whole word must be a number, `12x` is refused.
    if (which == "all") return run.all();
    int level = 0;
    auto r = std::from_chars(which.data(), which.data() + which.size(), level);
    if (r.ec != std::errc() || r.ptr != which.data() + which.size() || level < 1 || level > kLevels) {
        out << "--walkthrough takes a level 1..100 or all, not " << which << "\n";
        return 2;
    }
    return run.one(level);
}

// --- the gallery

namespace {

// A picture of every view a player meets: each level at rest, zoomed into each of its zoom spots,
// and each close-up panel its walkthrough opens; and a contact sheet of the rest views per stage.
class Gallery {
public:
    Gallery(const SessionOptions& o, const std::string& dir, std::ostream& out)
        : options_(o), dir_(dir), out_(out), run_{o, out, o.content.empty() ? HeadlessSession::defaultContentDir() : o.content} {}

    int run(std::vector<int> levels) {
        // An empty list stands for the whole game.
        if (levels.empty())
            for (int level = 1; level <= kLevels; ++level) levels.push_back(level);
        std::error_code ec;
        fs::create_directories(dir_, ec);
        std::vector<int> valid;
        std::set<int> stages;
        for (int level : levels) {
            if (level < 1 || level > kLevels) {
                // A wrong number is reported and counted as a failure, but the other levels are
                // still drawn.
                problem(level, "no such level");
                continue;
            }
            valid.push_back(level);
            stages.insert(stageOf(level));
        }
        // The sheets are made from the picture files, so the processes that write those must have
        // ended first.
        inParallel(valid);
        for (int stage : stages) sheet(stage);
        out_ << pictures_ << " pictures in " << dir_.string() << ", " << failures_ << " failed\n";
        return failures_ ? 1 : 0;
    }

private:
    void level(int level) {
        forget(level);
        views(level);
        closeUps(level);
    }

    // The levels share nothing, so a few processes take them in turns; each child hands its
    // counts and its lines back through a pipe.
    void inParallel(const std::vector<int>& levels) {
        // At most four processes, and no more than there are levels. The clamp also covers
        // hardware_concurrency returning 0 for unknown. With a single job nothing is forked and
        // the levels run in this process.
        size_t jobs = std::min<size_t>(levels.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        std::vector<std::pair<pid_t, int>> children;
        // A fork copies unwritten buffers, so they are emptied first to keep a line from being
        // printed twice.
        out_.flush();
        std::cout.flush();
        for (size_t j = 0; jobs > 1 && j < jobs; ++j) {
            int fds[2];
            if (pipe(fds) != 0) break;
            pid_t pid = fork();
            if (pid < 0) {
                close(fds[0]), close(fds[1]);
                break;
            }
            if (pid == 0) {
                close(fds[0]);
                std::ostringstream text;
                Gallery child(options_, dir_.string(), text);
                // Child j takes each jobs-th level from index j: with 10 levels and 4 jobs, child
                // 0 draws indexes 0, 4 and 8, child 1 draws 1, 5 and 9.
                for (size_t i = j; i < levels.size(); i += jobs) child.level(levels[i]);
                // The first line holds the two counts, the rest is the child's output. The parent
                // relies on this layout.
                std::string msg = std::to_string(child.pictures_) + " " + std::to_string(child.failures_) + "\n" + text.str();
                for (size_t at = 0; at < msg.size();) {
                    // A pipe may take only part of the message, so the loop goes on from where the
                    // last write ended.
                    ssize_t n = write(fds[1], msg.data() + at, msg.size() - at);
                    if (n <= 0) break;
                    at += size_t(n);
                }
                close(fds[1]);
                // Leaves without running the exit handlers or flushing the streams copied from the
                // parent.
                _exit(0);
            }
            // The parent must close its copy of the write end, or the read below would wait for an
            // end that does not come.
            close(fds[1]);
            children.push_back({pid, fds[0]});
        }
        if (children.empty()) {
            for (int l : levels) level(l);
            return;
        }
        for (auto [pid, fd] : children) {
            std::string msg;
            char buf[4096];
            // The pipe is emptied before waitpid. The other way round, a child with more text than
            // the pipe holds would block on its write while the parent waits for it to exit.
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) msg.append(buf, size_t(n));
            close(fd);
            int status = 0;
            waitpid(pid, &status, 0);
            std::istringstream in(msg);
            int pictures = 0, failures = 0;
            // A child that died early may have sent nothing or only part, so both the counts and
            // the exit status are checked. Counts that could be read are still added below.
            if (!(in >> pictures >> failures) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++failures_;
                out_ << "a gallery process stopped before its end\n";
            }
            pictures_ += pictures, failures_ += failures;
            // Passes on the lines after the counts. Output is grouped by child, so levels do not
            // appear in numerical order.
            if (size_t eol = msg.find('\n'); eol != std::string::npos) out_ << msg.substr(eol + 1);
        }
    }

private:
    // After the level's 0 ms steps, the containers arm at 100 ms.
    static constexpr double kSettleMs = 200, kZoomMs = 1100, kBackMs = 600;

    static std::string stem(int level) { return "level" + twoDigits(level); }

    // Pictures of an earlier run would pass for views the room no longer has.
    void forget(int level) {
        std::error_code ec;
        // The dash keeps the levels apart: "level10-" does not match the files of level 100, as
        // "level10" would.
        std::string prefix = stem(level) + "-";
        for (const auto& e : fs::directory_iterator(dir_, ec)) {
            std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".png") fs::remove(e.path(), ec);
        }
    }

    bool enter(HeadlessSession& s, Player& p, int level) {
        // Has to come before start, for the same reason as in Runner. A new session is used for
        // each pass over a level, so nothing done in one pass shows in the other.
        openEveryLevel(s, options_);
        s.start();
        std::string why;
        if (run_.toStartPage(p, why) && p.navigateTo(level, false, why)) return true;
        return problem(level, "cannot reach the level: " + why);
    }

    bool problem(int level, const std::string& why) {
        ++failures_;
        out_ << "level " << level << ": " << why << "\n";
        // The false result lets callers report and return in one statement.
        return false;
    }

    bool shoot(HeadlessSession& s, int level, const std::string& view) {
        std::string path = (dir_ / (stem(level) + "-" + view + ".png")).string();
        if (!s.screenshot(path)) return problem(level, "cannot write " + path);
        ++pictures_;
        return true;
    }

    // The room at rest, then each zoom spot's view, zoomed by the scene itself so that a spot
    // covered by another clip still shows what it zooms into.
    void views(int level) {
        HeadlessSession s(options_);
        Player p(s);
        if (!enter(s, p, level)) return;
        // Gives the containers time to arm, so the rest picture shows the settled room.
        p.wait(kSettleMs);
        shoot(s, level, "rest");
        // A scene of another class has no spots to ask for, and the rest picture is then the only
        // one from this pass.
        auto* scene = rt::as<door::LevelScene>(p.root()->fields().clip("bgClip"));
        if (!scene) return;
        for (int k = 1; k <= scene->row().spots; ++k) {
            rt::Clip* spot = scene->child("hit" + std::to_string(k));
            if (!spot) continue;
            // The event is built by hand and given straight to the scene, without a hit test. The
            // scene is handed its spot through the target fields, so both are set.
            rt::Event in(rt::EventType::PointerDown);
            in.target = in.currentTarget = spot;
            scene->hitfun(in);
            p.wait(kZoomMs);
            shoot(s, level, "hit" + std::to_string(k));
            rt::Event back(rt::EventType::PointerDown);
            // Zooms out and waits before the next spot, so that each zoom starts from the room at
            // rest.
            scene->backfun(back);
            p.wait(kBackMs);
        }
    }

    // The walkthrough, line by line; each panel is shot the first time it stands open and still.
    void closeUps(int level) {
        std::string name = "rooms/level" + twoDigits(level) + ".walk";
        fs::path walk = fs::path(run_.dir) / name;
        std::error_code ec;
        // Panels are found only by playing the script, so a level without one has no close-ups.
        if (!fs::is_regular_file(walk, ec)) return;
        HeadlessSession s(options_);
        Player p(s);
        if (!enter(s, p, level)) return;
        std::set<std::string> shot;
        std::istringstream in(readText(walk));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            // Lines are run singly so that the panels can be looked at in between. Passing n keeps
            // the file's own line number in messages.
            ScriptOutcome o = s.script().run(line, name, n);
            if (o.code != 0) {
                problem(level, "the walkthrough stopped: " + o.message);
                return;
            }
            // Skips the search while the root's panelvar1 is not "true"; a missing field counts as
            // false.
            if (s.script().field("panelvar1").value_or("false") != "true") continue;
            for (const rt::ClipPtr& c : p.root()->children()) {
                const std::string& panel = c->name();
                // The name must be "panel" followed by digits only: panel12 is taken, while panel
                // and panel_stop are not. A panel already shot is skipped.
                if (panel.size() <= 5 || panel.rfind("panel", 0) != 0 || shot.count(panel)) continue;
                if (panel.find_first_not_of("0123456789", 5) != std::string::npos) continue;
                // A panel still moving, or not fully in view, is not marked as shot, so it gets
                // another chance after the next line.
                if (s.runtime().tweening(*c) || !p.wholeOnStage(panel)) continue;
                shot.insert(panel);
                shoot(s, level, panel);
            }
            // Once the level is over, the remaining lines would act on another page.
            if (p.over(level)) break;
        }
    }

    void sheet(int stage) {
        std::vector<rt::Raster> images;
        std::vector<SheetTile> tiles;
        // The tiles keep pointers into this vector. Reserving room for all 25 pictures means it
        // does not grow and move them.
        images.reserve(kPerStage);
        for (int k = 1; k <= kPerStage; ++k) {
            // Stage 2 with k 1 is level 26, stage 4 with k 25 is level 100.
            int level = (stage - 1) * kPerStage + k;
            auto image = platform::loadPng((dir_ / (stem(level) + "-rest.png")).string());
            if (image) images.push_back(std::move(*image));
            // A missing picture keeps its place as a tile without an image. `image` still tests
            // true after the move, as moving its content does not empty the optional.
            tiles.push_back({"Level " + std::to_string(level), image ? &images.back() : nullptr});
        }
        if (!text_) text_ = std::make_unique<platform::TtfTextPainter>();
        rt::Raster sheet = contactSheet(tiles, 5, 4, text_.get());
        std::string path = (dir_ / ("stage" + std::to_string(stage) + ".png")).string();
        // A sheet belongs to no single level, so a failure is reported under the last level of its
        // stage: 50 for stage 2.
        if (!platform::savePng(sheet, path)) problem(stage * kPerStage, "cannot write " + path);
        else ++pictures_;
    }

    // The options and the output are held by reference and are also shared with run_, so they must
    // outlive the gallery.
    const SessionOptions& options_;
    fs::path dir_;
    std::ostream& out_;
    Runner run_;
    std::unique_ptr<platform::TtfTextPainter> text_;
    int pictures_ = 0, failures_ = 0;
};

}  // namespace

int writeGallery(const SessionOptions& options, const std::string& dir, std::ostream& out, const std::vector<int>& levels) {
    return Gallery(options, dir, out).run(levels);
}

}  // namespace app
