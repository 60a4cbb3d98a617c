#include "clips/room_layers.h"

#include <functional>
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

void RoomLayer::construct() {
    onFrame(1, [this] { frame1(); });
}

void RoomLayer::frame1() {
    stop();
    if (row_.hidesHitpla)
        if (rt::Clip* h = child("hitpla")) h->setVisible(false);
    bool offers = row_.items[0] != 0;
    bool armNow = row_.arm && row_.armDelay == 0;
    if (offers || armNow)
        later(0, [this] {
            for (int item : row_.items)
                if (item) offer(item);
            if (row_.armDelay == 0) arm();
        });
    if (row_.arm && row_.armDelay > 0) later(row_.armDelay, [this] { arm(); });
}

void RoomLayer::arm() {
    game::ClipHost* h = host();
    if (h && row_.arm) h->armFamily(*row_.arm);
}

void registerRoomLayers(rt::ClassRegistry& reg) {
    for (const RoomLayerRow& row : kLayers)
        reg.add(row.className, [&row] { return std::make_shared<RoomLayer>(row); });
}

}  // namespace clips
