// The seven close-up panel contents with a solved frame 2, on the real play page: the spot
// contents solved by an item used on their spot 3, the lock contents opened by their dial lock.
#include "clips/panel_contents.h"
#include "inventory_test_host.h"

namespace inventory_test {
namespace {

// Common fixture for the tests here: an item is selected to open its panel, the content clip
// inside is driven by taps or frame jumps, and the checks then compare the content's frame with
// the item's look and the inventory slots.
class PanelContents : public Host {
protected:
    // Selecting the item is what opens its panel; the wait lets the opening finish, so callers can
    // tap inside the panel straight away.
    void open(int item) {
        select(item);
        s.wait(520);
    }
    void close(int panel) { RUN(*this, "tap panel" + std::to_string(panel) + ".close1"); }
    // The content is looked up by path, so it can be reached before its panel is opened and after
    // it is closed. The result is null for a panel without a content, so only the seven listed
    // panels may be dereferenced unchecked.
    Clip* content(int panel) { return page("panel" + std::to_string(panel) + ".objj"); }
};

TEST_F(PanelContents, EachHasItsClassAndTheOthersHaveNone) {
    ASSERT_NO_FATAL_FAILURE(play());
    struct Want {
        int panel;
        const char* className;
    };
    for (Want w : {Want{3, "sytuy_1972"}, Want{7, "erytyuj_1978"}, Want{10, "hbngvfh_1982"}, Want{36, "styrftyuh_2028"},
                   Want{17, "jhjnjm_1847"}, Want{19, "jhjnjm_906"}, Want{23, "bcvbnc_2005"}}) {
        auto* c = rt::as<clips::PanelContent>(content(w.panel));
        ASSERT_NE(c, nullptr) << w.panel;
        EXPECT_STREQ(c->row().className, w.className);
        EXPECT_EQ(c->currentFrame(), 1);
        EXPECT_FALSE(c->isPlaying());
    }
    // The other 39 of the 46 panels must lack a content yet still have their close button, which
    // shows that the null comes from the content and not from a missing panel.
    for (int p = 1; p <= 46; ++p) {
        if (p == 3 || p == 7 || p == 10 || p == 36 || p == 17 || p == 19 || p == 23) continue;
        EXPECT_EQ(content(p), nullptr) << p;
        EXPECT_NE(page("panel" + std::to_string(p) + ".close1"), nullptr) << p;
    }
    EXPECT_NE(rt::as<clips::PanelContent>(page("panel23.objj")), nullptr);
    EXPECT_NE(page("panel23.objj.objj"), nullptr) << "the lock doorpuz5 is the content's own objj";
    EXPECT_EQ(page("panel17.objj.thing1"), nullptr) << "the key lies there from frame 2 on";
}

// One case: `item` opens `panel`, and `user` is the item spent on the spot inside it.
struct SpotContent {
    int panel, item, user;
    bool stops;  // the content stops itself on frame 2
};

class PanelSpotContents : public PanelContents, public ::testing::WithParamInterface<SpotContent> {};

TEST_P(PanelSpotContents, TheUseItemOnSpot3SolvesItAndChangesTheItemsLook) {
    const SpotContent& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(c.user);
    pickUp(c.item);
    select(c.user);
    open(c.item);
    // Opening the panel clears the selection, so the first tap below is made empty-handed and
    // `user` has to be selected again before the second.
    EXPECT_EQ(main()->dummy, nullptr) << "selected before the panel opened: no longer";
    Clip* spot = content(c.panel)->child("hitobj3");
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot->handCursor);
    EXPECT_TRUE(spot->hasEventListener(rt::EventType::PointerDown));
    RUN(*this, "tap panel" + std::to_string(c.panel) + ".objj.hitobj3");
    EXPECT_EQ(content(c.panel)->currentFrame(), 1) << "nothing selected, nothing happens";

    select(c.user);
    RUN(*this, "tap panel" + std::to_string(c.panel) + ".objj.hitobj3");
    EXPECT_EQ(content(c.panel)->currentFrame(), 2);
    EXPECT_FALSE(content(c.panel)->isPlaying());
    Clip* look = obj(c.item)->child("obj" + std::to_string(c.item));
    EXPECT_EQ(look->currentFrame(), 2);
    EXPECT_FALSE(obj(c.user)->visible());
    // `user` was picked up first and held slot 1; once it is spent, `item` moves up from slot 2.
    EXPECT_EQ(slot(1), c.item);
    EXPECT_EQ(main()->dummy, nullptr);
    close(c.panel);
    EXPECT_TRUE(obj(c.item)->visible()) << "the item is back, with its changed look";
    EXPECT_EQ(look->currentFrame(), 2);
    expectInvariants("after the close");
}

// The test name is built from the panel number alone, so each panel may appear only once in this
// list.
INSTANTIATE_TEST_SUITE_P(PanelContents, PanelSpotContents,
                         ::testing::Values(SpotContent{3, 6, 5, true}, SpotContent{7, 14, 13, true},
                                           SpotContent{10, 24, 23, true}, SpotContent{36, 72, 71, false}),
                         [](const ::testing::TestParamInfo<SpotContent>& i) { return "Panel" + std::to_string(i.param.panel); });

struct LockContent {
    int panel, item;
    // For item 40 the look is the item's own clip; for 43 and 56 it is a child one level deeper,
    // hence the doubled names.
    const char* look;  // below the inventory
};

class PanelLockContents : public PanelContents, public ::testing::WithParamInterface<LockContent> {};

TEST_P(PanelLockContents, Frame2OffersTheKeyAndChangesTheLookAndTheCloseConsumes) {
    const LockContent& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    pickUp(2);
    pickUp(c.item);
    open(c.item);
    // Jumping to the frame skips the dials, so one test body serves all three locks. The drain has
    // to come before the checks, which read what the frame's scripts have changed.
    content(c.panel)->gotoAndStop(2);  // as its lock does, 500 ms after the combination
    rt().drainScripts();
    EXPECT_FALSE(content(c.panel)->isPlaying());
    EXPECT_EQ(inv()->find(c.look)->currentFrame(), 2);
    Clip* key = content(c.panel)->child("thing1");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->handCursor);
    RUN(*this, "tap panel" + std::to_string(c.panel) + ".objj.thing1");
    EXPECT_FALSE(key->visible());
    EXPECT_TRUE(main()->n[1]);
    // Item 2 and the panel's item fill slots 1 and 2, so the key lands in slot 3; when the close
    // consumes the panel's item, the key moves down to slot 2 and item 2 stays put.
    EXPECT_EQ(slot(3), 1);
    close(c.panel);
    EXPECT_FALSE(obj(c.item)->visible());
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 1);
    expectInvariants("after the close");
}

INSTANTIATE_TEST_SUITE_P(PanelContents, PanelLockContents,
                         ::testing::Values(LockContent{17, 40, "obj40"}, LockContent{19, 43, "obj43.obj43"},
                                           LockContent{23, 56, "obj56.obj56"}),
                         [](const ::testing::TestParamInfo<LockContent>& i) { return "Panel" + std::to_string(i.param.panel); });

// Closing on frame 1 must not consume the item. Solving the content afterwards changes the look of
// the item already back in the inventory, and only the close after the key is taken removes it.
TEST_F(PanelContents, ALockContentOpenedWhileItsPanelIsClosedKeepsTheKeyForTheNextOpening) {
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    pickUp(43);
    open(43);
    close(19);
    content(19)->gotoAndStop(2);
    rt().drainScripts();
    s.wait(520);
    EXPECT_TRUE(obj(43)->visible());
    EXPECT_EQ(obj(43)->child("obj43")->currentFrame(), 2) << "shown again with its changed look";
    open(43);
    RUN(*this, "tap panel19.objj.thing1");
    EXPECT_TRUE(main()->n[1]);
    close(19);
    EXPECT_FALSE(obj(43)->visible());
    EXPECT_EQ(slot(1), 1);
}

// The whole road of panel 17: the note item 39 held, the strongbox's lock set to its shapes.
TEST_F(PanelContents, TheStrongboxOpensWithItsLockAndTheNoteAndGivesTheKey) {
    ASSERT_NO_FATAL_FAILURE(play(2, 5));
    pickUp(39);
    pickUp(40);
    open(40);
    // The lock's combination: square, diamond, triangle, star (frames 2, 4, 3, 5).
    const int taps[] = {1, 3, 2, 4};
    for (int k = 0; k < 4; ++k)
        for (int t = 0; t < taps[k]; ++t) RUN(*this, "tap panel17.objj.lock.s" + std::to_string(k + 1));
    EXPECT_FALSE(obj(39)->visible()) << "the lock takes the note";
    EXPECT_EQ(slot(1), 40);
    EXPECT_EQ(content(17)->currentFrame(), 1);
    // The note goes at once but the content turns to frame 2 only after 500 ms, so frame 1 is
    // checked first and the wait runs slightly longer than the delay.
    s.wait(520);
    EXPECT_EQ(content(17)->currentFrame(), 2);
    EXPECT_EQ(obj(40)->currentFrame(), 2) << "the strongbox itself shows open";
    RUN(*this, "tap panel17.objj.thing1");
    EXPECT_EQ(obj(1)->child("obj1")->currentFrame(), 2);
    close(17);
    EXPECT_FALSE(obj(40)->visible());
    EXPECT_EQ(slot(1), 1);
    EXPECT_TRUE(main()->fr1);
    expectInvariants("with the key");
}

TEST_F(PanelContents, TheLockContentWithoutALockOffersTheKeyAndChangesItem56sLook) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(56);
    // Placed straight in the room under the name `objj`, the content has no panel round it, so its
    // key is tapped by the room's path and item 56 must still change its look.
    Clip* c = addToRoom("fx.content1553", "objj", 300, 300);
    ASSERT_NE(rt::as<clips::PanelContent>(c), nullptr);
    EXPECT_EQ(c->currentFrame(), 1);
    c->gotoAndStop(2);
    rt().drainScripts();
    EXPECT_TRUE(c->child("thing1")->handCursor);
    EXPECT_EQ(obj(56)->child("obj56")->currentFrame(), 2);
    RUN(*this, "tap bgClip.baseImage.objj.thing1");
    EXPECT_TRUE(main()->n[1]);
}

}  // namespace
}  // namespace inventory_test
