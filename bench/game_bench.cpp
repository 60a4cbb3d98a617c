// The game's figures, each against a baseline measured in the same run. Prints one line a
// figure, `NAME: VALUE UNIT (RATIO x BASELINE)`; `./benchmark` builds and runs this.
// Pass --verbose for Google Benchmark's own table as well.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "controller/item_rules.h"
#include "controller/mainclass.h"
#include "door/level_table.h"
#include "platform/png.h"
#include "platform/ttf_text.h"
#include "runtime/loader.h"
#include "runtime/render/renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Registers named benchmarks, runs them through Collector, which files times and counters under
// shortened names, then looks those names up through Printer to print the report, so a
// registration and its lookup must change together. Benchmarks that draw or probe a room share the
// one game of theGame(), so they enter their level before measuring. Whole-process figures go
// through spawn(), where a helper program writes time, peak memory and status to a file. The
// --dump and --check-cache modes leave before any benchmark is registered and use the same shared
// game to hash or compare drawn frames.
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

const std::string kContent = std::string(DOORS_SOURCE_DIR) + "/assets";
// Not const, because --doors= replaces it. The process benchmarks copy it when they are
// registered, so main parses its arguments first.
std::string gDoors = DOORS_BINARY;

// --- the game, headless, at a level

struct Game {
    std::unique_ptr<app::HeadlessSession> s;
    std::unique_ptr<platform::TtfTextPainter> text;
    rt::Runtime& rt() { return s->runtime(); }
    rt::Clip* root() { return s->root(); }
    // Null while there is no root clip or no bgClip field. Looked up afresh on each call, so it
    // follows the room that is current after enterLevel.
    rt::Clip* scene() { return root() ? root()->fields().clip("bgClip") : nullptr; }
};

void setField(rt::Clip* c, const std::string& k, int v) {
    c->fields().set(k, std::to_string(v));
}

// The game past its loading screen, every level open.
std::unique_ptr<Game> startGame() {
    auto g = std::make_unique<Game>();
    g->s = std::make_unique<app::HeadlessSession>();
    // The progress must be in the store and flushed before start(), so that the session finds it
    // there when it starts: 4 stages, 25 levels open in each.
    rt::Store& st = g->s->fakes().stores.open("Rarod");
    st.set("selectCnt", 4);
    for (int k = 1; k <= 4; ++k) st.set("selectCnt" + std::to_string(k), 25);
    st.flush();
    g->s->start();
    // A frame without a label compares unequal to the string, so ticking goes on through it. The
    // cap of 2000 ticks ends the loop if the start page never comes.
    for (int i = 0; i < 2000 && g->root()->frameLabel() != std::optional<std::string>("startpage"); ++i) g->rt().tick();
    g->text = std::make_unique<platform::TtfTextPainter>(platform::TtfTextPainter::kDefaultFont,
                                                        platform::TtfTextPainter::kDefaultBoldFont);
    return g;
}

// Starts `level` as the level page's button would.
bool enterLevel(Game& g, int level) {
    // The main clip goes by way of the start page, so entering a level from the play page is still
    // a change of frame, even for the level already shown. False means the room did not come up
    // with a baseImage on stage, and callers that loop over levels skip it.
    rt::Clip* m = g.root();
    m->gotoAndStop("startpage");
    g.rt().drainScripts();
    g.rt().advance(100);
    // Levels count from 1 and stages hold 25: level 25 gives stage 1, lev1 = 25; level 26 gives
    // stage 2, lev2 = 1. Both fields must be set before the jump to playpage.
    int stage = (level - 1) / 25 + 1;
    setField(m, "levk", stage);
    setField(m, "lev" + std::to_string(stage), (level - 1) % 25 + 1);
    m->gotoAndStop("playpage");
    g.rt().drainScripts();
    g.rt().advance(300);
    rt::Clip* sc = g.scene();
    return sc && sc->onStage() && sc->child("baseImage");
}

// Scales the stage to fill the raster, each axis on its own: for a stage 1400 wide, a raster of
// 2800 gives a factor of 2.
rt::Matrix deviceMatrix(const rt::Runtime& rt, int w, int h) {
    return {w / rt.settings().width, 0, 0, h / rt.settings().height, 0, 0};
}

// Draws the whole stage without a frame cache and leaves the dirty flag alone; frameLoop clears it
// itself. The returned counts are what heaviestRoom compares.
rt::RenderStats renderOnce(Game& g, rt::Raster& r) {
    return rt::renderStage(g.rt().stage(), r, deviceMatrix(g.rt(), r.width(), r.height()), g.text.get(),
                           g.rt().settings().background);
}

// The room drawing the most shapes at rest.
int heaviestRoom(Game& g) {
    // Found once per process and kept, since the search enters and draws every level. The first
    // call leaves the game in the last level tried, so callers enter the room they want after this
    // returns.
    static int best = 0;
    if (best) return best;
    rt::Raster r(1400, 800);
    int most = -1;
    for (int level = 1; level <= door::kLevelCount; ++level) {
        if (!enterLevel(g, level)) continue;
        int n = renderOnce(g, r).shapes;
        // Only a strictly higher count wins, so the lowest level number is kept on a tie.
        if (n > most) most = n, best = level;
    }
    return best;
}

// The zoom spot of the level with the highest factor.
int deepestSpot(int level) {
    const door::LevelRow* row = door::levelRow(level);
    // Spots count from 1. A level without a row, or with no spots, also gives 1; pressSpot then
    // does nothing if the room has no hit1.
    int best = 1;
    for (int k = 1; row && k <= row->spots; ++k)
        if (row->factorOf(k) > row->factorOf(best)) best = k;
    return best;
}

// Sends the press straight to the clip, so no hit test takes part. The scene must exist; a missing
// spot is passed over quietly. afterHandler() follows the dispatch by hand, because the event did
// not come in through the runtime's own input path.
void pressSpot(Game& g, int k) {
    rt::Clip* spot = g.scene()->child("hit" + std::to_string(k));
    if (!spot) return;
    rt::Event e{rt::EventType::PointerDown};
    e.target = e.currentTarget = spot;
    spot->dispatch(e);
    g.rt().afterHandler();
}

void pressBack(Game& g) {
    rt::Clip* back = g.scene()->child("back_btn");
    if (!back) return;
    rt::Event e{rt::EventType::PointerDown};
    e.target = e.currentTarget = back;
    back->dispatch(e);
    g.rt().afterHandler();
}

// Thirty items in the inventory and a close-up panel slid open.
void fillInventoryAndOpenPanel(Game& g) {
    auto* m = rt::as<game::Mainclass>(g.root());
    int panelItem = 0;
    std::vector<int> items;
    // The first item that has a close-up goes in ahead of the rest, so it is sure to be among the
    // thirty; the second loop then fills up from item 1 and leaves it out.
    for (int k = 1; k <= 100 && items.size() < 30; ++k)
        if (!panelItem && game::items::closeUpOfItem(k)) panelItem = k, items.push_back(k);
    for (int k = 1; k <= 100 && items.size() < 30; ++k)
        if (k != panelItem) items.push_back(k);
    for (int k : items) {
        // addfun gets its item through the event's currentTarget, so a bare clip with the name
        // thingK is enough to pick up item K without visiting the room that holds it.
        auto thing = std::make_shared<rt::Clip>();
        thing->setName("thing" + std::to_string(k));
        rt::Event e{rt::EventType::Click};
        e.currentTarget = thing.get();
        m->addfun(e);
    }
    g.rt().drainScripts();
    if (rt::Clip* obj = g.root()->find("inventory.obj" + std::to_string(panelItem))) {
        rt::Event e{rt::EventType::PointerDown};
        e.currentTarget = obj;
        m->selectfn(e);
        g.rt().afterHandler();
    }
    // Gives the panel time to slide open before anything is drawn.
    g.rt().advance(1000);
}

// Built on first use and shared from then on, so whatever a benchmark changes in it is still there
// for the next one. That is why the render benchmarks put the picture and the slot back when they
// finish.
Game& theGame() {
    static std::unique_ptr<Game> g = startGame();
    return *g;
}

// --- render figures

void fillFloor(benchmark::State& st, int w, int h) {
    // One opaque rectangle over the whole raster, through the same Raster the game draws with: the
    // least a full frame could cost at that size.
    rt::Raster r(w, h);
    std::vector<std::vector<rt::Point>> screen{{{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}}};
    rt::Paint p;
    p.on = true, p.color = {90, 70, 50, 255};
    for (auto _ : st) {
        r.fill(screen, p, 1.0);
        benchmark::DoNotOptimize(r.pixels());
    }
}

// Zoomed and Tween press the same spot and differ only in how long they wait: 1500 for the picture
// to settle, 400 to catch it on its way.
enum class View { Rest, Zoomed, Tween, PlayPage };

void prepare(Game& g, View v) {
    int level = heaviestRoom(g);
    // The room is entered anew for each view, so a zoom or an open panel from an earlier benchmark
    // does not carry over.
    enterLevel(g, level);
    if (v == View::Zoomed || v == View::Tween) {
        pressSpot(g, deepestSpot(level));
        g.rt().advance(v == View::Zoomed ? 1500 : 400);
    }
    if (v == View::PlayPage) fillInventoryAndOpenPanel(g);
}

void renderView(benchmark::State& st, View v, int w, int h) {
    Game& g = theGame();
    prepare(g, v);
    rt::Raster r(w, h);
    rt::Clip* image = g.scene() ? g.scene()->child("baseImage") : nullptr;
    // The starting place of the picture is kept so that the shifts below do not add up and can be
    // undone at the end.
    double x = image ? image->x() : 0;
    int frame = 0;
    for (auto _ : st) {
        // A tween frame moves the picture a little every time; the others show a changed
        // frame of a still picture (the stage marked dirty, nothing cached by the caller).
        if (v == View::Tween && image) image->setX(x + (++frame % 20) * 0.7);
        g.rt().setDirty();
        renderOnce(g, r);
        benchmark::DoNotOptimize(r.pixels());
    }
    if (image) image->setX(x);
}

// A frame drawn through the frame cache: at rest one small thing changes (an inventory slot's
// selection glow comes and goes); in the tween the picture moves as before.
void renderCachedView(benchmark::State& st, View v, int w, int h) {
    Game& g = theGame();
    prepare(g, v);
    rt::Raster r(w, h);
    rt::FrameCache cache;
    auto draw = [&] {
        rt::renderStage(g.rt().stage(), r, deviceMatrix(g.rt(), w, h), g.text.get(), g.rt().settings().background, cache);
    };
    // The first draw fills the empty cache outside the timed loop, so only updates are measured.
    draw();
    rt::Clip* image = g.scene() ? g.scene()->child("baseImage") : nullptr;
    rt::Clip* slot = g.root()->find("inventory.pos1");
    double x = image ? image->x() : 0;
    int frame = 0;
    double area = 0;
    for (auto _ : st) {
        // Counted from 1, so odd frames put the glow on and even frames take it off; each frame
        // therefore differs from the one before and the cache has something to redraw.
        ++frame;
        if (v == View::Tween && image) image->setX(x + (frame % 20) * 0.7);
        else if (slot) slot->setFilters(frame % 2 ? std::vector<rt::Glow>{rt::Glow{}} : std::vector<rt::Glow>{});
        draw();
        area += cache.changed.w * cache.changed.h;
        benchmark::DoNotOptimize(r.pixels());
    }
    if (image) image->setX(x);
    if (slot) slot->setFilters({});
    // Mean share of the raster redrawn per frame: 56000 changed pixels a frame at 1400x800, which
    // has 1120000, gives 0.05.
    st.counters["redrawn"] = area / frame / (double(w) * h);
}

// --- hit tests

// Points spread over the room picture, the same for every run.
std::vector<rt::Point> probePoints(const rt::Runtime& rt) {
    std::vector<rt::Point> pts;
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits by definition, give the same
    // points in each run. The low 8 bits are dropped because in a generator of this kind they
    // repeat after a short cycle. x falls in 0 to 1146 and y in 0 to 658.
    uint32_t s = 12345;
    for (int i = 0; i < 256; ++i) {
        s = s * 1664525u + 1013904223u;
        double x = (s >> 8) % 1147;
        s = s * 1664525u + 1013904223u;
        double y = (s >> 8) % 659;
        pts.push_back({x, y});
    }
    (void)rt;
    return pts;
}

void hitTest(benchmark::State& st) {
    Game& g = theGame();
    enterLevel(g, heaviestRoom(g));
    auto pts = probePoints(g.rt());
    size_t i = 0;
    // The mask walks round the 256 points without a division. It relies on probePoints returning
    // exactly that many, a power of two.
    for (auto _ : st) benchmark::DoNotOptimize(g.rt().hitTarget(pts[i++ & 255]));
}

void hoverTest(benchmark::State& st) {
    Game& g = theGame();
    enterLevel(g, heaviestRoom(g));
    auto pts = probePoints(g.rt());
    size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(g.rt().handCursorAt(pts[i++ & 255]));
}

// The floor: one bounds test per drawn shape of the room, boxes precomputed in stage space.
void boundsOnly(benchmark::State& st) {
    Game& g = theGame();
    enterLevel(g, heaviestRoom(g));
    std::vector<rt::Rect> boxes;
    // A std::function rather than auto, because the lambda has to call itself for the children.
    std::function<void(const rt::Clip&)> walk = [&](const rt::Clip& c) {
        rt::Matrix m = c.globalMatrix();
        c.forEachShape([&](const rt::ShapeDef& s) {
            rt::Rect b{s.x, s.y, s.w, s.h};
            // A shape with points gets its box from them instead of from its own rectangle. The
            // test for empty also keeps the 1e9 starting values from ending up in a box.
            if (!s.points.empty()) {
                double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
                for (auto& p : s.points) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                b = {x0, y0, x1 - x0, y1 - y0};
            }
            boxes.push_back(m.apply(b));
        });
        for (auto& k : c.children()) walk(*k);
    };
    walk(g.rt().stage());
    auto pts = probePoints(g.rt());
    size_t i = 0;
    for (auto _ : st) {
        rt::Point p = pts[i++ & 255];
        int n = 0;
        // Counts the hits and does not stop at the first, so the cost is the same for every point:
        // one test per box.
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) n += it->contains(p);
        benchmark::DoNotOptimize(n);
    }
    st.counters["boxes"] = double(boxes.size());
}

// --- ticks

std::vector<double> tickTimes(rt::Runtime& rt, int n) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        rt.tick();
        t.push_back(secondsSince(t0));
    }
    // Sorted by length, so the order in time is lost. tickRoom sorts again after joining several
    // of these lists.
    std::sort(t.begin(), t.end());
    return t;
}

// Ticks of the room at rest and through a zoom in (its tween and timers) and back out.
void tickRoom(benchmark::State& st) {
    Game& g = theGame();
    int level = heaviestRoom(g);
    // Each iteration adds 100 + 60 + 40 = 200 ticks. With the 4 iterations set in main that is 800
    // samples, and the median is the one at index 400.
    std::vector<double> all;
    for (auto _ : st) {
        // Entering the level stays out of the benchmark's own time. The report uses the two
        // counters below, which come from the single tick times.
        st.PauseTiming();
        enterLevel(g, level);
        st.ResumeTiming();
        auto add = [&](int n) {
            auto t = tickTimes(g.rt(), n);
            all.insert(all.end(), t.begin(), t.end());
        };
        add(100);
        pressSpot(g, deepestSpot(level));
        add(60);
        pressBack(g);
        add(40);
    }
    std::sort(all.begin(), all.end());
    st.counters["median"] = all[all.size() / 2];
    st.counters["worst"] = all.back();
}

// A synthetic tree of n plain clips, a few of them playing and listening, like a room's.
struct Tree {
    std::shared_ptr<rt::Library> lib = std::make_shared<rt::Library>();
    rt::ClassRegistry reg;
    rt::FakeServices fakes;
    // Declared last, so it is destroyed before the registry and the services it was built with.
    std::unique_ptr<rt::Runtime> rt;

    explicit Tree(int n) {
        auto leaf = std::make_shared<rt::Symbol>();
        leaf->name = "leaf";
        rt::ShapeDef s;
        s.w = s.h = 10, s.fill.on = true;
        leaf->elements.push_back(s);
        // A copy of the leaf with eight frames. As a child it is not stopped, so it has a frame to
        // advance, while the leaves and groups stand still.
        auto anim = std::make_shared<rt::Symbol>(*leaf);
        anim->name = "anim", anim->frames = 8;
        auto group = std::make_shared<rt::Symbol>();
        group->name = "group";
        for (int k = 0; k < 10; ++k) {
            rt::ChildDef d;
            d.symbol = k == 0 ? "anim" : "leaf", d.stopped = k != 0, d.at.x = k * 12;
            group->elements.push_back(d);
        }
        auto main = std::make_shared<rt::Symbol>();
        main->name = "main";
        // n counts the clips inside the groups: n = 100 makes 10 groups of 10, one playing and
        // nine still, and the 10 groups and the root come on top. An n below 10 gives an empty
        // tree.
        for (int k = 0; k < n / 10; ++k) {
            rt::ChildDef d;
            d.symbol = "group", d.stopped = true, d.at.y = k;
            main->elements.push_back(d);
        }
        for (auto& sym : {leaf, anim, group, main}) lib->symbols[sym->name] = sym;
        rt = std::make_unique<rt::Runtime>(lib, reg, fakes.services());
        rt->start();
        // The handler does nothing, but makes each tick deliver an event.
        rt->onEnterFrame({this, "bench", [](rt::Event&) {}}, nullptr);
    }
};

void tickTree(benchmark::State& st) {
    Tree t(int(st.range(0)));
    for (auto _ : st) t.rt->tick();
}

// The baseline of the trees: a visit of every clip, nothing done there.
size_t countClips(const rt::Clip& c) {
    size_t n = 1;
    for (auto& k : c.children()) n += countClips(*k);
    return n;
}

void walkRoom(benchmark::State& st) {
    Game& g = theGame();
    enterLevel(g, heaviestRoom(g));
    for (auto _ : st) benchmark::DoNotOptimize(countClips(g.rt().stage()));
}

void walkTree(benchmark::State& st) {
    Tree t(int(st.range(0)));
    for (auto _ : st) benchmark::DoNotOptimize(countClips(t.rt->stage()));
}

// --- idle and changed frames: what the frame loop does in one frame of each

void frameLoop(benchmark::State& st, bool changed) {
    Game& g = theGame();
    enterLevel(g, heaviestRoom(g));
    rt::Raster r(1400, 800);
    // Draws once and clears the flag, so the idle variant begins with nothing to redraw and
    // measures only the check. No tick runs in the loop that could set the flag again.
    renderOnce(g, r);
    g.rt().clearDirty();
    for (auto _ : st) {
        if (changed) g.rt().setDirty();
        if (g.rt().dirty()) renderOnce(g, r), g.rt().clearDirty();
        benchmark::DoNotOptimize(r.pixels());
    }
}

// --- level start and content

void levelStart(benchmark::State& st) {
    Game& g = theGame();
    std::string cls = "door.level" + std::to_string(heaviestRoom(g));
    for (auto _ : st) {
        // The clip is made by its class alone and never put on the stage; drainScripts() runs the
        // scripts its making has queued, which belong to the cost of a start. It is let go at the
        // end of each iteration.
        rt::ClipPtr c = g.rt().createByClass(cls);
        g.rt().drainScripts();
        benchmark::DoNotOptimize(c.get());
    }
}

void emptyClip(benchmark::State& st) {
    Game& g = theGame();
    for (auto _ : st) benchmark::DoNotOptimize(g.rt().create("plain_room_1").get());
}

void contentLoad(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(rt::loadContent(kContent).get());
}

// The baseline of the load: reading the same files.
void readContent(benchmark::State& st) {
    for (auto _ : st) {
        size_t n = 0;
        // The walk through the directories is timed too. Only .clip files count; the bytes are
        // summed up so that the reading has a result the compiler must keep.
        for (auto& e : fs::recursive_directory_iterator(kContent))
            if (e.is_regular_file() && e.path().extension() == ".clip") {
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                n += ss.str().size();
            }
        benchmark::DoNotOptimize(n);
    }
}

// --- first frame, in this process: a session made, started and drawn (and saved)

void firstFrame(benchmark::State& st, bool png) {
    std::string path = (fs::temp_directory_path() / "doors-bench-first.png").string();
    for (auto _ : st) {
        // A new session each time, so nothing loaded or cached by theGame() shortens the measured
        // start.
        app::HeadlessSession s;
        s.start();
        if (png) {
            s.screenshot(path);
        } else {
            // The font painter is made inside the loop as well, since a first frame needs one.
            platform::TtfTextPainter text(platform::TtfTextPainter::kDefaultFont, platform::TtfTextPainter::kDefaultBoldFont);
            rt::Raster r(1400, 800);
            rt::renderStage(s.runtime().stage(), r, {}, &text, s.runtime().settings().background);
            benchmark::DoNotOptimize(r.pixels());
        }
    }
    // Does no harm without a picture: removing a file that is not there just returns false.
    fs::remove(path);
}

// --- other processes: wall time and peak memory

struct Child {
    double seconds = 0;
    double maxRssBytes = 0;
    // Stays -1 when the process could not be started or left no figures, so process() reports it
    // as not ok.
    int status = -1;
};

// Runs args through peak_rss; it is killed with SIGTERM after `killAfter` seconds when that is positive.
Child spawn(const std::vector<std::string>& args, double killAfter, const std::vector<std::string>& env) {
    // The process id in the name keeps two benchmark runs at the same time from reading each
    // other's figures.
    std::string out = (fs::temp_directory_path() / ("doors-bench-rss-" + std::to_string(getpid()))).string();
    std::vector<std::string> all{PEAK_RSS, out, std::to_string(killAfter)};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers are taken only after the last string is in: a growing vector moves its strings,
    // and short ones carry their text inside themselves, so earlier pointers would dangle. The
    // same holds for envs below. Both lists end in the null that posix_spawn expects.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    for (auto& e : env) envs.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    Child c;
    pid_t pid;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the helper.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return c;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    long kib = 0;
    in >> c.seconds >> kib >> c.status;
    c.maxRssBytes = double(kib) * 1024;
    fs::remove(out);
    return c;
}

void process(benchmark::State& st, std::vector<std::string> args, double killAfter, std::vector<std::string> env) {
    Child last;
    for (auto _ : st) {
        last = spawn(args, killAfter, env);
        // Reports the time the helper measured, not the time spent in this loop, which also starts
        // the helper and reads its file. It counts only because the registration asks for manual
        // time.
        st.SetIterationTime(last.seconds);
    }
    // Memory and status are those of the last run, not a mean or a maximum over the iterations.
    st.counters["rss"] = last.maxRssBytes;
    st.counters["ok"] = last.status == 0 ? 1 : 0;
}

// --- walkthrough speed: the heaviest room's walkthrough, virtual time against wall time

void walkSpeed(benchmark::State& st) {
    double virt = 0, wall = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // A walkthrough changes the game as it plays, so it gets one of its own and theGame()
        // stays as it was. The search for the room is left to the shared game.
        auto g = startGame();
        int level = heaviestRoom(theGame());
        enterLevel(*g, level);
        char name[32];
        // Two digits with a leading zero: level 7 reads /rooms/level07.walk.
        std::snprintf(name, sizeof name, "/rooms/level%02d.walk", level);
        std::ifstream in(kContent + name);
        std::stringstream ss;
        ss << in.rdbuf();
        st.ResumeTiming();
        double v0 = g->rt().now();
        auto t0 = Clock::now();
        g->s->run(ss.str(), name);
        wall += secondsSince(t0);
        // The runtime's clock counts milliseconds, the wall clock seconds. 90000 virtual
        // milliseconds played in 0.5 seconds give a speed of 180.
        virt += (g->rt().now() - v0) / 1000;
    }
    st.counters["speed"] = wall > 0 ? virt / wall : 0;
}

// --- the report

struct Result {
    double seconds = 0;  // real time per iteration (the median of the repetitions when repeated)
    std::map<std::string, double> counters;
};

class Collector : public benchmark::BenchmarkReporter {
public:
    // The echo may be null and is not owned, so it has to outlive the collector.
    explicit Collector(benchmark::BenchmarkReporter* echo) : echo_(echo) {}
    bool ReportContext(const Context& c) override { return echo_ ? echo_->ReportContext(c) : true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (echo_) echo_->ReportRuns(runs);
        for (auto& r : runs) {
            bool agg = r.run_type == Run::RT_Aggregate;
            // Of the aggregates only the median is kept; mean and deviation are dropped.
            // Benchmarks that ran without repetitions come as plain runs and are kept too, under a
            // name without a suffix.
            if (agg && r.aggregate_name != "median") continue;
            // "render/rest/1400x800/repeats:5_median" is kept as "render/rest/1400x800_median".
            std::string name = r.benchmark_name();
            if (auto at = name.find("/repeats:"); at != std::string::npos) {
                auto end = name.find('_', at);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            // "tick/room/iterations:4" becomes "tick/room". "proc/bare/iterations:5/manual_time"
            // keeps its last part here and loses it in the next step, so main can look up
            // "proc/bare".
            if (auto at = name.find("/iterations:"); at != std::string::npos) {
                auto end = name.find_first_of("/_", at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            if (auto at = name.find("/manual_time"); at != std::string::npos) name.erase(at, 12);
            Result& out = results[name];
            // The adjusted time comes in the unit the benchmark was registered with, so the factor
            // brings it to seconds: 2500 in microseconds is stored as 0.0025.
            out.seconds = r.GetAdjustedRealTime() * timeFactor(r.time_unit);
            for (auto& [k, v] : r.counters) out.counters[k] = v.value;
        }
    }
    void Finalize() override {
        if (echo_) echo_->Finalize();
    }
    std::map<std::string, Result> results;

private:
    static double timeFactor(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            case benchmark::kSecond: return 1;
        }
        return 1;
    }
    benchmark::BenchmarkReporter* echo_;
};

void reg(const std::string& name, std::function<void(benchmark::State&)> fn, int reps = 5) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) { fn(st); });
    b->Unit(benchmark::kMicrosecond);
    // With repetitions only the aggregates are reported, so the result is found under the name
    // plus "_median". With reps = 1 it would be under the bare name.
    if (reps > 1) b->Repetitions(reps)->ReportAggregatesOnly(true);
}

struct Printer {
    std::map<std::string, Result>& r;
    // A benchmark that did not run, say because of a filter, gives 0 here, which line() turns into
    // "n/a" when it is the baseline. count() is asked first so that a lookup does not add an empty
    // entry.
    double time(const std::string& n) { return r.count(n) ? r[n].seconds : 0; }
    double counter(const std::string& n, const std::string& k) {
        return r.count(n) && r[n].counters.count(k) ? r[n].counters[k] : 0;
    }
    static std::string fmt(double v) {
        char b[32];
        // About three significant digits: 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23 and
        // 0.01234 as 0.0123.
        std::snprintf(b, sizeof b, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : "%.3g", v);
        return b;
    }
    void line(const std::string& name, double value, const std::string& unit, double base, const std::string& baseName) {
        std::printf("%s: %s %s (%s x %s)\n", name.c_str(), fmt(value).c_str(), unit.c_str(),
                    base > 0 ? fmt(value / base).c_str() : "n/a", baseName.c_str());
    }
    void ms(const std::string& name, const std::string& bench, const std::string& base, const std::string& baseName) {
        line(name, time(bench) * 1e3, "ms", time(base) * 1e3, baseName);
    }
    void us(const std::string& name, const std::string& bench, const std::string& base, const std::string& baseName) {
        line(name, time(bench) * 1e6, "us", time(base) * 1e6, baseName);
    }
};

// --dump FILE: every room at rest, in each zoom view and at 2800 x 1600, and the play page with
// items and a panel, one hash of the pixels a line: a before-and-after check that drawing stayed
// pixel-exact (diff two dumps).
int dump(const std::string& file) {
    std::ofstream out(file);
    Game& g = theGame();
    auto save = [&](const std::string& name, int w, int h) {
        rt::Raster r(w, h);
        renderOnce(g, r);
        uint64_t hash = 1469598103934665603ull;
        // Each step mixes the pixel in and multiplies, so the result depends on the order of the
        // pixels as well as on their values.
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) hash = (hash ^ r.pixels()[i]) * 1099511628211ull;
        out << name << " " << std::hex << hash << std::dec << "\n";
    };
    for (int level = 1; level <= door::kLevelCount; ++level) {
        if (!enterLevel(g, level)) continue;
        std::string n = "level" + std::to_string(level);
        save(n, 1400, 800);
        save(n + "-big", 2800, 1600);
        const door::LevelRow* row = door::levelRow(level);
        for (int k = 1; row && k <= row->spots; ++k) {
            // Entered again for each spot, so every zoom begins from the room at rest and not from
            // the view before it.
            enterLevel(g, level);
            pressSpot(g, k);
            g.rt().advance(400);
            save(n + "-tween" + std::to_string(k), 1400, 800);
            // 400 + 1100 = 1500, the same moments at which prepare() takes its tween and zoomed
            // views.
            g.rt().advance(1100);
            save(n + "-zoom" + std::to_string(k), 1400, 800);
        }
    }
    enterLevel(g, 50);
    fillInventoryAndOpenPanel(g);
    save("playpage", 1400, 800);
    return 0;
}

// --check-cache: plays into every room's zoom views and back tick by tick, drawing each frame
// through a frame cache and whole, and counts the frames where the two differ in any pixel.
int checkCache() {
    Game& g = theGame();
    rt::Raster cached(1400, 800), whole(1400, 800);
    // One cache and one raster serve the whole run, so the jumps from room to room are checked as
    // well as the small steps within one.
    rt::FrameCache cache;
    int frames = 0, bad = 0;
    double redrawn = 0;
    auto compare = [&](const std::string& where) {
        // Drawn with the identity matrix, while renderOnce scales by the raster size; the two
        // agree because the stage is taken to be 1400 by 800.
        rt::renderStage(g.rt().stage(), cached, {}, g.text.get(), g.rt().settings().background, cache);
        renderOnce(g, whole);
        ++frames;
        redrawn += cache.changed.w * cache.changed.h / (1400.0 * 800);
        if (std::memcmp(cached.pixels(), whole.pixels(), size_t(1400) * 800 * 4) != 0) {
            // Every differing frame is counted, but only the first ten are named.
            if (++bad <= 10) std::printf("differs: %s\n", where.c_str());
        }
    };
    for (int level = 1; level <= door::kLevelCount; ++level) {
        if (!enterLevel(g, level)) continue;
        const door::LevelRow* row = door::levelRow(level);
        std::string n = "level " + std::to_string(level);
        compare(n);
        for (int k = 1; row && k <= row->spots; ++k) {
            pressSpot(g, k);
            // Compared after each single tick, since an area the cache failed to redraw may show
            // in one frame and be painted over in the next.
            for (int t = 0; t < 30; ++t) g.rt().tick(), compare(n + " zoom " + std::to_string(k) + " tick " + std::to_string(t));
            pressBack(g);
            for (int t = 0; t < 16; ++t) g.rt().tick(), compare(n + " back " + std::to_string(k) + " tick " + std::to_string(t));
        }
    }
    enterLevel(g, 50);
    fillInventoryAndOpenPanel(g);
    compare("play page with items and a panel");
    std::printf("%d frames, %d differ; %.1f %% of the pixels redrawn on average\n", frames, bad, 100 * redrawn / frames);
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false, window = true;
    std::vector<char*> args{argv[0]};
    // --dump and --check-cache act as soon as they are met, so options after them are not read. An
    // argument not known here, or --dump without a file, goes on to Google Benchmark.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--verbose")) verbose = true;
        else if (!std::strcmp(argv[i], "--no-window")) window = false;
        else if (!std::strncmp(argv[i], "--doors=", 8)) gDoors = argv[i] + 8;
        else if (!std::strcmp(argv[i], "--dump") && i + 1 < argc) return dump(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--check-cache")) return checkCache();
        else args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());

    const std::pair<int, int> sizes[] = {{1400, 800}, {2800, 1600}};
    const std::pair<View, const char*> views[] = {
        {View::Rest, "rest"}, {View::Zoomed, "zoomed"}, {View::Tween, "tween"}, {View::PlayPage, "playpage"}};
    for (auto& size : sizes) {
        int w = size.first, h = size.second;  // named copies: Clang 14 cannot capture structured bindings
        std::string sz = std::to_string(w) + "x" + std::to_string(h);
        // The lambdas copy what they need, because they run only later, in RunSpecifiedBenchmarks.
        reg("floor/" + sz, [w, h](benchmark::State& st) { fillFloor(st, w, h); });
        for (auto& view : views) {
            View v = view.first;
            const char* name = view.second;
            reg("render/" + std::string(name) + "/" + sz, [v, w, h](benchmark::State& st) { renderView(st, v, w, h); });
            reg("cached/" + std::string(name) + "/" + sz, [v, w, h](benchmark::State& st) { renderCachedView(st, v, w, h); });
        }
    }
    reg("hit", hitTest);
    reg("hover", hoverTest);
    reg("bounds", boundsOnly);
    // No repetitions here: the report wants the counters over all 800 ticks together, under the
    // plain name "tick/room".
    benchmark::RegisterBenchmark("tick/room", tickRoom)->Iterations(4)->Unit(benchmark::kMicrosecond);
    for (int k : {100, 1000, 10000}) {
        // Arg() adds the size to the name, so the report looks for "tick/tree/100_median".
        benchmark::RegisterBenchmark("tick/tree", tickTree)->Arg(k)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("walk/tree", walkTree)->Arg(k)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
    }
    reg("walk/room", walkRoom);
    reg("frame/idle", [](benchmark::State& st) { frameLoop(st, false); });
    reg("frame/changed", [](benchmark::State& st) { frameLoop(st, true); });
    reg("level/start", levelStart);
    reg("level/emptyclip", emptyClip);
    reg("content/load", contentLoad, 3);
    reg("content/read", readContent, 3);
    reg("first/frame", [](benchmark::State& st) { firstFrame(st, false); }, 3);
    reg("first/png", [](benchmark::State& st) { firstFrame(st, true); }, 3);
    auto proc = [](const std::string& name, std::vector<std::string> a, double kill, std::vector<std::string> env,
                   int iters) {
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { process(st, a, kill, env); })
            ->UseManualTime()
            ->Iterations(iters)
            ->Unit(benchmark::kMillisecond);
    };
    std::string png = (fs::temp_directory_path() / "doors-bench-proc.png").string();
    // SDL's dummy drivers let these processes run on a machine without a display or sound.
    std::vector<std::string> headless{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    proc("proc/bare", {gDoors, "--help"}, 0, headless, 5);
    proc("proc/firstpng", {gDoors, "--headless", "--screenshot", png}, 0, headless, 5);
    proc("proc/walkall", {gDoors, "--headless", "--walkthrough", "all"}, 0, headless, 1);
    bool haveDisplay = window && std::getenv("DISPLAY");
    std::vector<std::string> win{"SDL_AUDIODRIVER=dummy"};
    // The window processes run until they are asked to quit, so they are stopped after 3 seconds;
    // SDL turns the SIGTERM into a quit event. The report tests the same flag, so it has no lines
    // for them when there is no display.
    if (haveDisplay) {
        proc("proc/window", {gDoors, "--store", (fs::temp_directory_path() / "doors-bench-store").string()}, 3, win, 1);
        proc("proc/barewindow", {std::string(BARE_WINDOW)}, 3, win, 1);
    }
    benchmark::RegisterBenchmark("walkthrough/speed", walkSpeed)->Iterations(1)->Unit(benchmark::kMillisecond);

    // Declared before the collector, which keeps only a pointer to it. Without --verbose it stays
    // null and nothing is echoed.
    std::unique_ptr<benchmark::BenchmarkReporter> console;
    if (verbose) console = std::make_unique<benchmark::ConsoleReporter>();
    Collector c(console.get());
    benchmark::RunSpecifiedBenchmarks(&c);
    benchmark::Shutdown();

    Printer p{c.results};
    std::printf("heaviest room: level %d\n", heaviestRoom(theGame()));
    for (auto [w, h] : sizes) {
        std::string sz = std::to_string(w) + "x" + std::to_string(h), floor = "floor/" + sz;
        for (auto [v, name] : views) {
            p.ms("render " + std::string(name) + " " + sz + " whole", "render/" + std::string(name) + "/" + sz + "_median",
                 floor + "_median", "fill-rate floor");
            p.ms("render " + std::string(name) + " " + sz + " cached", "cached/" + std::string(name) + "/" + sz + "_median",
                 floor + "_median", "fill-rate floor");
        }
    }
    p.us("hit test per event", "hit_median", "bounds_median", "bounds-only test");
    p.us("hover test per move", "hover_median", "hit_median", "hit test");
    // In microseconds, like the tick figures it is compared with.
    double walk = p.time("walk/room_median") * 1e6;
    p.line("tick median (heaviest room)", p.counter("tick/room", "median") * 1e6, "us", walk, "bare tree walk");
    p.line("tick worst (heaviest room)", p.counter("tick/room", "worst") * 1e6, "us", walk, "bare tree walk");
    for (int k : {100, 1000, 10000})
        p.us("tick of " + std::to_string(k) + " clips", "tick/tree/" + std::to_string(k) + "_median",
             "walk/tree/" + std::to_string(k) + "_median", "bare tree walk");
    p.us("idle frame", "frame/idle_median", "frame/changed_median", "changed frame");
    p.us("level start", "level/start_median", "level/emptyclip_median", "plain room clip");
    p.ms("content load", "content/load_median", "content/read_median", "reading the files");
    // The baseline is the game started with --help, which has no median suffix because it ran as
    // five iterations and not as repetitions.
    p.ms("start to first frame (in process)", "first/frame_median", "proc/bare", "process start");
    p.ms("start to first PNG (in process)", "first/png_median", "proc/bare", "process start");
    p.ms("start to first PNG (process)", "proc/firstpng", "proc/bare", "process start");
    // The counters are in bytes; 1048576 of them make one MiB.
    p.line("peak RSS walkthrough all", p.counter("proc/walkall", "rss") / 1048576, "MiB",
           p.counter("proc/bare", "rss") / 1048576, "process start");
    if (haveDisplay)
        p.line("peak RSS window", p.counter("proc/window", "rss") / 1048576, "MiB",
               p.counter("proc/barewindow", "rss") / 1048576, "bare SDL window");
    if (haveDisplay)
        p.line("window's own memory", (p.counter("proc/window", "rss") - p.counter("proc/barewindow", "rss")) / 1048576,
               "MiB", p.counter("proc/barewindow", "rss") / 1048576, "bare SDL window");
    // The speed is already virtual time over wall time, so the baseline is 1 and both printed
    // numbers are the same.
    p.line("walkthrough speed", p.counter("walkthrough/speed", "speed"), "x real time", 1, "real time");
    return 0;
}
