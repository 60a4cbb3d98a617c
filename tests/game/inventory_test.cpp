// The inventory's bookkeeping on the real play page: picking up into the first free slot,
// consuming and closing up, the next arrow, the level key's look, and the limits of 30 slots.
#include "inventory_test_host.h"

namespace inventory_test {
namespace {

// Checks that slots, item clips and flags agree while items come and go. A pick-up places the
// item's clip on the first free slot and sets its n flag; a consumption hides the clip and moves
// the items behind it one slot down, leaving the flag set. Each clip also carries its slot number
// in the field refid, which a consumption must check against the slot's content before it changes
// anything. Tests call expectInvariants() between steps as well as at the end, so a state that is
// wrong only for a while is caught too.
class Inventory : public Host {};

TEST_F(Inventory, TheFirstPickUpGoesToSlot1AtItsDrawnPlace) {
    ASSERT_NO_FATAL_FAILURE(play());
    expectInvariants("at the start");
    pickUp(8);
    EXPECT_FALSE(room()->child("thing8")->visible());
    EXPECT_TRUE(main()->n[8]);
    EXPECT_EQ(slot(1), 8);
    EXPECT_EQ(obj(8)->x(), pos(1)->x());
    EXPECT_EQ(obj(8)->y(), pos(1)->y());
    EXPECT_EQ(main()->space, 1);
    EXPECT_EQ(main()->dummy, nullptr) << "a pick-up selects nothing";
    expectInvariants("after one pick-up");
}

TEST_F(Inventory, APickUpLeavesTheSelectionAndTheGlowAsTheyAre) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    select(2);
    pickUp(9);
    EXPECT_EQ(main()->dummy.get(), obj(2));
    EXPECT_EQ(obj(2)->filters(), glow());
    EXPECT_EQ(pos(1)->filters(), glow());
    EXPECT_TRUE(obj(9)->filters().empty());
}

TEST_F(Inventory, ConsumingTheThirdOfSixClosesUpInOrderAndDimsTheArrow) {
    ASSERT_NO_FATAL_FAILURE(play());
    const int items[] = {2, 8, 9, 11, 15, 16};
    for (int i : items) {
        pickUp(i);
        expectInvariants("after picking up " + std::to_string(i));
    }
    // Three things change together: with six items inVar1 is true, the arrow is opaque and
    // next_hit is hidden; with five or fewer inVar1 is false, alpha is 0.5 and next_hit is
    // visible.
    EXPECT_TRUE(main()->inVar1);
    EXPECT_EQ(page("next_inv")->alpha(), 1);
    EXPECT_FALSE(page("next_hit")->visible());

    // Items 11, 15 and 16 move from slots 4, 5 and 6 to 3, 4 and 5. Slot 6 becomes free, which is
    // also what dims the arrow.
    consume(9);
    expectInvariants("after consuming the item of slot 3");
    const int after[] = {2, 8, 11, 15, 16, 0};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(slot(k), after[k - 1]) << "slot " << k;
    EXPECT_FALSE(obj(9)->visible());
    EXPECT_TRUE(main()->n[9]) << "the flag stays set";
    // The number is out of date from now on, since slot 3 holds item 11. A later consumption of
    // item 9 may therefore not rely on refid alone.
    EXPECT_EQ(field(obj(9), "refid"), 3) << "the consumed clip keeps its numbers";
    EXPECT_TRUE(main()->fix);
    EXPECT_FALSE(main()->inVar1);
    EXPECT_EQ(page("next_inv")->alpha(), 0.5);
    EXPECT_TRUE(page("next_hit")->visible());
}

TEST_F(Inventory, TheSixthPickUpLightsTheArrowAndTheSeventhChangesNothingMore) {
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(page("next_inv")->alpha(), 0.5) << "drawn dim";
    EXPECT_TRUE(page("next_hit")->visible());
    for (int i : {2, 8, 9, 11, 15}) pickUp(i);
    EXPECT_FALSE(main()->inVar1);
    EXPECT_EQ(page("next_inv")->alpha(), 0.5);
    pickUp(16);
    EXPECT_TRUE(main()->inVar1);
    EXPECT_EQ(page("next_inv")->alpha(), 1);
    EXPECT_FALSE(page("next_hit")->visible());
    // Shown by hand as a marker: lighting the arrow a second time would hide it again and fail the
    // check.
    page("next_hit")->setVisible(true);  // a seventh item leaves the arrow alone
    pickUp(17);
    EXPECT_TRUE(page("next_hit")->visible());
    EXPECT_TRUE(page("prev_inv")->visible());
    EXPECT_EQ(page("prev_inv")->alpha(), 1) << "the previous arrow keeps its drawn look";
}

TEST_F(Inventory, ConsumingTheLastTakenSlotMovesNothing) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i : {2, 8, 9}) pickUp(i);
    // Item 9 is in the last taken slot, so there is nothing behind it to move and only slot 3
    // changes.
    consume(9);
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 8);
    EXPECT_EQ(slot(3), 0);
    expectInvariants("after consuming the last");
}

TEST_F(Inventory, ConsumingTwiceChangesNothingTheSecondTime) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i : {2, 8, 9}) pickUp(i);
    consume(2);
    // Item 2's clip still names slot 1, where item 8 now is. The second call has to notice that
    // the slot holds another item, or it would take item 8 away.
    consume(2);
    EXPECT_EQ(slot(1), 8);
    EXPECT_EQ(slot(2), 9);
    EXPECT_EQ(slot(3), 0);
    EXPECT_TRUE(traced("inventory: no slot holds item 2"));
    expectInvariants("after the second consumption");
}

TEST_F(Inventory, ThirtyItemsFillEverySlotAndTheLastFreesWithoutMoves) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<int> items;
    // Collects the thirty numbers 2 to 31, leaving out the level key.
    for (int i = 2; items.size() < 30; ++i)
        if (i != 52 && i != 60) items.push_back(i);
    // Stops at 29 so that the state with a single free slot is checked before the last one is
    // taken.
    for (size_t k = 0; k < 29; ++k) pickUp(items[k]);
    expectInvariants("with 29");
    pickUp(items[29]);
    EXPECT_EQ(slot(30), items[29]);
    EXPECT_EQ(obj(items[29])->x(), pos(30)->x());
    EXPECT_EQ(obj(items[29])->y(), pos(30)->y());
    expectInvariants("with 30");
    // Slot 30 has none behind it, so closing up has to end here without reading a slot 31.
    consume(items[29]);
    EXPECT_EQ(slot(30), 0);
    EXPECT_EQ(slot(29), items[28]);
    expectInvariants("after consuming slot 30");
}

// Mended: the 31st item is not taken from the room at all.
TEST_F(Inventory, AFullInventoryLeavesTheItemInTheRoomUntouchedAndUnflagged) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i = 2; i <= 31; ++i) pickUp(i);
    ASSERT_EQ(held(), 30);
    pickUp(40);
    Clip* thing = room()->child("thing40");
    EXPECT_TRUE(thing->visible());
    EXPECT_FALSE(main()->n[40]);
    EXPECT_FALSE(obj(40)->visible());
    EXPECT_TRUE(traced("inventory: all 30 slots are taken; thing40 stays in the room"));
    expectInvariants("after the refused pick-up");
    // A freed slot takes it at the next touch.
    consume(5);
    // Item 5 was in slot 4, but the items behind it moved down, so the free slot is the last one
    // and item 40 goes to slot 30. The tap works because the refused item stayed visible in the
    // room.
    RUN(*this, "tap bgClip.baseImage.thing40");
    EXPECT_EQ(slot(30), 40);
    EXPECT_TRUE(main()->n[40]);
    expectInvariants("after the second try");
}

// Mended: an item number already held (left over from the level before) keeps its one slot.
TEST_F(Inventory, PickingUpAnItemThatASlotHoldsSetsItsFlagAndKeepsTheOneSlot) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(8);
    main()->n.fill(false);  // as at the start of the next level of the stage
    // The flag says not yet taken while slot 1 says held. A pick-up that went by the flag alone
    // would put item 2 in slot 3 as well, and one consumption would no longer remove it.
    pickUp(2);
    EXPECT_TRUE(main()->n[2]);
    EXPECT_FALSE(room()->child("thing2")->visible());
    EXPECT_EQ(held(), 2);
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 8);
    expectInvariants("after the second pick-up");
    consume(2);
    EXPECT_EQ(held(), 1);
    EXPECT_FALSE(obj(2)->visible());
    expectInvariants("after consuming it");
}

// Mended: consuming what no slot holds, or through a slot number out of range, changes nothing.
struct Stray {
    const char* name;
    bool rewrite;  // item 8's refid rewritten before it is consumed; else item 11, never held
    // Used only when rewrite is true.
    int refid;
};

class InventoryStray : public Inventory, public ::testing::WithParamInterface<Stray> {};

TEST_P(InventoryStray, ConsumingChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int i : {2, 8, 9}) pickUp(i);
    // Picking up does not need fix; it is cleared so that a true at the end could come only from
    // the consumption.
    main()->fix = false;
    int item = 11;
    if (GetParam().rewrite) {
        item = 8;
        // Item 8 really is in slot 2. The values 0, 31 and -2 lie outside 1 to 30 and must not be
        // used as a slot; 3 is in range but holds item 9, so the slot's content has to be compared
        // too.
        obj(8)->fields().set("refid", std::to_string(GetParam().refid));
    }
    consume(item);
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 8);
    EXPECT_EQ(slot(3), 9);
    EXPECT_TRUE(obj(8)->visible());
    EXPECT_FALSE(main()->fix);
}

INSTANTIATE_TEST_SUITE_P(Inventory, InventoryStray,
                         ::testing::Values(Stray{"NeverPickedUp", false, 0}, Stray{"SlotZero", true, 0},
                                           Stray{"Slot31", true, 31}, Stray{"SlotMinus2", true, -2},
                                           Stray{"AnotherItemsSlot", true, 3}),
                         [](const ::testing::TestParamInfo<Stray>& i) { return std::string(i.param.name); });

// In each case the level differs from the stage, so a look that followed the level would fail:
// stage 2 with level 5 has to show frame 2.
struct KeyLook {
    int stage;
    int level;
};

class InventoryKey : public Inventory, public ::testing::WithParamInterface<KeyLook> {};

TEST_P(InventoryKey, TheKeysLookShowsTheStage) {
    ASSERT_NO_FATAL_FAILURE(play(GetParam().stage, GetParam().level));
    RUN(*this, "tap bgClip.baseImage.thing1");
    EXPECT_EQ(slot(1), 1);
    EXPECT_EQ(obj(1)->child("obj1")->currentFrame(), GetParam().stage);
    EXPECT_FALSE(obj(1)->child("obj1")->isPlaying());
    expectInvariants("with the key");
}

INSTANTIATE_TEST_SUITE_P(Inventory, InventoryKey,
                         ::testing::Values(KeyLook{1, 3}, KeyLook{2, 5}, KeyLook{3, 7}, KeyLook{4, 2}),
                         [](const ::testing::TestParamInfo<KeyLook>& i) { return "Stage" + std::to_string(i.param.stage); });

TEST_F(Inventory, ALookSentToFrame2StaysThereThroughConsumingAndPickingUpAgain) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(6);
    // The frame belongs to the item's own clip, which consuming only hides. Neither that nor the
    // next pick-up may send it back to frame 1.
    obj(6)->child("obj6")->gotoAndStop(2);
    consume(6);
    main()->n[6] = false;
    pickUp(6);
    EXPECT_EQ(slot(1), 6);
    EXPECT_EQ(obj(6)->child("obj6")->currentFrame(), 2);
}

TEST_F(Inventory, DroppingTheSelectionRemovesEveryGlow) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    pickUp(8);
    select(8);
    // A value other than 1, so that the return to full opacity can be seen.
    obj(8)->setAlpha(0.4);
    main()->fix = false;
    main()->stagefix(main()->fix);
    EXPECT_EQ(main()->dummy, nullptr);
    EXPECT_EQ(obj(8)->alpha(), 1) << "without fix, the selected item is made opaque";
    // All 30 slots and all 100 item clips are looked at, not just slot 2 and item 8, so a glow
    // left anywhere else fails as well.
    for (int k = 1; k <= 30; ++k) EXPECT_TRUE(pos(k)->filters().empty()) << k;
    for (int n = 1; n <= 100; ++n) EXPECT_TRUE(obj(n)->filters().empty()) << n;
}

}  // namespace
}  // namespace inventory_test
