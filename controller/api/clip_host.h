#pragma once
// What a drawn clip's behaviour may ask of the game controller: a narrow host, so that clips/
// never reaches into the controller's fields. The controller (the display root) implements it.
#include <charconv>
#include <cmath>
#include <string>

#include "runtime/clip.h"

namespace game {

namespace dials {
// The dial-puzzle families; each is armed by the controller's call of the same name (puzlefun..).
enum FamilyId { kPuzlefun, kPuzlefun1, kPuzlefun2, kPuzlefun3, kPuzlefun5, kPuzlefun6, kPuzlefun8, kPuzlefun9, kFamilies };
}  // namespace dials

class ClipHost {
public:
    // The current scene, and its room picture layer ("baseImage"); nullptr before the first level.
    virtual rt::Clip* scene() const = 0;
    virtual rt::Clip* room() const = 0;
    // A clip placed on the current page, by dotted path ("panel19.objj"); nullptr, as a missing
    // name, when the page has none.
    virtual rt::Clip* page(const std::string& path) const = 0;
    // `thing` becomes a pickable item (its number ends its name: "thing38").
    virtual void offerItem(rt::Clip& thing) = 0;
    // `spot` becomes a spot for item use ("hitobj2").
    virtual void wireSpot(rt::Clip& spot) = 0;
    // Whether item `item` was picked up.
    virtual bool hasItem(int item) const = 0;
    // Item `item` is used up: it leaves the inventory.
    virtual void consume(int item) = 0;
    // Arms the dials of a family in the current room.
    virtual void armFamily(dials::FamilyId family) = 0;
    // The current scene's auto zoom, and its zoom flag.
    virtual void autoZoom() = 0;
    virtual bool zoomFlag() const = 0;
    // The level is done: the controller completes it and the next one loads.
    virtual void completeLevel() = 0;
    // A full-screen ad, if one is ready (after a solved puzzle).
    virtual void interstitial() = 0;

protected:
    ~ClipHost() = default;
};

// Number at the end of an instance name after a fixed prefix, fraction cut off; 0 if none: the
// host and the clips number items, spots and dials this way ("thing38", "hitobj2", "s4").
inline int nameNumber(const std::string& name, size_t prefix) {
    if (name.size() <= prefix) return 0;
    const char* first = name.data() + prefix;
    const char* last = name.data() + name.size();
    double v = 0;
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0;
    if (v >= 2147483647.0 || v <= -2147483648.0) return 0;
    return int(std::trunc(v));
}

// The name of number k after a prefix: numbered("s", 4) is "s4". Appended rather than written
// `"s" + std::to_string(k)`, on which GCC 12 at -O3 raises a false -Wrestrict.
inline std::string numbered(const char* prefix, int k) {
    return std::string(prefix).append(std::to_string(k));
}

// The host of a clip: its display root, when that is the controller.
inline ClipHost* hostOf(rt::Clip& c) {
    return dynamic_cast<ClipHost*>(c.root());
}

}  // namespace game
