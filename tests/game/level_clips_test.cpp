// The scene-clip kinds: room picture layers and the exit door, as catalogue rows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/session.h"
#include "clips/room_layers.h"
#include "clips/spot_clips.h"
#include "controller/mainclass.h"

namespace {

using rt::Clip;
using rt::EventType;

bool wired(Clip* c) {
    return c && c->handCursor && c->hasEventListener(EventType::PointerDown);
}

TEST(LevelClips, EveryCatalogueRowIsAClassOfItsOwn) {
    auto layers = clips::roomLayerCatalogue();
    EXPECT_EQ(layers.size(), 23u + 2u) << "the 23 room picture layers, the plain rooms' row and the bare room's";
    std::set<std::string> names;
    rt::ClassRegistry reg;
    clips::registerRoomLayers(reg);
    clips::registerSpotClips(reg);
    for (auto& row : layers) {
        EXPECT_TRUE(names.insert(row.className).second) << row.className;
        EXPECT_NE(rt::as<clips::RoomLayer>(reg.make(row.className).get()), nullptr) << row.className;
        // An arming call goes with a delay of 0 (with the items) or 100 ms (a step of its own).
        if (row.arm) {
            EXPECT_TRUE(row.armDelay == 0 || row.armDelay == 100) << row.className;
        }
    }
    for (auto& row : clips::spotClipCatalogue()) EXPECT_NE(rt::as<clips::SpotClip>(reg.make(row.className).get()), nullptr);
    EXPECT_TRUE(reg.has(clips::kExitDoorClass));
    EXPECT_TRUE(reg.has(clips::kPlainRoomClass));
    EXPECT_TRUE(reg.has(clips::kBareRoomClass));
}

class LevelClipsFixture : public ::testing::Test {
protected:
    static app::SessionOptions fixture() {
        app::SessionOptions o;
        o.content = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/level_flow/layers";
        return o;
    }
    app::HeadlessSession s{fixture()};
    Clip* at(const char* path) { return s.root()->find(path); }
};

TEST_F(LevelClipsFixture, ALayerStopsAndOffersItsItemsAfterZeroMilliseconds) {
    ASSERT_NE(s.start(), nullptr);
    EXPECT_FALSE(at("itemsRoom")->isPlaying());
    EXPECT_FALSE(wired(at("itemsRoom.thing5"))) << "deferred: not yet";
    EXPECT_FALSE(at("hidesRoom.hitpla")->visible()) << "hidden at once";
    s.runtime().tick();
    for (const char* p : {"itemsRoom.thing5", "itemsRoom.thing6", "hidesRoom.thing49", "hidesRoom.thing8"})
        EXPECT_TRUE(wired(at(p))) << p;
    EXPECT_FALSE(wired(at("itemsRoom.thing7"))) << "a name alone makes nothing touchable";
    EXPECT_FALSE(wired(at("hidesRoom.hitpla")));
    EXPECT_EQ(at("itemsRoom")->currentFrame(), 1);
}

TEST_F(LevelClipsFixture, ThePickedItemGoesToTheController) {
    ASSERT_NE(s.start(), nullptr);
    s.runtime().tick();
    Clip* thing = at("itemsRoom.thing6");
    rt::Rect b = thing->bounds(&s.runtime().stage());
    s.runtime().pointerDown({b.x + b.w / 2, b.y + b.h / 2});
    EXPECT_FALSE(thing->visible());
    EXPECT_TRUE(rt::as<game::Mainclass>(s.root())->n[6]);
    // This fixture's main timeline has no inventory to put it in.
    EXPECT_EQ(s.runtime().takeMissingNames(), std::vector<std::string>{"controller: no clip inventory on frame 1"});
}

TEST_F(LevelClipsFixture, TheExitDoorWiresSpotOneAndStopsOnItsLastFrame) {
    ASSERT_NE(s.start(), nullptr);
    Clip* door = at("esdoor");
    EXPECT_FALSE(door->isPlaying());
    EXPECT_FALSE(wired(at("esdoor.hitobj1")));
    s.runtime().tick();
    EXPECT_TRUE(wired(at("esdoor.hitobj1")));
    door->gotoAndPlay(2);
    s.wait(13 * 1000.0 / 24);
    EXPECT_EQ(door->currentFrame(), 13);
    EXPECT_FALSE(door->isPlaying());
    // This door lies in no level scene: its call to end the level is dropped.
    auto* m = rt::as<game::Mainclass>(s.root());
    m->lev1 = 4;
    s.wait(1100);
    EXPECT_EQ(m->lev1, 4);
    EXPECT_EQ(door->currentFrame(), 13);
    // Nor has it a room with the boy, nor a page with the curtain.
    EXPECT_EQ(s.runtime().takeMissingNames(),
              (std::vector<std::string>{"clips: esdoor finds no clip boy_mc in the room", "controller: no clip stop_mc on frame 1"}));
}

}  // namespace
