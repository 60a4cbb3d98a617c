/*
 * Drives clips that move themselves forward when their child zs is clicked. frame1() stops the
 * clip and wires zs; a click passes through gateHolds() to step(), which goes to the following
 * frame, and scripts built from the row by switchScripts then act on the frames reached. Progress
 * lives in the clip's current frame, so how many clicks a switch needs follows from where its row
 * puts the scripted frames.
 */
#include "clips/switches.h"

#include <cstring>
#include <memory>
#include <string>


namespace clips {
namespace {

using S = StepMode;

constexpr SwitchGate kFree{};
// The gate opens once the named room clip is at frame 2 or beyond; the item part is left at 0,
// which means no item is asked for.
constexpr SwitchGate roomAtTwo(const char* clip) { return {clip, 0}; }
// The gate opens while the host reports the item as held; no room clip is looked at.
constexpr SwitchGate picked(int item) { return {nullptr, item}; }

constexpr SwitchFrame offerAt(int frame, int item) { return {frame, true, 0, item, RoomAction::None, nullptr}; }
constexpr SwitchFrame stopAt(int frame) { return {frame, true, 0, 0, RoomAction::None, nullptr}; }
// One frame that takes an item from the player and gives another: the used item goes first, then
// the new one is offered.
constexpr SwitchFrame consumeThenOffer(int frame, int used, int item) {
    return {frame, true, used, item, RoomAction::None, nullptr};
}
// Mid-animation: the room's clip goes to frame 2 while the switch plays on.
constexpr SwitchFrame passingSetsRoom(int frame, const char* clip) {
    // The false leaves out the Stop effect. d_f_689 therefore sends gril to frame 2 while passing
    // its own frame 7 and comes to rest on frame 8 through a separate stopAt entry.
    return {frame, false, 0, 0, RoomAction::StopAtTwo, clip};
}
// For a frame that stops the switch, sends the room clip to frame 2 and then asks the host for its
// automatic zoom, in that order.
constexpr SwitchFrame setsRoomThenZooms(int frame, const char* clip) {
    return {frame, true, 0, 0, RoomAction::StopAtTwoThenAutoZoom, clip};
}

// The scripted frame and the step mode together set the number of clicks. gnjghbjcopy2_633 steps
// one frame at a time and offers thing2 on frame 3, so it takes two clicks from frame 1; kjgb_443
// needs seven to reach frame 8. jhj_1410 plays instead, so one click that passes its gate runs it
// on to frame 13. The array needs static storage because the registered factories refer to its
// rows.
const SwitchRow kSwitches[] = {
    // class, click handler, step, gate, later scripted frames, further children, level
    {"CVGJHFHJ_937", "zssse3", S::Next, kFree, {}, {}, 0},
    {"YJJYGJYGJ_1267", "zsssp3", S::Next, kFree, {}, {}, 0},
    {"_9lio__1089", "zssspk3", S::Next, kFree, {}, {"object33", "tank"}, 0},
    {"asrefecopy_804", "zsssek2", S::Next, kFree, {offerAt(2, 50)}, {}, 0},
    {"bhgbh_713", "zsssekk10", S::Next, kFree, {offerAt(2, 63)}, {}, 68},
    {"cguocopy4_107", "zssseja4", S::Next, kFree, {offerAt(2, 98)}, {}, 98},
    {"d_f_689", "zsssm2", S::Play, kFree, {passingSetsRoom(7, "gril"), stopAt(8)}, {}, 0},
    {"fgfvgcopy2_1383", "zsssm9", S::Next, kFree, {offerAt(2, 13)}, {}, 21},
    {"fgfvgcopy7_494", "zsssej3", S::Next, kFree, {offerAt(2, 75)}, {}, 0},
    {"fgvf_1402", "zsss1", S::Next, kFree, {}, {}, 0},
    {"fgvgf_883", "zssse6", S::Next, roomAtTwo("cc"), {offerAt(4, 1)}, {}, 0},
    {"fvgf_1243", "zsssp6", S::Next, kFree, {}, {}, 0},
    {"gbhcopy6_176", "zssseja2", S::Next, kFree, {}, {}, 0},
    {"gfcdg_303", "zsssejaj", S::Next, kFree, {}, {"hitpla1"}, 0},
    {"gfdvg_1380", "zsssm8", S::Next, kFree, {offerAt(2, 14)}, {}, 21},
    {"ghbnghcopy2_221", "zssseja1", S::Next, kFree, {offerAt(2, 89)}, {}, 90},
    {"gnjghbjcopy2_633", "zsssea1", S::Next, kFree, {offerAt(3, 2)}, {}, 0},
    {"gnjghbjcopy_1393", "zsssm6", S::Next, kFree, {}, {}, 0},
    {"gvfcdgfc_1168", "zssspk1", S::Next, kFree, {}, {}, 0},
    {"gvfcdgfccopy_1170", "zssspk", S::Next, kFree, {}, {}, 0},
    {"hbj_357", "zsssej91", S::Next, kFree, {offerAt(2, 84)}, {}, 0},
    {"hcvncncopy_798", "zsssek3", S::Next, kFree, {offerAt(2, 51)}, {}, 0},
    {"hg_229", "zsssm4", S::Next, kFree, {offerAt(2, 8)}, {}, 0},
    {"hgbh_881", "zssse5", S::Next, kFree, {}, {}, 0},
    {"hggbhhnn_683", "zsssm3", S::Next, roomAtTwo("gril"), {offerAt(2, 1)}, {}, 0},
    {"hgn_1095", "zssspk15", S::Next, kFree, {offerAt(2, 2)}, {}, 0},
    {"hnjmghnghgg_1151", "zsssm", S::Next, kFree, {offerAt(2, 4)}, {}, 0},
    {"jhgbj_966", "zssse", S::Next, kFree, {}, {}, 0},
    {"jhgjfvfcopy3_1241", "zsssp5", S::Next, kFree, {}, {"s1"}, 0},
    {"jhgjfvfcopy3_1544", "zsssek9", S::Next, kFree, {offerAt(2, 55)}, {}, 65},
    {"jhhbjjnnh_461", "zsssej4", S::Next, kFree, {}, {}, 0},
    {"jhj_1410", "zsss12", S::Play, roomAtTwo("hitpla"), {offerAt(13, 1)}, {}, 0},
    {"jhjhukcopy4_113", "zssseja3", S::Next, kFree, {}, {}, 0},
    {"jhjhukcopy4_1266", "zsssp1", S::Next, kFree, {}, {"s1", "s2"}, 0},
    {"jhjj_1269", "zsssp2", S::Next, kFree, {}, {}, 0},
    {"jhjm_930", "zssse1", S::Next, kFree, {setsRoomThenZooms(2, "cu1")}, {}, 53},
    {"jhjncopy_392", "zsssej9", S::Next, kFree, {offerAt(2, 82)}, {}, 0},
    {"jhnjmhjcopy2_1087", "zssspkj3", S::Next, kFree, {offerAt(2, 32)}, {}, 0},
    {"jhycopy_865", "zsssek", S::Next, kFree, {offerAt(2, 47)}, {}, 58},
    {"jhzmvnxcvnxcvc_989", "zssspk9", S::Next, kFree, {}, {"lamp_mc"}, 0},
    {"jhzmvnxcvnxcvccopy2_329", "zssseja", S::Next, kFree, {}, {"lamp_mc"}, 0},
    {"jhzmvnxcvnxcvccopy_650", "zsssea", S::Next, kFree, {}, {"lamp_mc"}, 0},
    {"jjh_618", "zsssea4", S::Next, roomAtTwo("cc"), {}, {}, 0},
    // Plays, but its first frame after the click is its done frame, where it stops at once.
    {"jjyhbjncopy2_1191", "zsssp9", S::Play, kFree, {offerAt(2, 39)}, {}, 0},
    {"jnhj_439", "zsssej7", S::Next, picked(78), {consumeThenOffer(2, 78, 1)}, {}, 0},
    {"kiolocopy2_1198", "zsssp7", S::Play, kFree, {stopAt(5)}, {}, 0},
    // Its thing11 is only drawn: no script makes it touchable.
    {"kjgb_443", "zsssej6", S::Next, kFree, {offerAt(8, 74)}, {"thing11"}, 81},
    {"nbg_1148", "zsssm1", S::Next, picked(4), {consumeThenOffer(3, 4, 1)}, {}, 0},
    {"nbhnjhj_780", "zsssek5", S::Next, kFree, {offerAt(2, 53)}, {}, 62},
    {"nbvcbv_605", "zsssea2", S::Next, kFree, {offerAt(2, 68)}, {}, 74},
    {"nhgbhn_775", "zsssek7", S::Next, kFree, {offerAt(2, 54)}, {}, 63},
    {"nvxcmvnmxcv_1297", "zsssp", S::Next, kFree, {offerAt(2, 20)}, {}, 28},
    {"sgtdrth_802", "zsssek4", S::Next, kFree, {offerAt(2, 70)}, {}, 0},
    {"uiot7iuoui_760", "zsssek8", S::Next, kFree, {}, {}, 0},
    {"vxcvmxcnv_822", "zsssek1", S::Next, kFree, {}, {}, 0},
    {"vxcvnxcvcopy13_742", "zsssek10", S::Next, kFree, {offerAt(2, 58)}, {}, 66},
    {"vxcvnxcvcopy17_522", "zsssej1", S::Next, kFree, {offerAt(2, 72)}, {}, 76},
    {"vxcvnxcvcopy20_528", "zsssej", S::Next, kFree, {offerAt(2, 71)}, {"door1"}, 76},
    {"vxcvnxcvcopy2_1021", "zssspk7", S::Next, kFree, {offerAt(2, 37)}, {}, 0},
    {"vxcvnxcvcopy3_1018", "zssspk6", S::Next, kFree, {offerAt(2, 36)}, {}, 0},
    {"vxcvnxcvcopy5_1035", "zssspk5", S::Next, kFree, {offerAt(2, 34)}, {}, 47},
    {"vxvcvncvc_1005", "zssspk8", S::Next, kFree, {}, {}, 0},
};

}  // namespace

std::span<const SwitchRow> switchCatalogue() {
    return kSwitches;
}

// Gives nullptr when no row has exactly this class name.
const SwitchRow* findSwitch(const char* className) {
    return findRow<SwitchRow>(kSwitches, className);
}

// Entries become effects in a fixed order: stop, consume, offer, then the room action. For
// jnhj_439 frame 2 yields Stop, Consume 78, Offer 1. A consume or offer value of 0 adds no effect.
FrameScripts switchScripts(const SwitchRow& r) {
    FrameScripts s;
    for (const SwitchFrame& f : r.frames) {
        // Frame 1 belongs to frame1(), which construct() installs itself, so an entry for frame 0
        // or 1 yields no script.
        if (f.frame <= 1) continue;
        Effects& e = s[f.frame];
        // Matters for Play rows, which would otherwise run on; a Next switch has already been
        // halted by gotoAndStop.
        if (f.stops) e.push_back({.act = Act::Stop});
        if (f.consumes) e.push_back({.act = Act::Consume, .value = f.consumes});
        if (f.offers) e.push_back({.act = Act::Offer, .value = f.offers});
        if (f.action == RoomAction::None) continue;
        // Both remaining actions share this effect, so a zooming row sends its clip to frame 2 as
        // well: jhjm_930 moves cu1 and then zooms.
        e.push_back({.act = Act::RoomClipFrame, .value = 2, .name = f.target});
        // A scene without an auto zoom ignores the call; the switch has done its part before it.
        if (f.action == RoomAction::StopAtTwoThenAutoZoom) e.push_back({.act = Act::AutoZoom});
    }
    return s;
}

// Frame 1 is a handwritten script because wiring zs is not one of the effects; the later frames
// come from the row and go through the shared runner.
void SelfSteppingSwitch::construct() {
    onFrame(1, [this] { frame1(); });
    addScripts(scripts_);
}

// Looks zs up with child() and not part(), so a switch without it stops on frame 1, cannot be
// clicked and reports no missing name.
void SelfSteppingSwitch::frame1() {
    stop();
    // At once: this wiring uses nothing of the controller.
    if (rt::Clip* zs = child("zs")) {
        zs->handCursor = true;
        // The row's handler text is the name the listener is registered under and selects no code:
        // every row's click ends up in the same click().
        zs->addEventListener(rt::EventType::Click, {this, row_.handler, [this](rt::Event& e) { click(e); }});
    }
}

// Both conditions must hold where a row sets both, and an empty gate is open. It is asked again at
// each click, so nbg_1148 needs item 4 for the step to frame 2 and again for the step to frame 3,
// where the item is consumed.
bool SelfSteppingSwitch::gateHolds() {
    if (row_.gate.roomClip) {
        // roomClip() is the quiet lookup: an absent clip keeps the gate shut without a
        // missing-name report at each click.
        rt::Clip* c = roomClip(row_.gate.roomClip);
        // Later frames count as well, so a clip that is played on from frame 2 keeps the gate open
        // wherever its animation stands.
        if (!c || c->currentFrame() < 2) return false;
    }
    if (row_.gate.itemFlag) {
        game::ClipHost* h = host();
        if (!h || !h->hasItem(row_.gate.itemFlag)) return false;
    }
    return true;
}

// A refused click changes nothing, so the player can try again once the gate's condition is met.
void SelfSteppingSwitch::click(rt::Event&) {
    if (gateHolds()) step();
}

void SelfSteppingSwitch::step() {
    int next = currentFrame() + 1;
    // Past the last frame there is nothing to go to: the switch stays where it is, and no
    // script runs again (a play step from the last frame would wrap round to frame 1).
    if (next > totalFrames()) return;
    // Play runs on until a scripted Stop: kiolocopy2_1198 goes from frame 1 to 2 and plays to its
    // stop on 5. Next shows exactly one new frame per click.
    if (row_.step == StepMode::Play)
        gotoAndPlay(next);
    else
        gotoAndStop(next);
}

void registerSwitches(rt::ClassRegistry& reg) {
    // The lambda's reference is to the array element, not to the loop variable, so it stays valid
    // after the loop ends.
    for (const SwitchRow& row : kSwitches)
        reg.add(row.className, [&row] { return std::make_shared<SelfSteppingSwitch>(row); });
}

}  // namespace clips
