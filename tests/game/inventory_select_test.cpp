// Selecting items with the glow, and the close-up panels: opening, the plain close and the
// key-consuming closes of panels 17, 19 and 23.
#include "inventory_test_host.h"

namespace inventory_test {
namespace {

using game::items::closeUpOfItem;

// Touches items and panel buttons on the play page and reads back the selection, the glows and the
// panel positions. A use item becomes main()->dummy and lights itself and its slot; a close-up
// item, when no panel is open, leaves dummy null, sets panelvar1 and slides its panel in. Flags
// change at the touch but the panel needs about half a second, so a resting place is checked only
// after a wait of 520 ms. A close normally shows the item again, except when no slot holds it or
// when the level key has changed what panels 17, 19 and 23 do.
class Selection : public Host {
protected:
    Clip* panel(int k) { return page("panel" + std::to_string(k)); }
    void close(int k) { RUN(*this, "tap panel" + std::to_string(k) + ".close1"); }
    // Opens the panel of close-up item `item` and lets it slide in.
    void open(int item) {
        select(item);
        s.wait(520);
    }
    void expectAt(Clip* p, double x, double y) {
        EXPECT_NEAR(p->x(), x, 0.01) << p->name();
        EXPECT_NEAR(p->y(), y, 0.01) << p->name();
    }
};

TEST_F(Selection, TouchingItemsMovesTheGlowAndTouchingTheHeldOneAgainKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(8);
    select(2);
    EXPECT_EQ(main()->dummy.get(), obj(2));
    EXPECT_EQ(main()->num, 2);
    EXPECT_EQ(field(obj(2), "id"), 2);
    // The glow is set in two places, on the item's clip and on the clip of its slot, and both have
    // to be cleared when the selection moves.
    EXPECT_EQ(obj(2)->filters(), glow());
    EXPECT_EQ(pos(1)->filters(), glow());
    EXPECT_EQ(main()->glowVarh, (rt::Glow{0xFFFFFF, 7, 7, 7, 7, 7, false, false}));

    select(8);
    EXPECT_EQ(main()->dummy.get(), obj(8));
    EXPECT_EQ(main()->num, 8);
    EXPECT_TRUE(obj(2)->filters().empty());
    EXPECT_TRUE(pos(1)->filters().empty());
    EXPECT_EQ(obj(8)->filters(), glow());
    EXPECT_EQ(pos(2)->filters(), glow());

    select(8);
    EXPECT_EQ(main()->dummy.get(), obj(8));
    EXPECT_EQ(obj(8)->filters(), glow());
    EXPECT_EQ(pos(2)->filters(), glow());
    expectInvariants("after selecting");
}

TEST_F(Selection, TheSlotGlowStaysOnItsSlotWhenAConsumptionElsewhereMovesTheItem) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i : {2, 8, 9}) pickUp(i);
    // The slots hold 2, 8, 9, so item 9 is selected in slot 3. Consuming item 2 moves it to slot
    // 2, and slot 3 keeps its glow although it is now empty.
    select(9);
    consume(2);
    EXPECT_EQ(slot(2), 9);
    EXPECT_EQ(main()->dummy.get(), obj(9)) << "a consumption leaves the selection";
    EXPECT_EQ(obj(9)->filters(), glow()) << "the item's glow moves with it";
    EXPECT_EQ(pos(3)->filters(), glow()) << "the slot's glow stays where it was put";
    EXPECT_TRUE(pos(2)->filters().empty());
}

TEST_F(Selection, ACloseUpItemOpensItsPanelInHalfASecondAndSelectsNothing) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(3);
    // Item 2 is selected first so that the opening has a selection to drop and a glow to move from
    // slot 1 to slot 2.
    select(2);
    Clip* p1 = panel(1);
    expectAt(p1, 523.3, 1495.2);  // drawn at its parking place
    select(3);
    EXPECT_FALSE(obj(3)->visible()) << "the item leaves its slot while its panel is open";
    EXPECT_EQ(slot(2), 3) << "and keeps the slot";
    EXPECT_EQ(pos(2)->filters(), glow()) << "the slot keeps the glow";
    EXPECT_TRUE(pos(1)->filters().empty());
    EXPECT_EQ(main()->dummy, nullptr);
    // num takes the number of the touched item even though nothing ends up selected.
    EXPECT_EQ(main()->num, 3);
    EXPECT_TRUE(main()->panelvar1);
    RUN(*this, "expect ophide visible yes\nexpect panel_stop visible yes");
    // After 250 ms the panel has to be strictly between its two places, which rules out a jump.
    // The 270 ms that follow make 520, just past the end of the slide.
    s.wait(250);
    EXPECT_LT(p1->y(), 1495.2);
    EXPECT_GT(p1->y(), 329.2);
    s.wait(270);
    expectAt(p1, 563.3, 329.2);
    expectInvariants("with the panel open", 3);
}

TEST_F(Selection, WhileAPanelIsOpenItemsAreSelectedAndAnotherCloseUpOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i : {6, 4, 2}) pickUp(i);
    open(6);
    select(2);
    EXPECT_EQ(main()->dummy.get(), obj(2));
    select(4);
    EXPECT_EQ(main()->dummy.get(), obj(4)) << "selected like a use item";
    EXPECT_TRUE(obj(4)->visible());
    // A whole slide's time passes before panel 2 is checked; without it a panel that had wrongly
    // begun to open could still be close to its parking place.
    s.wait(520);
    expectAt(panel(2), 523.3, 1495.2);
    // The room lies under the shade; the spot of the open panel's content takes the touch.
    RUN(*this, "tap panel3.objj.hitobj3");
    EXPECT_EQ(main()->dummy, nullptr);
    EXPECT_EQ(slot(2), 4) << "no rule takes a close-up item";
    EXPECT_EQ(page("panel3.objj")->currentFrame(), 1);
}

TEST_F(Selection, APlainCloseShowsTheItemAgainWithoutGlowInItsSlot) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(7);
    open(7);
    // Gives the close a selection to drop. The slot glow moves from slot 2, where the opening put
    // it, to slot 1, so the check of all 30 slots below covers both.
    select(2);
    close(4);
    EXPECT_FALSE(main()->panelvar1);
    EXPECT_EQ(main()->dummy, nullptr) << "closing drops the selection";
    RUN(*this, "expect ophide visible no\nexpect panel_stop visible no");
    EXPECT_TRUE(obj(7)->visible());
    EXPECT_TRUE(obj(7)->filters().empty());
    for (int k = 1; k <= 30; ++k) EXPECT_TRUE(pos(k)->filters().empty()) << k;
    EXPECT_EQ(slot(2), 7);
    // The flags and the item above are already settled while the panel is still sliding out; only
    // its position needs the wait.
    s.wait(520);
    expectAt(panel(4), 523.3, 1495.2);
    expectInvariants("after the close");
}

// Mended: an item consumed while its panel is open stays out of the inventory after the close.
TEST_F(Selection, APlainCloseShowsTheItemOnlyWhileASlotHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(7);
    open(7);
    // The item is hidden while its panel is open but still has its slot, so it can be consumed.
    // The close must then look at the slots before showing it.
    consume(7);
    close(4);
    EXPECT_FALSE(obj(7)->visible());
    expectInvariants("after the close");
}

TEST_F(Selection, OpeningAPanelManyTimesKeepsOneCloseHandler) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(3);
    // Were a handler added at each opening, three rounds would leave three of them and one tap
    // would run the close three times.
    for (int round = 0; round < 3; ++round) {
        open(3);
        close(1);
    }
    EXPECT_EQ(panel(1)->child("close1")->listenerCount(rt::EventType::Click), 1u);
    open(3);
    s.fakes().trace.lines.clear();
    close(1);
    EXPECT_FALSE(main()->panelvar1);
    EXPECT_TRUE(obj(3)->visible());
}

TEST_F(Selection, ACloseDuringTheSlideInStartsTheSlideOutAtOnce) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(3);
    select(3);
    s.wait(300);
    // The two bounds make sure that the tap really comes in the middle of the slide; on a panel
    // already at rest this test would prove nothing.
    ASSERT_GT(panel(1)->y(), 340) << "still sliding in";
    ASSERT_LT(panel(1)->y(), 1000) << "still sliding in";
    close(1);
    EXPECT_FALSE(main()->panelvar1);
    // Counted from the tap, this is enough for the whole way back. A slide-in still at work would
    // keep the panel from its parking place.
    s.wait(520);
    expectAt(panel(1), 523.3, 1495.2);
}

struct OpenCase {
    int item;
};

class SelectionEveryPanel : public Selection, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SelectionEveryPanel, OpensAtItsPlaceAndParksAtItsOwn) {
    const auto* cu = closeUpOfItem(GetParam().item);
    ASSERT_NE(cu, nullptr);
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(cu->item);
    open(cu->item);
    Clip* p = panel(cu->panel);
    expectAt(p, cu->openX, cu->openY);
    ASSERT_NE(p->child("close1"), nullptr);
    // Over the room, and clear of the inventory.
    rt::Rect b = p->bounds(&rt().stage());
    // The bounds are measured on the stage, so they include where the panel lies and not just its
    // size.
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_LE(b.x + b.w, 1147);
    EXPECT_LE(b.y + b.h, 659);
    if (cu->close == game::items::Close::Plain) {
        close(cu->panel);
    } else {
        RUN(*this, "tap panel" + std::to_string(cu->panel) + ".close1");
    }
    s.wait(520);
    expectAt(p, cu->parkX, cu->parkY);
    // The level key is never picked up here, so the closes of panels 17, 19 and 23 have to behave
    // like a plain one.
    EXPECT_TRUE(obj(cu->item)->visible()) << "without the key every close shows the item again";
    for (int k : {30, 43}) expectAt(panel(k), k == 30 ? 530.3 : 530.3, k == 30 ? 6095.2 : 9095.2);
}

// One case for each row of the table, so a new close-up item is covered without a change here. It
// runs while the tests are being registered, before a fixture exists, so it may use nothing of the
// page.
std::vector<OpenCase> everyCloseUp() {
    std::vector<OpenCase> v;
    for (const auto& c : game::items::closeUps()) v.push_back({c.item});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Selection, SelectionEveryPanel, ::testing::ValuesIn(everyCloseUp()),
                         [](const ::testing::TestParamInfo<OpenCase>& i) { return "Item" + std::to_string(i.param.item); });

// --- the key-consuming closes

struct KeyClose {
    int item, panel;
    bool twoFlag;  // fr2 (panel 23), else fr1
    // True when the consuming close also stores the item's number in num; of the three, only panel
    // 23 does.
    bool writesNum;
};

class SelectionKeyClose : public Selection, public ::testing::WithParamInterface<KeyClose> {};

TEST_P(SelectionKeyClose, ShowsTheItemBeforeTheKeyAndConsumesItOnceAfter) {
    const KeyClose& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    // Items 2 and 8 stand before and behind the close-up item, and the key comes last. The slots
    // go from 2, item, 8, 1 to 2, 8, 1, 0, which shows both the gap closing and the order kept.
    pickUp(2);
    pickUp(c.item);
    pickUp(8);
    open(c.item);
    close(c.panel);
    EXPECT_TRUE(obj(c.item)->visible()) << "before the key, the close shows the item again";
    EXPECT_FALSE(main()->fr1 || main()->fr2);

    RUN(*this, "tap bgClip.baseImage.thing1");
    ASSERT_TRUE(main()->n[1]);
    open(c.item);
    // Opening has just set num to this item's number. Another value is written over it so that the
    // check below can tell whether the close writes it again.
    main()->num = 77;
    close(c.panel);
    EXPECT_FALSE(obj(c.item)->visible());
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 8) << "the items behind move one slot down";
    EXPECT_EQ(slot(3), 1);
    EXPECT_EQ(slot(4), 0);
    EXPECT_EQ(c.twoFlag ? main()->fr2 : main()->fr1, true);
    EXPECT_EQ(c.twoFlag ? main()->fr1 : main()->fr2, false);
    EXPECT_EQ(main()->num, c.writesNum ? c.item : 77);
    EXPECT_TRUE(main()->fix);
    EXPECT_TRUE(main()->n[size_t(c.item)]) << "the flag stays set";
    expectInvariants("after the consuming close");
}

INSTANTIATE_TEST_SUITE_P(Selection, SelectionKeyClose,
                         ::testing::Values(KeyClose{40, 17, false, false}, KeyClose{43, 19, false, false},
                                           KeyClose{56, 23, true, true}),
                         [](const ::testing::TestParamInfo<KeyClose>& i) { return "Panel" + std::to_string(i.param.panel); });

TEST_F(Selection, AfterPanel17ConsumedPanel19KeepsItsItemHiddenInItsSlot) {
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    pickUp(40);
    pickUp(43);
    RUN(*this, "tap bgClip.baseImage.thing1");
    open(40);
    close(17);
    // Panel 17's close has consumed item 40 and set fr1, which moves item 43 to slot 1. Panel 19's
    // close then finds fr1 already set and neither consumes item 43 nor shows it.
    ASSERT_TRUE(main()->fr1);
    open(43);
    close(19);
    EXPECT_FALSE(obj(43)->visible());
    EXPECT_EQ(slot(1), 43) << "fr1 is spent for this level: the item keeps its slot";
    EXPECT_FALSE(main()->panelvar1);
}

TEST_F(Selection, PanelsThirtyAndFortyThreeBelongToNoItem) {
    EXPECT_EQ(game::items::closeUpOfPanel(30), nullptr);
    EXPECT_EQ(game::items::closeUpOfPanel(43), nullptr);
    EXPECT_EQ(game::items::closeUps().size(), 44u);
    ASSERT_NO_FATAL_FAILURE(play());
    // Both panels are on the page although the table has no entry for them, and they stay at their
    // drawn places.
    expectAt(panel(30), 530.3, 6095.2);
    expectAt(panel(43), 530.3, 9095.2);
}

// Mended: a panel left open with the page does not block the panels of the next choice.
TEST_F(Selection, ChoosingALevelAgainAfterLeavingWithAPanelOpenOpensPanelsAgain) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(3);
    open(3);
    ASSERT_TRUE(main()->panelvar1);
    // The page is left without a close, so panelvar1 is still true at this point. The scripts are
    // drained after each change of page so that those of the new page have run before the next
    // step.
    main()->gotoAndStop("startpage");
    rt().drainScripts();
    main()->refreshfun();
    main()->gotoAndStop("playpage");
    rt().drainScripts();
    s.wait(50);
    EXPECT_FALSE(main()->panelvar1);
    pickUp(3);
    select(3);
    // With panelvar1 left over from before, item 3 would be selected like a use item and dummy
    // would point to it. The two checks together tell an opening from a selection.
    EXPECT_TRUE(main()->panelvar1);
    EXPECT_EQ(main()->dummy, nullptr);
    s.wait(520);
    expectAt(panel(1), 563.3, 329.2);
}

}  // namespace
}  // namespace inventory_test
