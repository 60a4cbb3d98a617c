#pragma once
// The data by which the 100 level scenes differ: one row per level.
#include <array>
#include <cstddef>

namespace door {

// V1: no zoom flag, no auto zoom. V2: zoom flag. V3: zoom flag and auto zoom.
enum class Variant { V1 = 1, V2 = 2, V3 = 3 };

struct AutoZoom {
    int spot = 0;  // 0: the level has none
    double factor = 0;
};

struct LevelRow {
    int level;
    Variant variant;
    int spots;                     // zoom spots hit1 .. hitN
    std::array<double, 4> factor;  // absolute scale of baseImage zoomed into hitK (0 past N)
    int flagSpot;                  // the zoom spot whose press sets mkvar; 0 in V1
    AutoZoom autoZoom;             // V3 only

    bool hasZoomFlag() const { return variant != Variant::V1; }
    bool hasAutoZoom() const { return variant == Variant::V3; }
    double factorOf(int spot) const { return spot >= 1 && spot <= spots ? factor[std::size_t(spot - 1)] : 0; }
};

inline constexpr int kLevelCount = 100;

// Row of level 1..100; nullptr outside that range.
const LevelRow* levelRow(int level);
const std::array<LevelRow, kLevelCount>& levelTable();

}  // namespace door
