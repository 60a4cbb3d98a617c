// The dial-puzzle families. All eight run one mechanism (arm, step, test the rules in order,
// succeed), each with its own tables from puzzle_rules.cpp; the named operations only say which.
#include <algorithm>
#include <string>

#include "controller/mainclass.h"
#include "controller/puzzle_rules.h"
#include "controller/api/scene.h"

namespace game {

namespace {

using dials::Box;
using dials::Cond;
using dials::Condition;
using dials::Family;
using dials::FamilyId;
using dials::Order;
using dials::Rule;

constexpr double kDoneAfterMs = 200;

// arm and silence both get their handler here, so the listener taken off is the same object and
// method as the one put on. An id without a case of its own ends at click_fun9.
rt::Handler stepHandler(Mainclass& m, FamilyId id) {
    switch (id) {
        case dials::kPuzlefun: return RT_HANDLER(&m, Mainclass::click_fun);
        case dials::kPuzlefun1: return RT_HANDLER(&m, Mainclass::click_fun1);
        case dials::kPuzlefun2: return RT_HANDLER(&m, Mainclass::click_fun2);
        case dials::kPuzlefun3: return RT_HANDLER(&m, Mainclass::click_fun3);
        case dials::kPuzlefun5: return RT_HANDLER(&m, Mainclass::click_fun5);
        case dials::kPuzlefun6: return RT_HANDLER(&m, Mainclass::click_fun6);
        case dials::kPuzlefun8: return RT_HANDLER(&m, Mainclass::click_fun8);
        case dials::kPuzlefun9:
        case dials::kFamilies: break;
    }
    return RT_HANDLER(&m, Mainclass::click_fun9);
}

// Goes through the named operation of Mainclass, which calls succeed with the same id. The chain
// is click_fun, step, solve, successfun, succeed, and likewise for the other families.
void successOperation(Mainclass& m, FamilyId id) {
    switch (id) {
        case dials::kPuzlefun: return m.successfun();
        case dials::kPuzlefun1: return m.successfun1();
        case dials::kPuzlefun2: return m.successfunk();
        case dials::kPuzlefun3: return m.successfunkk();
        case dials::kPuzlefun5: return m.successfunk5();
        case dials::kPuzlefun6: return m.successfunk6();
        case dials::kPuzlefun8: return m.successfunk8();
        case dials::kPuzlefun9:
        case dials::kFamilies: break;
    }
    m.successfunk9();
}

std::string levelOf(const Mainclass& m) {
    return std::to_string(m.lev);
}

// A clip below the current room picture layer by dotted path ("" for the layer itself), or
// nullptr with a trace line: the rules expect their clips, so a missing one is a content fault.
Clip* inRoom(Mainclass& m, const std::string& path) {
    Clip* room = m.room();
    if (!room) {
        m.rt().trace("puzzles: no room for level " + levelOf(m));
        return nullptr;
    }
    Clip* c = path.empty() ? room : room->find(path);
    if (!c) m.rt().missingName("puzzles: no clip " + path + " in room for level " + levelOf(m));
    return c;
}

// Cup and 3 give "cup.s3", Room and 3 give "s3". The parentheses make "." + dial a std::string
// first; without them two character pointers would be added, which does not compile.
std::string dialPath(Box box, int i) {
    std::string dial = numbered("s", i);
    return box == Box::Room ? dial : dials::boxName(box) + ("." + dial);
}

// A missing clip counts as not there yet, so the rule fails and inRoom leaves the trace line.
bool frameAtLeast(Mainclass& m, const std::string& path, int frame) {
    Clip* c = inRoom(m, path);
    return c && c->currentFrame() >= frame;
}

bool frameExactly(Mainclass& m, const std::string& path, int frame) {
    Clip* c = inRoom(m, path);
    return c && c->currentFrame() == frame;
}

// Items count from 1, so 0 and numbers past the end of the flags read as not set instead of
// indexing outside the vector.
bool itemFlag(const Mainclass& m, int item) {
    return item >= 1 && item < int(m.n.size()) && m.n[size_t(item)];
}

// A scene without services reads as not zoomed, so a rule with zoom() cannot succeed there.
bool zoomFlag(const Mainclass& m) {
    SceneServices* scene = sceneServices(m.bgClip.get());
    return scene && scene->zoomFlag();
}

// Searches from the page and not through inRoom, because the close-up panels are not part of the
// room picture.
bool panelDone(Mainclass& m, const std::string& panel) {
    std::string path = panel + ".objj";
    Clip* c = m.find(path);
    if (!c) m.rt().missingName("puzzles: no clip " + path + " on the page for level " + levelOf(m));
    return c && c->currentFrame() >= 2;
}

// An empty clip list would pass, since all_of is true for no elements. Only the ClipAtLeast and
// OtherContainer cases use the stored frame; the others compare with a fixed 2.
bool conditionHolds(Mainclass& m, const Condition& c) {
    auto all = [&](auto test) { return std::all_of(c.clips.begin(), c.clips.end(), test); };
    switch (c.kind) {
        case Cond::None: return true;
        case Cond::ItemFlag: return itemFlag(m, c.item);
        case Cond::ZoomFlag: return zoomFlag(m);
        case Cond::ClipAtLeast:
        case Cond::OtherContainer: return all([&](const std::string& p) { return frameAtLeast(m, p, c.frame); });
        case Cond::ClipExactly2: return all([&](const std::string& p) { return frameExactly(m, p, 2); });
        case Cond::PanelContent: return panelDone(m, c.panel);
        case Cond::ItemFlagAndClip:
            return itemFlag(m, c.item) && all([&](const std::string& p) { return frameAtLeast(m, p, 2); });
    }
    return false;
}

// In this order: the level, every dial at its target, the extra condition; so a rule never
// reads clips of a room that does not have them.
bool ruleHolds(Mainclass& m, const Rule& r) {
    if (std::find(r.levels.begin(), r.levels.end(), m.lev) == r.levels.end()) return false;
    // The number of targets decides how many dials are read; the row's dials, cycle and disarmed
    // columns are not used by the mechanism. At level 2 this asks for cup.s1 at frame 4, s2 at 2,
    // s3 at 2 and s4 at 3, and stops at the first that differs.
    for (size_t i = 0; i < r.targets.size(); ++i) {
        Clip* d = inRoom(m, dialPath(r.container, int(i) + 1));
        if (!d || d->currentFrame() != r.targets[i]) return false;
    }
    return conditionHolds(m, r.condition);
}

// Container and count are taken from the level at the time of the call, so lev and the room must
// already be the new ones. A count of 0 arms nothing, and a missing dial is traced and skipped
// while the rest are armed.
void arm(Mainclass& m, FamilyId id) {
    const Family& f = dials::family(id);
    Box box = f.dialsIn.of(m.lev);
    int count = f.dials.of(m.lev);
    for (int i = 1; i <= count; ++i)
        if (Clip* d = inRoom(m, dialPath(box, i))) {
            d->handCursor = true;
            d->addEventListener(rt::EventType::PointerDown, stepHandler(m, id));
        }
}

void silence(Mainclass& m, FamilyId id, Box box, int from, int to) {
    // Numbers start at 1, and the check on i makes the range 0 to 0 of a row marked nothing an
    // empty one.
    for (int i = from; i >= 1 && i <= to; ++i)
        if (Clip* d = inRoom(m, dialPath(box, i))) {
            d->handCursor = false;
            d->removeEventListener(rt::EventType::PointerDown, stepHandler(m, id));
        }
}

// freeobject takes no argument, so num has to hold the item before the call. Item 0 returns early
// and leaves num as it was.
void consume(Mainclass& m, int item) {
    if (item == 0) return;
    m.num = item;
    m.rt().trace("puzzles: level " + levelOf(m) + " consumes item " + std::to_string(item));
    m.freeobject();
}

// Without scene services the zoom is skipped with a trace line, and the puzzle is solved all the
// same.
void autoZoom(Mainclass& m) {
    if (SceneServices* scene = sceneServices(m.bgClip.get()))
        scene->autobackfun();
    else
        m.rt().trace("puzzles: no auto zoom in the scene of level " + levelOf(m));
}

// The family's order decides whether the item goes before or after the success operation. The
// row's own silencing comes last in both cases and adds to what the operation silenced: at level
// 46 of puzlefun3, s1 to s4 go first and then s5.
void solve(Mainclass& m, FamilyId id, const Rule& r) {
    const Family& f = dials::family(id);
    m.rt().trace(std::string("puzzles: ") + f.step + " solves level " + levelOf(m));
    if (f.order == Order::ZoomSuccessConsume) {
        if (r.also.autoZoom) autoZoom(m);
        successOperation(m, id);
        consume(m, r.item);
    } else {
        consume(m, r.item);
        successOperation(m, id);
        if (r.also.autoZoom) autoZoom(m);
    }
    silence(m, id, r.container, r.also.silenceFrom, r.also.silenceTo);
}

// The dial is turned before the rules are tested, so they see its new frame. With a cycle of 4,
// frame 3 goes to 4 and 4 goes to 1. Rules are tested only here: if the extra condition comes true
// after the dials are right, nothing happens until a dial is turned again and brought back to its
// target.
void step(Mainclass& m, FamilyId id, Event& e) {
    Clip* dial = e.currentTarget;
    if (!dial) return;
    const Family& f = dials::family(id);
    int cycle = f.cycle.of(m.lev);
    // A dial drawn (or left) at or past the end of the cycle starts it again.
    dial->gotoAndStop(dial->currentFrame() >= cycle ? 1 : dial->currentFrame() + 1);
    // The loop goes on after a solve. Within a family each level stands in one row only, so no
    // more than one can hold while lev stays the same; a second row for a level would be tested
    // after the first had taken effect.
    for (const Rule& r : f.rules)
        if (ruleHolds(m, r)) solve(m, id, r);
}

// The dials are silenced at once and the done frame follows 200 ms later, so they take no clicks
// in between. The container is looked up when the timer fires, and the dials are silenced where
// they lie: at level 17 these are s1 to s6 of the room, while cup is what goes to frame 2.
void succeed(Mainclass& m, FamilyId id) {
    const Family& f = dials::family(id);
    Box done = f.done;
    // Owned by the scene: a scene left behind or replaced takes its pending done frame with it.
    m.rt().after(
        kDoneAfterMs,
        [&m, done] {
            if (Clip* c = inRoom(m, dials::boxName(done))) c->gotoAndStop(2);
        },
        m.bgClip.get());
    silence(m, id, f.dialsIn.of(m.lev), 1, f.silenced.of(m.lev));
}

}  // namespace

// Does the same as the named operation of the family, for a caller that has the id at hand.
void Mainclass::armFamily(FamilyId id) { arm(*this, id); }

void Mainclass::puzlefun() { arm(*this, dials::kPuzlefun); }
void Mainclass::puzlefun1() { arm(*this, dials::kPuzlefun1); }
void Mainclass::puzlefun2() { arm(*this, dials::kPuzlefun2); }
void Mainclass::puzlefun3() { arm(*this, dials::kPuzlefun3); }
void Mainclass::puzlefun5() { arm(*this, dials::kPuzlefun5); }
void Mainclass::puzlefun6() { arm(*this, dials::kPuzlefun6); }
void Mainclass::puzlefun8() { arm(*this, dials::kPuzlefun8); }
void Mainclass::puzlefun9() { arm(*this, dials::kPuzlefun9); }

// These are the listeners that stepHandler hands out. Each must pass the id it is listed under
// there, or a dial would be turned and tested by another family's tables.
void Mainclass::click_fun(Event& e) { step(*this, dials::kPuzlefun, e); }
void Mainclass::click_fun1(Event& e) { step(*this, dials::kPuzlefun1, e); }
void Mainclass::click_fun2(Event& e) { step(*this, dials::kPuzlefun2, e); }
void Mainclass::click_fun3(Event& e) { step(*this, dials::kPuzlefun3, e); }
void Mainclass::click_fun5(Event& e) { step(*this, dials::kPuzlefun5, e); }
void Mainclass::click_fun6(Event& e) { step(*this, dials::kPuzlefun6, e); }
void Mainclass::click_fun8(Event& e) { step(*this, dials::kPuzlefun8, e); }
void Mainclass::click_fun9(Event& e) { step(*this, dials::kPuzlefun9, e); }

// The names do not follow the family numbers: successfunk belongs to puzlefun2 and successfunkk to
// puzlefun3. Called directly, these start the timer and silence the dials but consume no item and
// do no auto zoom, as those steps are in solve.
void Mainclass::successfun() { succeed(*this, dials::kPuzlefun); }
void Mainclass::successfun1() { succeed(*this, dials::kPuzlefun1); }
void Mainclass::successfunk() { succeed(*this, dials::kPuzlefun2); }
void Mainclass::successfunkk() { succeed(*this, dials::kPuzlefun3); }
void Mainclass::successfunk5() { succeed(*this, dials::kPuzlefun5); }
void Mainclass::successfunk6() { succeed(*this, dials::kPuzlefun6); }
void Mainclass::successfunk8() { succeed(*this, dials::kPuzlefun8); }
void Mainclass::successfunk9() { succeed(*this, dials::kPuzlefun9); }

}  // namespace game
