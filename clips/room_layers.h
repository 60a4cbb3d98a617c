#pragma once
// Room picture layers: the level scene's baseImage. A layer stops on its frame 1 and, deferred,
// offers the room's own pickable items and in three rooms makes the arming call for the dials that
// lie on the layer itself. One generic kind; each class is a row of the catalogue.
#include <array>
#include <optional>
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

// The dial family a clip arms, by the controller's call of the same name; none when empty.
using ArmingCall = std::optional<game::dials::FamilyId>;

struct RoomLayerRow {
    const char* className;
    std::array<int, 2> items;  // "thing<N>" offered after 0 ms; 0: none
    ArmingCall arm;            // empty: no arming call
    int armDelay;              // 0: in the step that offers the items; else a step of its own
    bool hidesHitpla;          // the room's hitpla stays hidden until its dial container shows it
};

// What a room layer of that row does on its frame 1: it stops, hides its hitpla where the row
// says so, and after 0 ms offers its items and makes its arming call (or later, by its delay).
FrameScripts roomLayerScripts(const RoomLayerRow& row);

class RoomLayer : public SceneClip {
public:
    explicit RoomLayer(const RoomLayerRow& row) : row_(row), scripts_(roomLayerScripts(row)) {}
    void construct() override;
    const RoomLayerRow& row() const { return row_; }

private:
    const RoomLayerRow& row_;
    const FrameScripts scripts_;
};

std::span<const RoomLayerRow> roomLayerCatalogue();
// The plain rooms' class: a room that offers only the level key.
inline constexpr const char* kPlainRoomClass = "plainroom_1";
// A drawn room's layer that offers nothing itself.
inline constexpr const char* kBareRoomClass = "bareroom_1";
void registerRoomLayers(rt::ClassRegistry& reg);

}  // namespace clips
