// The item-use rules: every row on its pairs and on no other, the condition of item 32, the three
// socket sets, and what a row does when its clip is missing or its socket is filled.
#include <algorithm>
#include <set>

#include "inventory_test_host.h"

namespace inventory_test {
namespace {

using game::items::Act;
using game::items::Scope;
using game::items::UseRule;

// The spot numbers in use.
const int kSpots[] = {1, 2, 3, 4, 5, 6, 11, 12, 22, 23, 24, 25, 26, 27, 33};

// Plays the table from useRules() against the live play page: a test fills the inventory, selects
// an item, touches a numbered spot, then reads clip frames, slots and the selection. The helpers
// give each trial the same start and a snapshot of the frames of the rows' clips, so that a stray
// movement shows as a difference between two snapshots. Trials within one test share one page, so
// hold() or freshParts() has to come before the touch whose result is checked. The parameterised
// classes below reuse this fixture for the condition of item 32, the socket sets and the rows
// whose clip has been removed.
class Rules : public Host {
protected:
    // The clip a row acts on.
    Clip* target(const UseRule& r) { return r.scope == Scope::Page ? page(r.clip) : room()->find(r.clip); }
    // Every clip that a row could move, with its frame, to see that nothing else moved.
    std::vector<std::pair<std::string, int>> frames() {
        // Rows without a clip name, or whose clip is not found, add no entry, and a clip named by
        // several rows is listed once for each. Two snapshots match index by index only while the
        // same clips can be found.
        std::vector<std::pair<std::string, int>> out;
        for (const UseRule& r : game::items::useRules())
            if (r.clip)
                if (Clip* c = target(r)) out.push_back({r.clip, c->currentFrame()});
        return out;
    }
    // A fired row of page scope leaves its panel content at frame 2, so the contents are sent back
    // by hand. The scripts are drained here so that none queued by the jump runs in the middle of
    // the next trial.
    void resetPanels() {
        for (const char* p : {"panel3.objj", "panel7.objj", "panel10.objj", "panel36.objj"}) page(p)->gotoAndStop(1);
        rt().drainScripts();
    }
    // Item `item` held and selected, with fresh room parts.
    void hold(int item) {
        freshParts();
        resetPanels();
        // Each consumption closes the slots up, so consuming from slot 1 until it reads 0 empties
        // the inventory. The item picked up below then lands in slot 1, where the tests look for
        // it.
        for (int n = slot(1); n; n = slot(1)) consume(n);
        // The n flag survives a consumption, so it is cleared before the same item is picked up
        // again.
        main()->n[size_t(item)] = false;
        pickUp(item);
        select(item);
        // With no panel open a close-up item leaves dummy null, so this also stops a test that
        // holds one. A failed ASSERT leaves only this helper, which is why callers wrap hold() in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(main()->dummy.get(), obj(item));
    }
};

TEST_F(Rules, ThePairsOfTheRowsNeverOverlap) {
    std::set<std::pair<int, int>> seen;
    std::set<int> items;
    int rows = 0;
    for (const UseRule& r : game::items::useRules()) {
        // Rows carry the numbers 1, 2, 3 and so on in table order; the counter checks each number
        // and ends as the row count.
        EXPECT_EQ(r.row, ++rows);
        for (int i : r.items) {
            // insert() reports false for a pair seen before, so two rows taking the same item on
            // the same spot fail here. The same item on another spot is a different pair and is
            // allowed.
            EXPECT_TRUE(seen.insert({i, r.spot}).second) << "item " << i << " on spot " << r.spot;
            items.insert(i);
        }
    }
    EXPECT_EQ(rows, 29);
    EXPECT_EQ(items.size(), 53u) << "the use items";
    for (int i : items) EXPECT_FALSE(game::items::isCloseUp(i)) << i;
    for (int i : {52, 60, 91}) {
        EXPECT_FALSE(game::items::isCloseUp(i));
        EXPECT_FALSE(game::items::isUseItem(i));
    }
    // 53 use items, 44 close-up items and the three numbers above, which belong to neither group,
    // make 100. An item added to one table without adjusting the others breaks the sum.
    EXPECT_EQ(items.size() + game::items::closeUps().size() + 3, 100u);
}

TEST_F(Rules, WithNoItemSelectedASpotDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(play());
    freshParts();
    pickUp(2);
    auto before = frames();
    touchSpot(2);
    // str1 takes the number of the touched spot even with nothing selected, which shows that the
    // touch arrived and that only the use of an item was left out.
    EXPECT_EQ(main()->str1, 2);
    EXPECT_EQ(frames(), before);
    EXPECT_EQ(slot(1), 2);
    EXPECT_TRUE(obj(2)->visible());
    EXPECT_FALSE(main()->fix);
}

// Every row, every item of it: on its spot it moves its clip and consumes the item; on every
// other spot in use, where no other row takes the item, nothing moves and the item stays.
TEST_F(Rules, EveryRowFiresOnItsPairsAndNoOther) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (const UseRule& r : game::items::useRules()) {
        if (r.act == Act::EndingWalk) continue;  // its own test below
        for (int item : r.items) {
            SCOPED_TRACE("row " + std::to_string(r.row) + ", item " + std::to_string(item));
            if (item == 32) continue;  // needs tv, below
            ASSERT_NO_FATAL_FAILURE(hold(item));
            auto before = frames();
            touchSpot(r.spot);
            Clip* c = target(r);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->currentFrame(), 2);
            // At this moment a PlayFrom2 clip in the room is still running. A clip on the page has
            // to stand still at frame 2 whichever act its row names.
            EXPECT_EQ(c->isPlaying(), r.act == Act::PlayFrom2 && r.scope == Scope::Room) << r.clip;
            EXPECT_FALSE(obj(item)->visible());
            EXPECT_EQ(held(), 0);
            EXPECT_EQ(main()->dummy, nullptr);
            // num keeps the item's number after the selection is gone, so it can't be used to tell
            // whether something is selected; dummy can.
            EXPECT_EQ(main()->num, item);
            // Nothing else moved.
            auto after = frames();
            // Several rows may name the clip that just moved, so entries are left out by clip name
            // and not by row.
            for (size_t k = 0; k < after.size(); ++k) {
                if (after[k].first != r.clip) {
                    EXPECT_EQ(after[k], before[k]);
                }
            }

            for (int other : kSpots) {
                // Spot 1 is on the exit door and is exercised by the level key's own test.
                if (other == r.spot || other == 1) continue;
                bool taken = std::any_of(game::items::useRules().begin(), game::items::useRules().end(),
                                         [&](const UseRule& o) { return game::items::takes(o, item, other); });
                // An item may fit more than one spot: item 50, for example, is accepted on spot 4
                // and on spot 5. Such spots are skipped because the item would rightly be consumed
                // there.
                if (taken) continue;
                // A touch that fires nothing still drops the selection, so the item has to be held
                // anew for each spot.
                ASSERT_NO_FATAL_FAILURE(hold(item));
                auto still = frames();
                touchSpot(other);
                EXPECT_EQ(frames(), still) << "spot " << other;
                EXPECT_EQ(slot(1), item) << "spot " << other;
                EXPECT_TRUE(obj(item)->visible()) << "spot " << other;
                EXPECT_EQ(main()->dummy, nullptr) << "spot " << other;
            }
        }
    }
}

// On each spot, an item that no row names for it stays where it is.
TEST_F(Rules, AWrongItemOnASpotOnlyDropsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int spot : kSpots) {
        if (spot == 1) continue;
        std::vector<int> wrong;  // use items that no row takes on this spot
        // Walks the numbers 2, 5, 8 up to 98 and keeps the first six that qualify: a sample of the
        // wrong items, not all of them. The level key, item 1, is never among them.
        for (int i = 2; i <= 100 && wrong.size() < 6; i += 3) {
            bool taken = std::any_of(game::items::useRules().begin(), game::items::useRules().end(),
                                     [&](const UseRule& o) { return game::items::takes(o, i, spot); });
            if (game::items::isUseItem(i) && !taken) wrong.push_back(i);
        }
        // A short list would let the loop below pass after trying too little, so the sample has to
        // be full.
        ASSERT_EQ(wrong.size(), 6u);
        for (int item : wrong) {
            ASSERT_NO_FATAL_FAILURE(hold(item));
            auto before = frames();
            touchSpot(spot);
            EXPECT_EQ(frames(), before) << "item " << item << " on spot " << spot;
            EXPECT_EQ(slot(1), item);
            EXPECT_EQ(main()->dummy, nullptr);
        }
    }
}

TEST_F(Rules, TheLevelKeyOnTheExitDoorStartsTheWalkAndLeavesTheInventoryAtOnce) {
    ASSERT_NO_FATAL_FAILURE(play());
    pickUp(2);
    // Item 2 already holds slot 1, so the key enters slot 2. The three taps take the key, select
    // it and touch the door; the checks follow without a wait, so the key must be gone while the
    // walk has only begun.
    RUN(*this, "tap bgClip.baseImage.thing1\ntap inventory.obj1\ntap bgClip.baseImage.esdoor.hitobj1");
    EXPECT_TRUE(page("stopPanel")->visible());
    EXPECT_EQ(room()->child("boy_mc")->currentFrame(), 2);
    EXPECT_FALSE(obj(1)->visible());
    EXPECT_EQ(slot(1), 2);
    EXPECT_EQ(slot(2), 0);
    EXPECT_EQ(main()->dummy, nullptr);
    EXPECT_EQ(main()->num, 1);
}

// The cases 1, 2 and 5 mark the boundary: frame 1 refuses the item, frame 2 is the first to accept
// it, and frame 5 shows that later frames count as well.
struct TvCase {
    int tvFrame;
    bool fires;
};

class RulesTv : public Rules, public ::testing::WithParamInterface<TvCase> {};

TEST_P(RulesTv, Item32CountsOnlyWhileTheTvShowsFrame2OrLater) {
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(hold(32));
    // hold() asks for fresh room parts, so the frame of tv is set after it.
    room()->child("tv")->gotoAndStop(GetParam().tvFrame);
    touchSpot(2);
    Clip* hitpla = room()->child("hitpla");
    EXPECT_EQ(hitpla->currentFrame(), GetParam().fires ? 2 : 1);
    EXPECT_EQ(hitpla->isPlaying(), GetParam().fires);
    EXPECT_EQ(obj(32)->visible(), !GetParam().fires);
    EXPECT_EQ(slot(1), GetParam().fires ? 0 : 32);
    // The selection goes in both outcomes. A refused item stays in its slot and has to be selected
    // again for another try.
    EXPECT_EQ(main()->dummy, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rules, RulesTv, ::testing::Values(TvCase{1, false}, TvCase{2, true}, TvCase{5, true}),
                         [](const ::testing::TestParamInfo<TvCase>& i) { return "Tv" + std::to_string(i.param.tvFrame); });

// --- the socket sets

struct SocketCase {
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters
    // and digits.
    const char* name;
    const char* holder;             // below the room; "" for the room
    std::vector<const char*> names; // the sockets, by spot 4, 5, 6
    std::vector<int> items;         // the item for each
    // True where the third filling also starts a zoom of the room, which has to be under way
    // before hitpla reaches frame 2.
    bool autoZoom;
};

class RulesSockets : public Rules, public ::testing::WithParamInterface<SocketCase> {};

TEST_P(RulesSockets, TheThirdFillingInAnyOrderStopsHitplaAtFrame2) {
    const SocketCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play());
    // next_permutation() visits all six orders only when it starts from the sorted one. Each index
    // picks socket, item and spot together: in RoomSockets, 2 means item 31 on spot 6 into ct3.
    std::vector<int> order = {0, 1, 2};
    do {
        SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        freshParts();
        // The count is static and would carry over, so it is reset for the final check to read 1
        // for this order alone.
        Probe::born = 0;
        Clip* hitpla = room()->child("hitpla");
        Clip* holder = *c.holder ? room()->find(c.holder) : room();
        for (size_t step = 0; step < 3; ++step) {
            int k = order[step];
            // The inventory is emptied as in hold(), but hold() itself can't be used: its fresh
            // room parts would undo the sockets filled in the earlier steps.
            for (int n = slot(1); n; n = slot(1)) consume(n);
            main()->n[size_t(c.items[size_t(k)])] = false;
            pickUp(c.items[size_t(k)]);
            select(c.items[size_t(k)]);
            touchSpot(4 + k);
            EXPECT_EQ(holder->child(c.names[size_t(k)])->currentFrame(), 2);
            EXPECT_FALSE(obj(c.items[size_t(k)])->visible());
            if (step < 2) {
                EXPECT_EQ(hitpla->currentFrame(), 1) << "after " << step + 1 << " fillings";
                EXPECT_FALSE(rt().tweening(*room()));
            }
        }
        EXPECT_EQ(hitpla->currentFrame(), 2);
        EXPECT_FALSE(hitpla->isPlaying());
        EXPECT_EQ(Probe::born, 1);
        EXPECT_EQ(Probe::sawZoom, c.autoZoom) << "the auto zoom comes first";
        EXPECT_EQ(rt().tweening(*room()), c.autoZoom);
        // Lets a running zoom end before position and scale are put back. A tween still running
        // could go on changing them, and the next order would start from a zoomed room.
        s.wait(1100);
        room()->setPosition(0, 0);
        room()->setScaleX(1);
        room()->setScaleY(1);
    } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RulesSockets,
    ::testing::Values(SocketCase{"RoomSockets", "", {"ct1", "ct2", "ct3"}, {29, 30, 31}, true},
                      SocketCase{"HitplaSockets", "hitpla", {"ct1", "ct2", "ct3"}, {36, 37, 35}, false},
                      SocketCase{"PartsOneEach", "hitpla", {"s1", "s2", "s3"}, {80, 81, 82}, false},
                      SocketCase{"PartsOtherEach", "hitpla", {"s1", "s2", "s3"}, {86, 87, 88}, false},
                      SocketCase{"PartsThatFitAny", "hitpla", {"s1", "s2", "s3"}, {70, 50, 51}, false}),
    [](const ::testing::TestParamInfo<SocketCase>& i) { return std::string(i.param.name); });

TEST_F(Rules, TheFourSocketsOfCupHaveNoTest) {
    ASSERT_NO_FATAL_FAILURE(play());
    freshParts();
    // k pairs items 94 to 97 with spots 24 to 27 and sockets ss1 to ss4: k = 2 puts item 96 on
    // spot 26 into cup.ss3.
    for (int k = 0; k < 4; ++k) {
        pickUp(94 + k);
        select(94 + k);
        touchSpot(24 + k);
        EXPECT_EQ(room()->find("cup.ss" + std::to_string(k + 1))->currentFrame(), 2);
    }
    // Unlike the sets of three, a full set here moves neither cup nor hitpla.
    EXPECT_EQ(room()->child("cup")->currentFrame(), 1);
    EXPECT_EQ(room()->child("hitpla")->currentFrame(), 1);
    EXPECT_EQ(held(), 0);
}

// Mended: a filled socket takes nothing more.
TEST_F(Rules, AFilledSocketLeavesTheItemAndDropsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(play());
    freshParts();
    pickUp(50);
    pickUp(51);
    select(50);
    touchSpot(4);
    ASSERT_EQ(room()->find("hitpla.s1")->currentFrame(), 2);
    // The first use set fix. Cleared here, it can become true again only through the second touch.
    main()->fix = false;
    select(51);
    touchSpot(4);
    EXPECT_EQ(slot(1), 51);
    EXPECT_TRUE(obj(51)->visible());
    EXPECT_EQ(main()->dummy, nullptr);
    EXPECT_FALSE(main()->fix) << "the row did not fire";
    EXPECT_TRUE(traced("items: item 51 on spot 4: hitpla.s1 is filled already"));
    // The room's own socket is filled by moving its frame, with no item used, so frame 2 alone
    // counts as filled. Item 51 still holds slot 1, which puts item 29 in slot 2.
    room()->child("ct1")->gotoAndStop(2);
    pickUp(29);
    select(29);
    touchSpot(4);
    EXPECT_EQ(slot(2), 29);
}

// Mended: a row whose clip is missing does nothing and names the clip.
struct Missing {
    int item, spot;
    const char* remove;  // below the room; "" removes nothing of the room
    const char* panel;   // a panel content to take off the page instead
    // Looked for both in the message of the failed run and in the trace; a part of the line is
    // enough.
    const char* traceText;
};

class RulesMissing : public Rules, public ::testing::WithParamInterface<Missing> {};

TEST_P(RulesMissing, TheRowDoesNotFireAndConsumesNothing) {
    const Missing& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(hold(c.item));
    // Clips are taken away only after hold(), because its reset of the panels needs panel3.objj on
    // the page and its fresh parts would come after the removal.
    if (*c.remove) {
        std::string path = c.remove;
        // The last dot separates the parent from the child: "hitpla.ct1" removes ct1 from hitpla,
        // while "tv", without a dot, is removed from the room itself.
        size_t dot = path.rfind('.');
        Clip* parent = dot == std::string::npos ? room() : room()->find(path.substr(0, dot));
        parent->removeChild(parent->child(dot == std::string::npos ? path : path.substr(dot + 1)));
    }
    if (*c.panel) {
        Clip* content = page(c.panel);
        content->parent()->removeChild(content);
    }
    main()->fix = false;
    spot(c.spot);
    // The headless run fails at the touch, naming the clip.
    app::ScriptOutcome o = s.run("tap bgClip.baseImage.hitobj" + std::to_string(c.spot));
    // The tap goes through s.run() and not touchSpot() because the outcome itself is checked here.
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.message.find("missing name: "), std::string::npos) << o.message;
    EXPECT_NE(o.message.find(c.traceText), std::string::npos) << o.message;
    EXPECT_EQ(slot(1), c.item);
    EXPECT_TRUE(obj(c.item)->visible());
    EXPECT_FALSE(main()->fix);
    EXPECT_EQ(main()->dummy, nullptr);
    EXPECT_TRUE(traced(c.traceText)) << c.traceText;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RulesMissing,
    ::testing::Values(Missing{2, 2, "hitpla", "", "items: item 2 on spot 2: no clip hitpla in the room of level 30"},
                      Missing{61, 11, "cup.hitpla", "", "no clip cup.hitpla in the room"},
                      Missing{36, 4, "hitpla.ct1", "", "no clip hitpla.ct1 in the room"},
                      Missing{32, 2, "tv", "", "items: item 32 on spot 2: no clip tv in the room"},
                      Missing{5, 3, "", "panel3.objj", "items: item 5 on spot 3: no clip panel3.objj on the play page"}),
    [](const ::testing::TestParamInfo<Missing>& i) { return "Item" + std::to_string(i.param.item); });

TEST_F(Rules, Item5SolvesPanel3FromASpot3Anywhere) {
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(hold(5));
    touchSpot(3);  // a spot 3 of the room, not the content's
    Clip* content = page("panel3.objj");
    EXPECT_EQ(content->currentFrame(), 2);
    // Item 6 is not held in this test, yet its clip is there and its look changes. The change is
    // read only after the pending scripts have run.
    rt().drainScripts();
    EXPECT_FALSE(content->isPlaying());
    EXPECT_EQ(obj(6)->child("obj6")->currentFrame(), 2) << "the content changes item 6's look";
    EXPECT_FALSE(obj(5)->visible());
}

TEST_F(Rules, AfterAnotherConsumptionTheUseConsumesExactlyTheSelectedItem) {
    ASSERT_NO_FATAL_FAILURE(play());
    freshParts();
    // The slots start as 7, 2, 8. Consuming item 7 moves item 2 to slot 1 and item 8 to slot 2
    // while item 2 stays selected. A use that remembered slot 2 from the time of the selection
    // would take item 8 instead.
    for (int i : {7, 2, 8}) pickUp(i);
    select(2);
    consume(7);  // a combination rule takes its own item meanwhile
    EXPECT_EQ(main()->dummy.get(), obj(2));
    touchSpot(2);
    EXPECT_EQ(room()->child("hitpla")->currentFrame(), 2);
    EXPECT_EQ(slot(1), 8);
    EXPECT_EQ(slot(2), 0);
    EXPECT_TRUE(obj(8)->visible());
}

}  // namespace
}  // namespace inventory_test
