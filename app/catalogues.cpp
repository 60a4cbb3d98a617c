/*
 * Turns the game's C++ tables into one JSON object. Each table has its own helper, which walks the
 * rows and writes them as objects, and catalogues() puts the results under six keys. The helpers
 * only read and share no state, so they can run in any order. Done effects, lock conditions and
 * similar cases are written as words, so renaming one here changes what a reader of the dump sees.
 */
#include "app/catalogues.h"

#include "clips/containers.h"
#include "clips/doorpuz.h"
#include "clips/spot_clips.h"
#include "controller/item_rules.h"
#include "controller/puzzle_rules.h"
#include "door/level_table.h"

namespace app {
namespace {

using nlohmann::json;

// A JSON string can't be built from a null char pointer, so null has to be caught here and written
// as JSON null. Both branches are json because the conditional operator needs one common type.
json text(const char* s) {
    return s ? json(s) : json(nullptr);
}

json levels() {
    json out = json::array();
    for (const door::LevelRow& r : door::levelTable()) {
        json factors = json::array();
        // Spots are numbered from 1, so factors[0] holds the factor of spot 1; a row with 3 spots
        // gives three entries.
        for (int k = 1; k <= r.spots; ++k) factors.push_back(r.factorOf(k));
        // Every inner pair begins with a string, which is how nlohmann knows to build an object
        // and not an array of arrays.
        out.push_back({{"level", r.level},
                       {"variant", int(r.variant)},
                       {"spots", r.spots},
                       {"factors", factors},
                       {"flagSpot", r.flagSpot},
                       {"autoZoom", {{"spot", r.autoZoom.spot}, {"factor", r.autoZoom.factor}}}});
    }
    return out;
}

// An enumerator without a case here comes out as "?", so a new effect needs its name added to the
// switch.
const char* effectName(clips::DoneEffect e) {
    switch (e) {
        case clips::DoneEffect::None: return "None";
        case clips::DoneEffect::StopRoomClip: return "StopRoomClip";
        case clips::DoneEffect::EndLevel: return "EndLevel";
    }
    return "?";
}

json spotClips() {
    json rows = json::array();
    for (const clips::SpotClipRow& r : clips::spotClipCatalogue())
        rows.push_back({{"className", r.className},
                        {"spot", r.spot},
                        {"placedAs", r.placedAs},
                        {"doneFrame", r.doneFrame},
                        {"frame1Item", r.frame1Item},
                        {"itemFirst", r.itemFirst},
                        {"reward", {{"item", r.reward.item}, {"deferred", r.reward.deferred}}},
                        {"effect", effectName(r.effect)},
                        {"target", text(r.target)},
                        {"level", r.level}});
    // Unlike the other helpers this returns an object, because the exit door's class belongs to
    // the whole table and not to one row.
    return {{"exitDoorClass", clips::kExitDoorClass}, {"rows", rows}};
}

json containers() {
    json out = json::array();
    for (const clips::ContainerRow& r : clips::containerCatalogue()) {
        json levels = json::array();
        // Zero entries are dropped, so {7, 0, 0} is written as [7].
        for (int l : r.levels)
            if (l) levels.push_back(l);
        // The arm is dereferenced only when it is set; a container without one gets null. Every
        // end action other than None is written as ShowHitplaAndAutoZoom, so a third kind would
        // need a branch of its own.
        out.push_back({{"className", r.className},
                       {"arm", r.arm ? json(game::dials::family(*r.arm).arming) : json(nullptr)},
                       {"armDelay", r.armDelay},
                       {"placedAs", r.placedAs},
                       {"dials", r.dials},
                       {"reward", r.reward},
                       {"rewardFrame", r.rewardFrame},
                       {"rewardDeferred", r.rewardDeferred},
                       {"doneStops", r.doneStops},
                       {"playOnTo", r.playOnTo},
                       {"endAction", r.endAction == clips::EndAction::None ? "None" : "ShowHitplaAndAutoZoom"},
                       {"children", r.children},
                       {"levels", levels}});
    }
    return out;
}

// Ids run from 0 to kFamilies - 1, and a family's place in the array is its id. Its name is the
// same arming value that containers() writes as "arm", so the two lists can be joined on it.
json dialFamilies() {
    json out = json::array();
    for (int id = 0; id < game::dials::kFamilies; ++id) {
        const game::dials::Family& f = game::dials::family(game::dials::FamilyId(id));
        json rules = json::array();
        for (const game::dials::Rule& r : f.rules)
            rules.push_back({{"levels", r.levels},
                             {"container", game::dials::boxName(r.container)},
                             {"dials", r.dials},
                             {"cycle", r.cycle},
                             {"targets", r.targets},
                             {"item", r.item},
                             {"disarmed", r.disarmed}});
        out.push_back({{"name", f.arming}, {"rules", rules}});
    }
    return out;
}

json locks() {
    json out = json::array();
    for (const clips::DoorpuzRow& r : clips::doorpuzCatalogue()) {
        json targets = json::array();
        // Only the first r.dials targets are written: with 3 dials, targets[0] to targets[2]. The
        // dial count must therefore not exceed the size of the targets array.
        for (int k = 0; k < r.dials; ++k) targets.push_back(r.targets[size_t(k)]);
        // The last name takes whatever the two tests let through, so a new condition would be
        // written as ZoomFlag until it gets its own test.
        const char* cond = r.condition == clips::LockCondition::RoomClipDone ? "RoomClipDone"
                           : r.condition == clips::LockCondition::ItemFlag   ? "ItemFlag"
                                                                              : "ZoomFlag";
        out.push_back({{"className", r.className},
                       {"dials", r.dials},
                       {"cycle", r.cycle},
                       {"targets", targets},
                       {"condition", cond},
                       {"conditionClip", text(r.conditionClip)},
                       {"item", r.item},
                       {"target", r.target == clips::LockTarget::RoomClip ? "RoomClip" : "PanelContent"},
                       {"targetName", text(r.targetName)}});
    }
    return out;
}

json useRules() {
    json out = json::array();
    for (const game::items::UseRule& r : game::items::useRules())
        out.push_back({{"row", r.row}, {"spot", r.spot}, {"items", r.items}, {"clip", text(r.clip)}});
    return out;
}

}  // namespace

// nlohmann::json keeps object keys sorted, so the dump begins with "containers" whatever the order
// here.
json catalogues() {
    return {{"levels", levels()},     {"spotClips", spotClips()}, {"containers", containers()},
            {"dialFamilies", dialFamilies()}, {"locks", locks()}, {"useRules", useRules()}};
}

}  // namespace app
