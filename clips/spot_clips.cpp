/*
 * Turns catalogue rows into clips that wire one item-use spot and, in many rows, act again on a
 * later done frame. spotScripts translates a row into effects for frame 1 and the done frame;
 * SpotClip::construct installs the last-frame guard and then those scripts, which SceneClip::run
 * carries out. What moves a clip off frame 1 is a rule elsewhere, so the code here reacts to
 * frames being reached and does not start the animation itself. The exit door takes the same path,
 * with an effect that ends the level.
 */
#include "clips/spot_clips.h"

#include <cstring>
#include <memory>


namespace clips {
namespace {

constexpr DoneEffect none = DoneEffect::None;
constexpr Offer nothing{};
// The reward is offered within the done frame's own script.
constexpr Offer at(int item) { return {item, false}; }
// The reward is offered by a 0 ms timer step, after the done frame's script has returned.
constexpr Offer after0(int item) { return {item, true}; }

// For example, bgcopy_1330 offers thing18 and then wires hitobj2 on frame 1, and stops on frame 2
// with no reward; hgj_1364 wires hitobj2 first and then offers thing16; mkjnhk_1453 stops on frame
// 13 and offers thing12 there. The rows need static storage, since clips and the pointers returned
// by spotClipRow refer straight into this array.
const SpotClipRow kSpots[] = {
    // clang-format off
    // class                spot placed as          done  frame-1 item  reward     effect                  level
    // Played spot clips: a rule plays them from frame 2, they stop on their done frame.
    {"bgcopy_1330",          2, "hitpla",           2,    18, true,  nothing,   none, nullptr, 0},
    {"bhngh_991",            2, "hitpla",           9,    0,  false, at(1),     none, nullptr, 0},
    {"CDVV_1225",            2, "hitpla",           22,   0,  false, nothing,   none, nullptr, 0},
    {"gfgvf_1349",           2, "hitpla",           12,   0,  false, nothing,   none, nullptr, 0},
    {"ghbghb_1471",          2, "hitpla",           6,    0,  false, at(1),     none, nullptr, 0},
    {"ghbnghcopy5_1136",     2, "hitpla",           5,    0,  false, at(1),     none, nullptr, 0},
    {"ghg_1118",             2, "hitpla",           11,   0,  false, nothing,   none, nullptr, 0},
    {"hghfh_1104",           2, "hitpla",           6,    0,  false, nothing,   none, nullptr, 0},
    {"hgj_1364",             2, "hitpla",           10,   16, false, nothing,   none, nullptr, 0},
    {"hjhjn_1413",           2, "hitpla",           5,    0,  false, nothing,   none, nullptr, 0},
    {"jh_1374",              2, "hitpla",           8,    0,  false, nothing,   none, nullptr, 0},
    {"jhjnmh_1465",          2, "hitpla",           10,   0,  false, at(1),     none, nullptr, 0},
    {"knbmbnmbnmnm_1157",    2, "hitpla",           10,   0,  false, at(26),    none, nullptr, 39},
    {"kuikjhkhkcopy_1075",   2, "hitpla",           16,   0,  false, at(1),     none, nullptr, 0},
    {"mkjnhk_1453",          2, "hitpla",           13,   0,  false, at(12),    none, nullptr, 16},
    {"gbh_1142",             3, "hitpla1",          9,    0,  false, at(28),    none, nullptr, 0},
    {"hngh_1333",            3, "hitpla1",          6,    0,  false, after0(19), none, nullptr, 0},
    {"_8ULKUILIO_847",       11, "hitpla",          9,    0,  false, at(1),     none, nullptr, 0},
    {"bhgvh_543",            11, "hitpla",          14,   0,  false, nothing,   none, nullptr, 0},
    {"gc_897",               11, "hitpla",          11,   0,  false, at(46),    none, nullptr, 0},
    {"gfvg_669",             11, "hitpla",          11,   0,  false, at(1),     none, nullptr, 0},
    {"gghb_820",             11, "hitpla",          10,   0,  false, at(1),     none, nullptr, 0},
    {"hgfh_953",             11, "hitpla",          6,    0,  false, nothing,   none, nullptr, 0},
    {"hjmj_914",             11, "hitpla",          9,    0,  false, at(44),    none, nullptr, 0},
    {"mjhnkm_968",           11, "hitpla",          9,    0,  false, at(41),    none, nullptr, 51},
    {"nh_868",               11, "hitpla",          2,    0,  false, nothing,   none, nullptr, 0},
    {"hjnmhj_893",           12, "hitpla1",         7,    0,  false, nothing,   DoneEffect::StopRoomClip, "tv", 0},
    {"cguocopy3_36",         22, "hitpla",          6,    0,  false, at(1),     none, nullptr, 0},
    {"dryhtfkji_489",        22, "hitpla",          9,    0,  false, nothing,   none, nullptr, 0},
    {"ghbghcopy_1512",       22, "hitpla",          12,   0,  false, nothing,   none, nullptr, 0},
    {"hhggh_484",            22, "hitpla",          12,   0,  false, at(1),     none, nullptr, 0},
    {"hjgbjn_426",           22, "hitpla",          7,    0,  false, at(8),     none, nullptr, 0},
    {"hjncopy3_310",         22, "hitpla",          6,    0,  false, at(85),    none, nullptr, 88},
    {"hngh_146",             22, "hitpla",          6,    0,  false, nothing,   none, nullptr, 0},
    {"jhjcopy3_192",         22, "hitpla",          5,    0,  false, nothing,   none, nullptr, 0},
    {"nnhjv_210",            22, "hitpla",          11,   0,  false, at(1),     none, nullptr, 0},
    {"vxcvnxcvcopy19_526",   22, "hitpla",          10,   0,  false, at(1),     none, nullptr, 0},
    {"hg_423",               23, "hitpla1",         19,   0,  false, nothing,   none, nullptr, 0},
    {"gbhcopy5_305",         33, "hitpla1.hitpla1", 13,   0,  false, at(1),     none, nullptr, 0},
    // Socket clips: a rule stops them at frame 2, which shows the placed item. The two classes of
    // each of spots 4 to 6 behave alike; one set is drawn for the room's own sockets, the other
    // for the sockets inside a socket holder.
    {"awrtedy_811",          4, "ct1",              0,    0,  false, nothing,   none, nullptr, 0},
    {"_5r7u5tui_296",        5, "ct2",              0,    0,  false, nothing,   none, nullptr, 0},
    {"dryhrftkji_401",       6, "ct3",              0,    0,  false, nothing,   none, nullptr, 0},
    {"dgfch_1026",           4, "hitpla.s1",        0,    0,  false, nothing,   none, nullptr, 0},
    {"eytfu_813",            5, "hitpla.s2",        0,    0,  false, nothing,   none, nullptr, 0},
    {"ryutgju_814",          6, "hitpla.s3",        0,    0,  false, nothing,   none, nullptr, 0},
    {"sgfrujh_132",          24, "cup.ss1",         0,    0,  false, nothing,   none, nullptr, 97},
    {"eyhrtfijuk_131",       25, "cup.ss2",         0,    0,  false, nothing,   none, nullptr, 97},
    {"esyrftjutyki_129",     26, "cup.ss3",         0,    0,  false, nothing,   none, nullptr, 97},
    {"dyhrtfkji_133",        27, "cup.ss4",         0,    0,  false, nothing,   none, nullptr, 97},
    // The exit door.
    {kExitDoorClass,         1, "esdoor",           13,   0,  false, nothing,   DoneEffect::EndLevel, nullptr, 0},
    // clang-format on
};

}  // namespace

std::span<const SpotClipRow> spotClipCatalogue() {
    return kSpots;
}

// A linear search by exact, case-sensitive name that gives nullptr for an unknown class; of two
// rows with one name it would find the first. The row type is spelled out because a template
// cannot deduce a span from a plain array.
const SpotClipRow* spotClipRow(const char* className) {
    return findRow<SpotClipRow>(kSpots, className);
}

void holdLastFrame(rt::Clip& clip) {
    // Per-frame listeners run before playing clips advance, so the clip is stopped on its last
    // frame before the timeline could take it back to frame 1.
    rt::Clip* c = &clip;
    // The listener sits on the clip it watches and holds it by plain pointer; a shared pointer
    // there would make the clip own itself and keep it alive.
    clip.addEventListener(rt::EventType::EnterFrame, {c, "holdLastFrame", [c](rt::Event&) {
                                                          // A clip that its own script has already stopped is
                                                          // left alone. One still playing is caught on the
                                                          // last frame: with 13 frames, it is stopped when the
                                                          // listener sees 13. The test is made on every frame
                                                          // event, so a later play call on that frame is
                                                          // caught too.
                                                          if (c->isPlaying() && c->currentFrame() >= c->totalFrames())
                                                              c->stop();
                                                      }});
}

FrameScripts spotScripts(const SpotClipRow& r) {
    FrameScripts s;
    Effects& first = s[1];
    first.push_back({.act = Act::Stop});
    // At most one of the two itemFirst tests passes, so the frame-1 item is offered once, before
    // or after the spot. Both effects have a 0 ms delay and are adjacent, so run() puts them in a
    // single timer step and the row's order holds. With frame1Item 0 the step wires the spot
    // alone.
    if (r.frame1Item && r.itemFirst) first.push_back({.act = Act::Offer, .value = r.frame1Item, .afterMs = 0});
    first.push_back({.act = Act::WireSpot, .value = r.spot, .afterMs = 0});
    if (r.frame1Item && !r.itemFirst) first.push_back({.act = Act::Offer, .value = r.frame1Item, .afterMs = 0});
    // Socket rows have done frame 0 and end here, with no script for the frame 2 on which they
    // show their item. The test also keeps done effects from being added to the frame-1 list.
    if (r.doneFrame <= 1) return s;
    Effects& done = s[r.doneFrame];
    done.push_back({.act = Act::Stop});
    // A negative delay makes run() apply the offer at once, while 0 sends it through a timer. So
    // gbh_1142 offers thing28 during frame 9's script, and hngh_1333 offers thing19 in a step
    // after frame 6's script.
    if (r.reward.item) done.push_back({.act = Act::Offer, .value = r.reward.item, .afterMs = r.reward.deferred ? 0.0 : -1.0});
    switch (r.effect) {
        case DoneEffect::None:
            break;
        case DoneEffect::StopRoomClip:
            // The target is read in this case alone, so a row with this effect must name a clip.
            // hjnmhj_893 sends the room's tv to frame 2 when it reaches its own frame 7.
            done.push_back({.act = Act::RoomClipFrame, .value = 2, .name = r.target});
            break;
        case DoneEffect::EndLevel:
            // The boy goes through the door, the curtain goes, and the level ends a moment later.
            done.push_back({.act = Act::RoomClipFrame, .value = 3, .name = "boy_mc"});
            // Its place in the list does not hold up the next effect: run() starts the timer and
            // goes on, so stop_mc is hidden during the door's frame 13 and the level completes
            // 1000 ms later. When the timer fires, apply() first checks that the door still lies
            // in the current scene.
            done.push_back({.act = Act::CompleteLevel, .afterMs = kExitDelayMs});
            done.push_back({.act = Act::HidePageClip, .name = "stop_mc"});
            break;
    }
    return s;
}

// The guard goes on socket clips as well as played ones, so a row whose done frame lies before the
// last frame, or that has none, still cannot wrap round to frame 1 and be wired again.
void SpotClip::construct() {
    holdLastFrame(*this);
    addScripts(scripts_);
}

void registerSpotClips(rt::ClassRegistry& reg) {
    for (const SpotClipRow& row : kSpots)
        reg.add(row.className, [&row] { return std::make_shared<SpotClip>(row); });
}

}  // namespace clips
