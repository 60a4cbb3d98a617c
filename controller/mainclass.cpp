// The controller's state, start-up, pages and navigation, and the progress store.
#include "controller/mainclass.h"
#include "controller/page_names.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {

namespace {

// Runs the pages of the main timeline. Frame scripts wire a page's buttons when the playhead
// arrives, and the button handlers set the stage or level fields and jump to the next label.
// Choosing a stage sets levk, choosing a level sets that stage's own counter, and the play page
// then starts the scene that both point to. Progress is read from the store once during construct
// and written back by incFunc as levels are completed.
constexpr double kStripY = -24.9;
const char* const kStore = "Rarod";

// Prefers the clip the listener sits on, since a press can land on a child of the button, whose
// name would give no number.
Clip* clipOf(Event& e) {
    return e.currentTarget ? e.currentTarget : e.target;
}

// Open button of the stage strip or of a level page: its open look, the hand, its handler.
void openButton(Clip* b, rt::Handler h) {
    b->gotoAndStop(2);
    b->handCursor = true;
    b->addEventListener(rt::EventType::PointerDown, std::move(h));
}

}  // namespace

Mainclass::Mainclass() {
    bgClip = std::make_shared<Clip>();
    registerFields();
}

// Binds names to the addresses of the members, so access by name reaches the live values. The
// flags start at index 1; element 0 of n gets no name.
void Mainclass::registerFields() {
    auto& f = fields();
    f.add("selectCnt", &selectCnt);
    f.add("selectCnt1", &selectCnt1);
    f.add("selectCnt2", &selectCnt2);
    f.add("selectCnt3", &selectCnt3);
    f.add("selectCnt4", &selectCnt4);
    f.add("levk", &levk);
    f.add("lev1", &lev1);
    f.add("lev2", &lev2);
    f.add("lev3", &lev3);
    f.add("lev4", &lev4);
    f.add("lev", &lev);
    f.add("gameStart", &gameStart);
    f.add("bgClip", &bgClip);
    f.add("dummy", &dummy);
    f.add("num", &num);
    f.add("str1", &str1);
    f.add("fix", &fix);
    f.add("panelvar1", &panelvar1);
    f.add("fr1", &fr1);
    f.add("fr2", &fr2);
    for (int i = 1; i <= 100; ++i) f.add(numbered("n", i), &n[size_t(i)]);
    f.add("inVar1", &inVar1);
    f.add("pauseSoundVar", &pauseSoundVar);
    f.add("soundVar", &soundVar);
    f.add("appID", &appID);
    f.add("bannerID", &bannerID);
    f.add("fullID", &fullID);
    f.add("videoID", &videoID);
    f.add("nativeID", &nativeID);
    f.add("s1", &s1);
    f.add("s", &s);
    f.add("s2", &s2);
    f.add("s3", &s3);
    f.add("s4", &s4);
    f.add("space", &space);
}

void Mainclass::construct() {
    // The content lacking a name a page or a panel needs fails every headless run here, before
    // anything is played.
    for (const std::string& fault : pageNameFaults(rt().library())) rt().missingName(fault);
    addFrameScript(1, [this] { loadingPage(); });
    addFrameScript(3, [this] { startPage(); });
    addFrameScript(4, [this] { stagePage(); });
    // Frames 5 to 8 are the level pages of stages 1 to 4. k is captured by value because the loop
    // variable is gone when the script runs.
    for (int k = 1; k <= 4; ++k) addFrameScript(4 + k, [this, k] { levelPage(k); });
    addFrameScript(9, [this] { gameEndPage(); });
    addFrameScript(10, [this] { playPage(); });

    appID = setting("ad.appID");
    bannerID = setting("ad.bannerID");
    fullID = setting("ad.fullID");
    videoID = setting("ad.videoID");
    nativeID = "";
    if (auto* ads = services().ads) ads->showBanner(bannerID, 320, 50, rt::Ads::Position::BottomCenter);

    // If the controller is already on the stage, waiting for the event could leave the set-up
    // undone, so it runs at once.
    if (onStage())
        initFun2();
    else
        addEventListener(rt::EventType::AddedToStage, RT_HANDLER(this, Mainclass::initFun2));

    if (auto* app = services().app) app->keepAwake(true);
    // Owned by the controller: the stage does not keep it alive on its own.
    rt().stage().addEventListener(rt::EventType::KeyDown, RT_HANDLER(this, Mainclass::handleKeys), this);

    // Without a store service sharedObj stays null; storedCount and incFunc then return early and
    // the defaults of the header stand.
    if (auto* stores = services().stores) sharedObj = &stores->open(kStore);
    readProgress();
}

void Mainclass::initFun2() {
    // Removed first, so that being added to the stage again does not repeat the set-up.
    removeEventListener(rt::EventType::AddedToStage, RT_HANDLER(this, Mainclass::initFun2));
    if (auto* app = services().app) {
        app->keepAwake(true);
        app->setDisplay(rt::AppServices::Align::TopLeft, rt::AppServices::Scale::ExactFit, true);
    }
}

// --- helpers

Clip* Mainclass::page(const std::string& path) const {
    // A miss is reported with the page's label, or with the frame number where there is no label,
    // and nullptr is still returned, so callers must test the result.
    Clip* c = find(path);
    if (!c && runtime()) {
        auto label = currentLabel();
        runtime()->missingName("controller: no clip " + path + " on " +
                         (label ? *label : "frame " + std::to_string(currentFrame())));
    }
    return c;
}

Clip* Mainclass::room() const {
    return bgClip ? bgClip->child("baseImage") : nullptr;
}

// Returns a reference because removefun1 advances or resets the counter through it. A levk outside
// 1 to 3 ends at lev4, so the range has to be checked elsewhere.
int& Mainclass::levelInStage() {
    switch (levk) {
        case 1: return lev1;
        case 2: return lev2;
        case 3: return lev3;
        default: return lev4;
    }
}

std::string Mainclass::setting(const std::string& key) const {
    if (!runtime()) return "";
    auto& values = runtime()->library().values;
    auto it = values.find(key);
    return it == values.end() ? "" : it->second;
}

void Mainclass::gotoLevelPage() {
    // The first label has no number, so the suffix is one behind the stage: levk 2 reads
    // labels[1], levelpage1.
    static const char* const labels[] = {"levelpage", "levelpage1", "levelpage2", "levelpage3"};
    if (levk < 1 || levk > 4) {
        rt().trace("controller: no level page for stage " + std::to_string(levk));
        return;
    }
    gotoAndStop(labels[levk - 1]);
}

// --- pages

void Mainclass::loadingPage() {
    stop();
}

void Mainclass::startPage() {
    stop();
    // With gameStart false, the next startGame empties the inventory instead of carrying it over.
    refreshfun();
    if (Clip* c = page("stopPanel")) c->setVisible(false);
    if (Clip* c = page("play_btn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::playfun));
    }
    if (!pauseSoundVar)
        startMusic();
    else if (auto* music = services().music)
        music->stopAll();
    // These listeners sit on the stage and not on a clip of the page, so they go on working after
    // the playhead has left the start page.
    rt().stage().addEventListener(rt::EventType::Activate, RT_HANDLER(this, Mainclass::onActivate), this);
    rt().stage().addEventListener(rt::EventType::Deactivate, RT_HANDLER(this, Mainclass::onDeactivate), this);
    if (Clip* c = page("Rate_mc")) c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::ratefun2));
    if (Clip* c = page("more_btn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::decorefun));
    }
}

void Mainclass::stagePage() {
    stop();
    Clip* next = page("nextlevel");
    Clip* prev = page("prevlevel");
    Clip* strip = page("coml.comlevel");
    // The strip rests at x 60, -1000 or -2000. Stages 1 and 2 open it at 60, the end of
    // nextlevel's way, so that arrow is hidden; otherwise it opens at -1000 with both arrows
    // shown.
    bool firstPair = levk == 1 || levk == 2;
    if (next) next->setVisible(!firstPair);
    if (prev) prev->setVisible(true);
    // The arrow handlers compare x with these numbers exactly, so a resting place changed here
    // must change there too.
    if (strip) strip->setPosition(firstPair ? 60 : -1000, kStripY);
    if (next) next->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::nextfunction));
    if (prev) prev->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::prevlevelfun));
    if (!strip) return;
    // selectCnt is the number of open stages: 3 opens levl1 to levl3 and leaves the member s1 at
    // 4.
    for (s1 = 1; s1 <= selectCnt && s1 <= 4; ++s1) {
        std::string name = "coml.comlevel.levl" + std::to_string(s1);
        if (Clip* b = page(name)) openButton(b, RT_HANDLER(this, Mainclass::levelSelected1));
    }
}

void Mainclass::levelPage(int stage) {
    stop();
    double count = stage == 1 ? selectCnt1 : stage == 2 ? selectCnt2 : stage == 3 ? selectCnt3 : selectCnt4;
    // k refers to the stage's own counter member, so the loop below leaves its final value there:
    // a count of 7 opens levl1 to levl7 and ends with 8.
    int& k = stage == 1 ? s : stage == 2 ? s2 : stage == 3 ? s3 : s4;
    rt::Handler h = stage == 1   ? RT_HANDLER(this, Mainclass::levelSelected)
                    : stage == 2 ? RT_HANDLER(this, Mainclass::levelSelected2)
                    : stage == 3 ? RT_HANDLER(this, Mainclass::levelSelected3)
                                 : RT_HANDLER(this, Mainclass::levelSelected4);
    // A missing container is reported once here; without this return each button lookup in the
    // loop would report its own miss.
    if (!page("coml")) return;
    for (k = 1; k <= count && k <= 25; ++k)
        if (Clip* b = page("coml.levl" + std::to_string(k))) openButton(b, h);
}

void Mainclass::gameEndPage() {
    stop();
    if (Clip* c = page("play_btn1")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::playfun1));
    }
    // Owned by the rate clip, so the delayed wiring is dropped if that clip goes first.
    if (Clip* rate = page("Rate_mc")) rt().after(10, [this] { rateCallFun(); }, rate);
    if (Clip* c = page("more_btn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::decorefun));
    }
    // The page leaves the rate clip's inner look as drawn, and keeps listening for activation:
    // muting and resuming the music work here as on every other page.
}

void Mainclass::playPage() {
    if (Clip* c = page("stopPanel")) c->setVisible(false);
    if (Clip* c = page("ophide")) c->setVisible(false);
    if (Clip* c = page("options")) c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::optionsFunc));
    stop();
    // Owned by the page's container, so that a page left within the 10 ms starts no level.
    Clip* owner = child("cont_mc");
    // Without a container the controller owns the timer, so startFunc still runs.
    rt().after(10, [this] { startFunc(); }, owner ? owner : this);
}

// --- navigation

void Mainclass::playfun(Event&) {
    gotoAndStop("stagepage");
}

void Mainclass::playfun1(Event&) {
    gotoAndStop("startpage");
}

void Mainclass::prevlevelfun(Event&) {
    Clip* strip = page("coml.comlevel");
    Clip* next = page("nextlevel");
    Clip* prev = page("prevlevel");
    if (!strip) return;
    double to;
    // Each press moves the strip one place left, 60 to -1000 or -1000 to -2000, and prevlevel
    // hides at the last one. Any other x, -2000 included, changes nothing.
    if (strip->x() == 60) {
        if (next) next->setVisible(true);
        if (prev) prev->setVisible(true);
        to = -1000;
    } else if (strip->x() == -1000) {
        if (next) next->setVisible(true);
        if (prev) prev->setVisible(false);
        to = -2000;
    } else {
        return;  // still sliding
    }
    rt().tween(*strip, 1, {{rt::Prop::X, to}, {rt::Prop::Y, kStripY}});
}

// The reverse of prevlevelfun: -2000 to -1000, then to 60, where nextlevel hides. The arrows
// change when the slide starts, not when it ends.
void Mainclass::nextfunction(Event&) {
    Clip* strip = page("coml.comlevel");
    Clip* next = page("nextlevel");
    Clip* prev = page("prevlevel");
    if (!strip) return;
    double to;
    if (strip->x() == -1000) {
        if (next) next->setVisible(false);
        if (prev) prev->setVisible(true);
        to = 60;
    } else if (strip->x() == -2000) {
        if (next) next->setVisible(true);
        if (prev) prev->setVisible(true);
        to = -1000;
    } else {
        return;
    }
    rt().tween(*strip, 1, {{rt::Prop::X, to}, {rt::Prop::Y, kStripY}});
}

void Mainclass::levelSelected1(Event& e) {
    int k = nameNumber(clipOf(e)->name(), 4);
    if (k < 1 || k > 4) {
        rt().trace("controller: stage button " + clipOf(e)->name() + " names no stage");
        return;
    }
    // Must be set before the jump, because gotoLevelPage picks the label from levk.
    levk = k;
    gotoLevelPage();
}

namespace {
// The level in stage named by a level button, or 0 with a trace line.
int levelOf(rt::Runtime& rt, Event& e) {
    const std::string& name = clipOf(e)->name();
    int k = nameNumber(name, 4);
    if (k >= 1 && k <= 25) return k;
    rt.trace("controller: level button " + name + " names no level");
    return 0;
}
}  // namespace

// refreshfun runs before the jump so that the chosen level starts with cleared flags and an
// emptied inventory. Only the counter is set here; levk still holds the stage chosen earlier.
void Mainclass::levelSelected(Event& e) {
    int k = levelOf(rt(), e);
    if (!k) return;
    refreshfun();
    lev1 = k;
    gotoAndStop("playpage");
}

void Mainclass::levelSelected2(Event& e) {
    int k = levelOf(rt(), e);
    if (!k) return;
    refreshfun();
    // With levk 2 and button 7, startFunc builds level 25 * 1 + 7 = 32.
    lev2 = k;
    gotoAndStop("playpage");
}

void Mainclass::levelSelected3(Event& e) {
    int k = levelOf(rt(), e);
    if (!k) return;
    refreshfun();
    lev3 = k;
    gotoAndStop("playpage");
}

void Mainclass::levelSelected4(Event& e) {
    int k = levelOf(rt(), e);
    if (!k) return;
    refreshfun();
    lev4 = k;
    gotoAndStop("playpage");
}

// Ends the current run without touching the inventory clips; startGame empties those once it finds
// gameStart false. removefun1 clears the same flags but leaves gameStart set, which is how items
// carry over to the next level.
void Mainclass::refreshfun() {
    gameStart = false;
    fr1 = false;
    fr2 = false;
    n.fill(false);
}

// --- progress

bool Mainclass::storedCount(const std::string& key, double lo, double hi, double& out) {
    // out is written only on success, so the caller's value survives an absent, null or bad entry.
    // With the range 1 to 25, a stored 7 is taken, while 7.5 and 26 are traced and erased.
    if (!sharedObj) return false;
    rt::Store::Value v = sharedObj->get(key);
    if (v.state == rt::Store::State::Absent) return false;
    if (v.state == rt::Store::State::Null) {
        rt().trace("controller: stored " + key + " is null; keeping " + rt::formatNumber(out));
        return false;
    }
    double d = v.number;
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) {
        rt().trace("controller: stored " + key + " = " + rt::formatNumber(d) + " is not a whole number in " +
                   rt::formatNumber(lo) + ".." + rt::formatNumber(hi) + "; keeping " + rt::formatNumber(out));
        // Not kept either: the next write must not carry it on.
        sharedObj->erase(key);
        return false;
    }
    out = d;
    return true;
}

void Mainclass::readProgress() {
    // The lower bound equals the default of 3, so a stored value can only add the fourth stage.
    storedCount("selectCnt", 3, 4, selectCnt);
    storedCount("selectCnt1", 1, 25, selectCnt1);
    storedCount("selectCnt2", 1, 25, selectCnt2);
    storedCount("selectCnt3", 1, 25, selectCnt3);
    storedCount("selectCnt4", 1, 25, selectCnt4);
}

// removefun1 calls this before it advances or resets the level counter, so levelInStage() + 1
// below is the level to open next. Calling it later would open the wrong one.
void Mainclass::incFunc() {
    if (!sharedObj) return;
    // After the last level of stage 3, removefun1 has already set selectCnt to 4, and that value
    // is saved here.
    if (selectCnt < 5) sharedObj->set("selectCnt", selectCnt);
    if (levk >= 1 && levk <= 4) {
        double* counts[] = {&selectCnt1, &selectCnt2, &selectCnt3, &selectCnt4};
        double& c = *counts[levk - 1];
        std::string key = "selectCnt" + std::to_string(levk);
        if (c < 25) {
            // A valid stored count replaces the one in memory, so the comparison below works on
            // what was saved.
            storedCount(key, 1, 25, c);
            // A count never passes the stage's last level.
            if (c < levelInStage() + 1) c = std::min(levelInStage() + 1, 25);
            sharedObj->set(key, c);
        }
    }
    sharedObj->flush();
}

}  // namespace game
