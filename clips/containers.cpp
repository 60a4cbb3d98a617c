/*
 * Turns a constant table of container clips into frame scripts and registers a clip factory for
 * each table row. The rows are built by small constexpr helpers: a base row, then wrappers that
 * change a few fields on a copy. containerScripts reads a finished row and lays out what happens
 * on frame 1, on frame 2 and, for rows that play on, on a later end frame. The factories and the
 * lookup functions refer to the same static table, so no row is copied or freed at run time.
 */
#include "clips/containers.h"

#include <cstring>
#include <functional>
#include <memory>

#include "clips/spot_clips.h"

namespace clips {
namespace {

namespace dials = game::dials;
using Levels = std::array<int, 4>;

// The common row: placed under its family's name, armed 100 ms after frame 1, the reward (if
// any) wired at once on frame 2, which stops the clip.
constexpr ContainerRow box(const char* cls, ArmingCall arm, const char* as, int dials, int reward, Levels levels) {
    // The values are positional, so their order must match the fields of ContainerRow. The reward
    // frame is derived: reward 8 gives frame 2, reward 0 gives frame 0, meaning there is nothing
    // to offer.
    return {cls, arm, int(kArmDelayMs), as, dials, reward, reward ? 2 : 0, false, true, 0, EndAction::None, "", levels};
}
// Leaving out levels gives four zeros, and a short list is padded with zeros: {19} becomes 19, 0,
// 0, 0.
constexpr ContainerRow cup(const char* cls, ArmingCall arm, int dials, int reward, Levels levels = {}) {
    return box(cls, arm, "cup", dials, reward, levels);
}
// Differs from cup only in the name the clip is placed under.
constexpr ContainerRow cupk(const char* cls, ArmingCall arm, int dials, int reward, Levels levels = {}) {
    return box(cls, arm, "cupk", dials, reward, levels);
}

// The variations, each a named change of the common row.
constexpr ContainerRow armsAt0(ContainerRow r) {
    // The arming call is still scripted on frame 1, but with a delay of 0 instead of the common
    // one.
    r.armDelay = 0;
    return r;
}
constexpr ContainerRow rewardAfter0(ContainerRow r) {
    // Changes the offer's afterMs from -1 to 0; the frame it sits on stays the same.
    r.rewardDeferred = true;
    return r;
}
// Frame 2 leaves the clip as it was sent there: the success stops it itself.
constexpr ContainerRow keepsPlaying(ContainerRow r) {
    // With a reward of 2, as for vgb_1405, frame 2 then holds just the offer and no Stop.
    r.doneStops = false;
    return r;
}
// Frame 2 stops and plays on from frame 3 to `to`, where the clip stops (and offers its reward).
constexpr ContainerRow playsOn(ContainerRow r, int to, EndAction action = EndAction::None) {
    // `to` must be above 2, or containerScripts ignores it and treats the row as ending on frame
    // 2. The reward has to be in the row already, since its frame is moved here only when it is
    // nonzero; hence cup or cupk goes innermost.
    r.playOnTo = to;
    r.endAction = action;
    if (r.reward) r.rewardFrame = to;
    return r;
}
constexpr ContainerRow holding(ContainerRow r, const char* children) {
    // Several names go in one string separated by spaces, as in "ss1 ss2 ss3 ss4".
    // containerScripts does not read them.
    r.children = children;
    return r;
}

// Static storage matters here: registerContainers keeps references to these rows and
// containerCatalogue hands out a view of them.
const ContainerRow kContainers[] = {
    // clang-format off
    // class, arming call, dials, reward item, levels where fixed
    cup("dsryhtfhj_1339",       dials::kPuzlefun, 4, 0),
    cup("fgfvgcopy6_1386",      dials::kPuzlefun, 4, 1),
    keepsPlaying(cup("fgfvgcopy_1286", dials::kPuzlefun, 4, 1)),
    cup("hjn_1522",             dials::kPuzlefun, 4, 1),
    cup("kjjkmhkjhcopy3_1475",  dials::kPuzlefun, 4, 11),
    keepsPlaying(cup("vgb_1405", dials::kPuzlefun, 4, 2)),

    rewardAfter0(cup("bgvb_470", dials::kPuzlefun1, 3, 1)),
    cup("bgvfhb_1359",          dials::kPuzlefun1, 3, 1),
    armsAt0(cup("gfgv_833",     dials::kPuzlefun1, 3, 1)),
    cup("ghg_1459",             dials::kPuzlefun1, 3, 8),
    cup("jmjm_1419",            dials::kPuzlefun1, 5, 1, {19}),

    cup("nhbgj_1327",           dials::kPuzlefun2, 3, 1, {26}),
    cup("vxcvnxcvcopy_1048",    dials::kPuzlefun2, 3, 33, {46}),
    cup("_8ULKUILIO_1062",      dials::kPuzlefun2, 4, 1),
    cup("hjn_1194",             dials::kPuzlefun2, 4, 40),
    cup("vxcvnxcvcopy6_1301",   dials::kPuzlefun2, 7, 1, {28}),

    cupk("hjhj_1201",           dials::kPuzlefun3, 4, 0),
    cupk("jjyhbjn_1099",        dials::kPuzlefun3, 4, 1),
    cupk("r67u8s56duyfcopy_1248", dials::kPuzlefun3, 4, 21, {31}),
    cupk("gbvhng_1054",         dials::kPuzlefun3, 5, 1, {46}),
    cupk("vxcvnxcvcopy4_978",   dials::kPuzlefun3, 6, 8, {50}),

    cup("ghbgh_904",            dials::kPuzlefun5, 3, 43),
    cup("hbgh_762",             dials::kPuzlefun5, 3, 1),
    cup("bgvgfbbhvh_824",       dials::kPuzlefun5, 4, 8),
    cup("cpcopy7_934",          dials::kPuzlefun5, 4, 1),
    cup("gbf_871",              dials::kPuzlefun5, 4, 48),
    cup("ghbjcopy_946",         dials::kPuzlefun5, 4, 42),
    playsOn(cup("hgbnjjyh_921", dials::kPuzlefun5, 4, 1), 11),
    cup("hghj_718",             dials::kPuzlefun5, 4, 62),
    holding(cup("hjnhbg_732",   dials::kPuzlefun5, 4, 0), "hitpla"),
    cup("jhjjk_674",            dials::kPuzlefun5, 4, 65),
    cup("jjyhbjncopy_639",      dials::kPuzlefun5, 4, 67, {72}),
    cup("vxcvnxcvcopy11_1552",  dials::kPuzlefun5, 4, 56),
    cup("vxcvnxcvcopy15_746",   dials::kPuzlefun5, 4, 57, {66}),

    cupk("fuidty8icopy2_727",   dials::kPuzlefun6, 3, 59, {67}),
    cupk("fgfvgcopy5_751",      dials::kPuzlefun6, 4, 1, {52, 66, 68, 72}),
    cupk("jhycopy4_612",        dials::kPuzlefun6, 5, 1, {74}),
    cupk("gfhcopy_959",         dials::kPuzlefun6, 6, 8),
    cupk("jhycopy2_858",        dials::kPuzlefun6, 6, 1),
    playsOn(cupk("nxbvncbvcopy_845", dials::kPuzlefun6, 6, 0, {59}), 7, EndAction::ShowHitplaAndAutoZoom),
    cupk("ghbnghcopy_697",      dials::kPuzlefun6, 8, 64, {69}),

    cup("cpcopy_104",           dials::kPuzlefun8, 3, 0, {98}),
    cup("bgvh_532",             dials::kPuzlefun8, 4, 73),
    cup("fgfvgcopy6_185",       dials::kPuzlefun8, 4, 2),
    cup("hgbhn_345",            dials::kPuzlefun8, 4, 0),
    cup("hghnb_214",            dials::kPuzlefun8, 4, 1),
    cup("hjncopy4_42",          dials::kPuzlefun8, 4, 100),
    cup("hnh_153",              dials::kPuzlefun8, 4, 92, {95}),
    holding(cup("jmnmk_128",    dials::kPuzlefun8, 4, 1, {97}), "ss1 ss2 ss3 ss4"),
    cup("kjjkmhkjhcopy4_379",   dials::kPuzlefun8, 4, 80),
    cup("vxcvnxcvcopy23_431",   dials::kPuzlefun8, 4, 78),
    cup("vxcvnxcvcopy29_204",   dials::kPuzlefun8, 4, 90),
    cup("ghbgbt_452",           dials::kPuzlefun8, 5, 77),
    cup("hghcopy5_514",         dials::kPuzlefun8, 5, 1),
    holding(cup("nhgbhncopy_169", dials::kPuzlefun8, 6, 1, {94}), "zs"),
    cup("hgcopy8_317",          dials::kPuzlefun8, 11, 1, {88}),

    cupk("ghbnghcopy5_141",     dials::kPuzlefun9, 3, 1),
    cupk("hgbh_1514",           dials::kPuzlefun9, 3, 1),
    cupk("hghn_369",            dials::kPuzlefun9, 3, 83),
    cupk("jhgjfvfcopy4_478",    dials::kPuzlefun9, 3, 27),
    cupk("njhjn_352",           dials::kPuzlefun9, 3, 0),
    cupk("nmjhnjm_330",         dials::kPuzlefun9, 3, 73),
    cupk("vxcvnxcvcopy33_98",   dials::kPuzlefun9, 3, 99, {98}),
    cupk("fgfvgcopy11_180",     dials::kPuzlefun9, 4, 1, {87, 93}),
    cupk("fgfvgcopy8_497",      dials::kPuzlefun9, 6, 1, {78}),
    cupk("gvfcdgfc_173",        dials::kPuzlefun9, 6, 49, {94}),
    cupk("vxcvnxcvcopy21_506",  dials::kPuzlefun9, 6, 74, {77}),
    cupk("jhjncopy2_405",       dials::kPuzlefun9, 9, 1, {83}),
    // clang-format on
};

}  // namespace

std::span<const ContainerRow> containerCatalogue() {
    // The span owns nothing and stays valid for the life of the program, in table order.
    return kContainers;
}

const ContainerRow* containerRow(const char* className) {
    return findRow<ContainerRow>(kContainers, className);
}

FrameScripts containerScripts(const ContainerRow& r) {
    FrameScripts s;
    // Does nothing for reward 0, so callers need not check. A delay of 0 marks the deferred offer
    // and -1 the immediate one, so the two values are not interchangeable.
    auto reward = [&r](Effects& e) {
        if (r.reward) e.push_back({.act = Act::Offer, .value = r.reward, .afterMs = r.rewardDeferred ? 0.0 : -1.0});
    };
    s[1].push_back({.act = Act::Stop});
    // The arming call passes nothing: the controller finds the dials under this clip's name.
    if (r.arm) s[1].push_back({.act = Act::Arm, .value = int(*r.arm), .afterMs = double(r.armDelay)});
    // s[2] is touched only inside this branch, so a row that needs no frame 2 script gets none
    // from here.
    if (r.scriptsFrame2()) {
        Effects& open = s[2];
        if (r.doneStops) open.push_back({.act = Act::Stop});
        // Rows that play on leave the offer to their end frame. For hgbnjjyh_921 (reward 1,
        // playing on to 11), frame 2 gets Stop and PlayFrom 3, and frame 11 gets Stop and the
        // offer of 1.
        if (r.playOnTo > 2)
            open.push_back({.act = Act::PlayFrom, .value = 3});
        else
            reward(open);
    }
    if (r.playOnTo > 2) {
        Effects& end = s[r.playOnTo];
        // For nxbvncbvcopy_845 this puts ShowRoomClip and AutoZoom ahead of the Stop on frame 7.
        if (r.endAction == EndAction::ShowHitplaAndAutoZoom) {
            end.push_back({.act = Act::ShowRoomClip, .value = 1, .name = "hitpla"});
            end.push_back({.act = Act::AutoZoom});
        }
        end.push_back({.act = Act::Stop});
        // A row without a reward keeps rewardFrame 0, which never equals an end frame above 2.
        if (r.rewardFrame == r.playOnTo) reward(end);
    }
    return s;
}

void Container::construct() {
    holdLastFrame(*this);
    addScripts(scripts_);
}

void registerContainers(rt::ClassRegistry& reg) {
    // The lambda captures the row by reference, which outlives this loop because the loop variable
    // is itself a reference into the static table. Each call of the factory makes a new Container
    // from that shared row.
    for (const ContainerRow& row : kContainers)
        reg.add(row.className, [&row] { return std::make_shared<Container>(row); });
}

}  // namespace clips
