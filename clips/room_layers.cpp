/*
 * Turns one catalogue row into a room's picture layer. registerRoomLayers gives the registry a
 * factory per class name; the RoomLayer it makes builds its frame-1 effects with roomLayerScripts,
 * and construct() hands them to SceneClip::addScripts, to run when the clip reaches that frame. A
 * layer holds just its row and those scripts, so rooms differ by data alone.
 */
#include "clips/room_layers.h"

#include <memory>


namespace clips {
namespace {

namespace dials = game::dials;

const RoomLayerRow kLayers[] = {
    // class                 items      arming call     delay  hides hitpla
    {"AFSETGDREG_1002", {38, 0}, {}, 0, false},
    {"DERSYHGDRFHH_1017", {35, 0}, {}, 0, false},
    {"FTHDTJHNGTFCJ_1112", {16, 0}, {}, 0, false},
    {"SDHFRTH_1209", {24, 0}, {}, 0, false},
    {"SWTGDSXHCDHGB_1134", {27, 0}, {}, 0, false},
    {"UFTUHJRTX_1156", {8, 0}, {}, 0, false},
    {"afdhcfh_1510", {16, 0}, {}, 0, false},
    {"dfthgtyj_1283", {3, 0}, {}, 0, false},
    {"dryhtfjyk_139", {93, 0}, {}, 0, false},
    {"dsgfrtujh_1368", {15, 0}, {}, 0, false},
    {"dsyhgfthn_994", {5, 6}, dials::kPuzlefun1, 0, false},
    {"dsyhtfj_831", {7, 0}, {}, 0, false},
    {"dyhtrfvujgyik_886", {45, 0}, {}, 0, false},
    {"esyhtgfvju_653", {66, 0}, {}, 0, false},
    {"esytgrfyuh_1484", {10, 0}, {}, 0, false},
    {"fduhjtfj_1440", {8, 0}, {}, 0, false},
    {"fujtguijyikuh_842", {49, 8}, {}, 0, true},
    {"htfjuyki_539", {69, 0}, {}, 0, false},
    {"ruyhtiuj_1435", {0, 0}, dials::kPuzlefun1, 100, false},
    {"ryhtuj_1352", {0, 0}, dials::kPuzlefun1, 100, false},
    {"syghrtfjutygj_377", {79, 0}, {}, 0, false},
    {"yft5uj_1499", {9, 0}, {}, 0, false},
    {"ygikjghiokuol_725", {61, 0}, {}, 0, false},
    // Ours: the plain rooms, which hold only the boy, the exit door and the level key.
    {kPlainRoomClass, {1, 0}, {}, 0, false},
    // Ours: a drawn room whose own layer offers nothing; the clips drawn into it do.
    {kBareRoomClass, {0, 0}, {}, 0, false},
};

}  // namespace

std::span<const RoomLayerRow> roomLayerCatalogue() {
    return kLayers;
}

FrameScripts roomLayerScripts(const RoomLayerRow& r) {
    FrameScripts s;
    Effects& first = s[1];
    first.push_back({.act = Act::Stop});
    if (r.hidesHitpla) first.push_back({.act = Act::ShowChild, .value = 0, .name = "hitpla"});
    // A 0 slot is skipped, so a row may fill one, both or neither: {5, 6} gives two offers, {0, 0}
    // none.
    for (int item : r.items)
        if (item) first.push_back({.act = Act::Offer, .value = item, .afterMs = 0});
    // The delay decides the grouping in SceneClip::run. With 0 it equals the offers' delay, so
    // dsyhgfthn_994 offers 5 and 6 and arms in one timer step; ruyhtiuj_1435 arms alone after 100
    // ms. apply() turns the int back into a FamilyId.
    if (r.arm) first.push_back({.act = Act::Arm, .value = int(*r.arm), .afterMs = double(r.armDelay)});
    return s;
}

void RoomLayer::construct() {
    addScripts(scripts_);
}

void registerRoomLayers(rt::ClassRegistry& reg) {
    // The factories and the clips they make keep references to the row, which holds because
    // kLayers has static storage.
    for (const RoomLayerRow& row : kLayers)
        reg.add(row.className, [&row] { return std::make_shared<RoomLayer>(row); });
}

}  // namespace clips
