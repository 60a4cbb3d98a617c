// Item holders and the blinking clip: every catalogue row, in its own drawing, in the room of a
// level scene.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "clips/holders.h"
#include "clips/swappzz.h"
#include "app/classes.h"
#include "tests/fixtures/clips_switches/clip_host.h"

namespace clips {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// HolderRow. With it a failing parameterized case names its class; without it the report would
// show a bare pointer value.
inline void PrintTo(const HolderRow* r, std::ostream* os) {
    *os << r->className;
}
}  // namespace clips

namespace {

using clip_host::Host;
using clip_host::thing;
using clips::HolderRow;
using clips::Wiring;
using rt::Clip;

// The expected classes are written out by hand, so the catalogue is checked against something
// other than itself. A new holder class needs an entry here as well as a row, or the comparison of
// the two sets fails.
const char* const kHolderClasses[] = {"ghnbhn_1177",      "gvbh_123",  "hgb_1131",   "jnhmkjnk_1347", "lo__locopy2_1210",
                                      "mbhk_1222",        "nbvcbv_387", "nxfmm_291", "sgrth_1346"};
const char* const kBlinkClass = "ukukuhkhu_1077";

// The pointers go on to serve as test parameters after this loop has ended, so the catalogue's
// rows must stay at the same address for the whole run.
std::vector<const HolderRow*> rows() {
    std::vector<const HolderRow*> out;
    for (const HolderRow& r : clips::holderCatalogue()) out.push_back(&r);
    return out;
}

// GoogleTest takes this as the suffix of the test's name, which must be unique and made of
// letters, digits and underscores only. A class name with another character or a repeated row
// would stop the run at registration.
std::string rowName(const testing::TestParamInfo<const HolderRow*>& info) {
    return info.param->className;
}

// A 0 in a row's items marks an unused place and is dropped, while the others keep their order:
// 29, 30, 31, 0 gives a list of three.
std::vector<int> items(const HolderRow& r) {
    std::vector<int> out;
    for (int i : r.items)
        if (i) out.push_back(i);
    return out;
}

TEST(HolderCatalogue, EveryClassHasARowAndEveryRowAClass) {
    std::set<std::string> listed(std::begin(kHolderClasses), std::end(kHolderClasses)), inRows;
    rt::ClassRegistry reg;
    game::registerGameClasses(reg);
    int atOnce = 0;
    for (const HolderRow& r : clips::holderCatalogue()) {
        // insert reports false in second when the name is already there, which is how two rows for
        // one class are caught.
        EXPECT_TRUE(inRows.insert(r.className).second) << r.className;
        EXPECT_TRUE(listed.count(r.className)) << "row " << r.className << " is no item holder";
        auto made = reg.make(r.className);
        auto* c = rt::as<clips::ItemHolder>(made.get());
        // ASSERT rather than EXPECT, because the next line dereferences c.
        ASSERT_NE(c, nullptr) << r.className;
        // Addresses are compared, not contents: the clip must refer to the catalogue's own row,
        // and an equal copy would fail.
        EXPECT_EQ(&c->row(), &r);
        EXPECT_GE(items(r).size(), 1u);
        EXPECT_LE(items(r).size(), 4u);
        atOnce += r.wiring == Wiring::AtOnce;
    }
    // The loop has only shown that each row is listed; this also catches a listed class that has
    // no row.
    EXPECT_EQ(inRows, listed);
    EXPECT_EQ(atOnce, 1);
    ASSERT_EQ(clips::blinkCatalogue().size(), 1u);
    EXPECT_STREQ(clips::blinkCatalogue()[0].className, kBlinkClass);
    auto blink = reg.make(kBlinkClass);
    EXPECT_NE(rt::as<clips::BlinkingClip>(blink.get()), nullptr);
}

// A level of 0 means the row is tied to no room and is left out. Comparing whole sets makes an
// extra tie fail just like a missing one.
TEST(HolderCatalogue, TheRoomsTheRulesFix) {
    std::set<std::string> got;
    for (const HolderRow& r : clips::holderCatalogue())
        if (r.level) got.insert(std::string(r.className) + ": " + std::to_string(r.level));
    EXPECT_EQ(got, (std::set<std::string>{"gvbh_123: 97", "lo__locopy2_1210: 34"}));
}

// Each class has its own drawing; a room may add looks of its own for the same behaviour.
TEST(HolderCatalogue, EachClassHasItsDrawingInTheGame) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    std::vector<std::string> all(std::begin(kHolderClasses), std::end(kHolderClasses));
    all.push_back(kBlinkClass);
    for (auto& cls : all) {
        int count = 0;
        clip_host::symbolOf(*lib, cls, &count);
        EXPECT_GE(count, 1) << cls;
        // The symbol's name is a prefix plus the class, so gvbh_123 is looked up as
        // holder.gvbh_123, while the blinking clip takes the blink. prefix.
        const rt::Symbol* own = lib->find((cls == kBlinkClass ? "blink." : "holder.") + cls);
        ASSERT_NE(own, nullptr) << cls;
        EXPECT_EQ(own->className, cls);
    }
}

class HolderRowTest : public ::testing::TestWithParam<const HolderRow*> {
protected:
    Host h;
    const HolderRow& row() const { return *GetParam(); }
};

TEST_P(HolderRowTest, ItsDrawingCarriesWhatItsRowNeeds) {
    const rt::Symbol* sym = clip_host::symbolOf(h.rt().library(), row().className);
    ASSERT_NE(sym, nullptr);
    auto kids = clip_host::namedChildren(*sym);
    std::set<std::string> want;
    for (int i : items(row())) want.insert(thing(i));
    if (row().doneOffer) want.insert(thing(row().doneOffer));
    if (row().carries) want.insert(row().carries);
    // The sets must be equal, so a named child that the row does not mention fails the test too.
    EXPECT_EQ(clip_host::names(kids), want);
    // A doneFrame of 0 stands for a holder without a done state, whose drawing has a single frame.
    EXPECT_EQ(sym->frames, row().doneFrame ? row().doneFrame : 1);
    for (int i : items(row())) {
        const clip_host::Named* k = clip_host::named(kids, thing(i));
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->span.first == 1 && k->span.last == 0) << thing(i) << " lies there from frame 1 on, one instance";
        EXPECT_EQ(k->places, 1);
    }
    if (row().doneOffer) {
        const clip_host::Named* k = clip_host::named(kids, thing(row().doneOffer));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->span.first, row().doneFrame);
    }
}

TEST_P(HolderRowTest, FrameOneWiresItsItemsAfterZeroMillisecondsOrAtOnce) {
    Clip* c = h.add(row().className);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
    bool now = row().wiring == Wiring::AtOnce;
    // Checked before any tick: an AtOnce row must already be wired here, and any other row must
    // not be, so wiring too early fails as well.
    for (int i : items(row())) EXPECT_EQ(Host::wired(c->child(thing(i))), now) << thing(i) << " before the timer turn";
    h.rt().tick();
    for (int i : items(row())) EXPECT_TRUE(Host::wired(c->child(thing(i)))) << thing(i);
    if (row().doneOffer) {
        // The done offer is placed from doneFrame on, so on frame 1 the child does not exist at
        // all, rather than being hidden.
        EXPECT_EQ(c->child(thing(row().doneOffer)), nullptr);
    }
    if (row().carries) {
        EXPECT_NE(rt::as<clips::swappzz>(c->child(row().carries)), nullptr) << "tt is the tile puzzle";
    }
}

TEST_P(HolderRowTest, TakingItsItemsLeavesTheHolderAsItIs) {
    Clip* c = h.add(row().className);
    h.rt().tick();
    auto list = items(row());
    // Taken last to first: each goes into the next free slot, in the order picked.
    for (size_t k = list.size(); k-- > 0;) {
        Clip* t = c->child(thing(list[k]));
        ASSERT_TRUE(h.tap(t)) << thing(list[k]);
        EXPECT_FALSE(t->visible());
        EXPECT_TRUE(h.main()->n[size_t(list[k])]);
        // With three items, k runs 2, 1, 0 and the slots are 3 - 2 = 1, then 2, then 3.
        EXPECT_EQ(h.slotOf(list[k]), int(list.size() - k));
        for (size_t j = 0; j < k; ++j) EXPECT_TRUE(Host::wired(c->child(thing(list[j])))) << "the others stay";
    }
    // The wait gives any delayed reaction to the last pick time to show before the frame is
    // checked.
    h.wait(500);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Holder, HolderRowTest, ::testing::ValuesIn(rows()), rowName);

TEST(HolderDone, ThePedestalOffersTheKeyOnlyWhenSentToFrameTwo) {
    Host h;
    Clip* c = h.add("hgb_1131");
    h.rt().tick();
    for (int i : {29, 30, 31}) ASSERT_TRUE(h.tap(c->child(thing(i))));
    h.wait(1000);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_EQ(c->child("thing1"), nullptr) << "taking its items does not open it";
    // Frame 2 is reached in two ways in this test: here by a direct stop, and below by playing
    // into it on a second instance, where the frame itself has to halt the clip.
    h.stopAt(c, 2);
    EXPECT_TRUE(Host::wired(c->child("thing1"))) << "at once";
    for (int i : {29, 30, 31}) EXPECT_FALSE(c->child(thing(i))->visible()) << "taken items stay taken";
    Clip* played = h.add("hgb_1131", 400, 40);
    h.playFrom(played, 2);
    EXPECT_FALSE(played->isPlaying()) << "its done frame stops it";
    EXPECT_TRUE(Host::wired(played->child("thing1")));
}

TEST(HolderDone, ThePedestalAsTheRoomsHitplaOpensWhenItsOwnItemsFillTheRoomsSockets) {
    Host h;
    Clip* pedestal = h.add("hgb_1131", 40, 40, "hitpla");
    // Each pair is the instance name in the room and the class to create. The instance name is
    // what roomClip looks up later.
    const char* sockets[][2] = {{"ct1", "awrtedy_811"}, {"ct2", "_5r7u5tui_296"}, {"ct3", "dryhrftkji_401"}};
    for (int k = 0; k < 3; ++k) h.add(sockets[k][1], 300 + 90 * k, 300, sockets[k][0]);
    h.rt().tick();
    for (int item : {29, 30, 31}) ASSERT_TRUE(h.tap(pedestal->child(thing(item))));
    for (int k = 0; k < 3; ++k) {
        h.select(29 + k);
        // Socket k takes item 29 + k through its child hitobj(4 + k): ct1 takes 29 on hitobj4, ct2
        // takes 30 on hitobj5, ct3 takes 31 on hitobj6.
        ASSERT_TRUE(h.tap(h.roomClip(sockets[k][0])->child("hitobj" + std::to_string(4 + k))));
        EXPECT_EQ(h.roomClip(sockets[k][0])->currentFrame(), 2);
        // The pedestal is checked after each socket, so opening after one or two filled sockets
        // fails as surely as not opening after the third.
        EXPECT_EQ(pedestal->currentFrame(), k == 2 ? 2 : 1);
    }
    EXPECT_TRUE(Host::wired(pedestal->child("thing1")));
    EXPECT_TRUE(h.rt().tweening(*h.room())) << "and the view swings to the auto zoom";
}

// --- the blinking clip

class Blink : public ::testing::Test {
protected:
    Host h;
    Clip* blink = nullptr;
    void SetUp() override {
        blink = h.add(kBlinkClass);
        ASSERT_NE(blink, nullptr);
    }
    // Ticks for `ms` and returns the times (from now) at which the frame changed.
    std::vector<double> changes(double ms) {
        // The clip is sampled once per tick, so a time is that of the tick on which the change was
        // seen, and two changes within one tick would count as one at most. The call also moves
        // the host's clock on by at least ms.
        std::vector<double> out;
        double start = h.rt().now();
        int frame = blink->currentFrame();
        while (h.rt().now() < start + ms) {
            h.rt().tick();
            if (blink->currentFrame() != frame) out.push_back(h.rt().now() - start), frame = blink->currentFrame();
        }
        return out;
    }
};

TEST_F(Blink, SwapsItsFramesEveryThreeHundredMilliseconds) {
    EXPECT_EQ(blink->currentFrame(), 1);
    EXPECT_FALSE(blink->isPlaying());
    EXPECT_EQ(h.rt().pendingTimers(), 1u);
    auto at = changes(3000);
    // Ten changes would fit into 3000 ms without delay. Each gap can stretch by up to a frame,
    // since the next step is timed from the late one, so the count has a lower floor.
    ASSERT_GE(at.size(), 8u);
    double frame = h.rt().frameMs(), prev = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        // A timer fires on the first tick at or after its due time.
        EXPECT_GE(at[k] - prev, 300 - 1e-6) << "change " << k;
        EXPECT_LT(at[k] - prev, 300 + frame + 1e-6) << "change " << k;
        prev = at[k];
    }
    EXPECT_FALSE(blink->isPlaying());
    EXPECT_EQ(h.rt().pendingTimers(), 1u) << "exactly one step is pending at any moment";
}

TEST_F(Blink, TouchesAndPickingDoNotChangeItsRhythm) {
    auto quiet = changes(1500);
    Host other;  // the same clip in a room where the player is busy
    Clip* b = other.add(kBlinkClass);
    Clip* holder = other.add("gvbh_123", 300, 40);
    std::vector<double> busy;
    double start = other.rt().now();
    int frame = b->currentFrame();
    int k = 94;
    while (other.rt().now() < start + 1500) {
        other.rt().tick();
        // One item is tried on every fifth tick, from 94 up to 97; after that only the presses on
        // the blinking clip go on.
        if (k <= 97 && other.rt().ticks() % 5 == 0) other.tap(holder->child(thing(k++)));
        other.rt().pointerDown(other.middle(b));
        other.rt().pointerUp(other.middle(b));
        if (b->currentFrame() != frame) busy.push_back(other.rt().now() - start), frame = b->currentFrame();
    }
    // The times are compared exactly, without tolerance. Each list counts from its own host's
    // start, and both clips are watched from the moment they are added, so the two clocks have to
    // advance in the same steps.
    EXPECT_EQ(busy, quiet);
    EXPECT_GT(k, 94) << "the player did pick items meanwhile";
}

TEST_F(Blink, ItsTimersEndWithIt) {
    // 450 ms lies past the first change and before the second can fall due at 600, so a step is
    // certain to be pending when the clip is removed.
    changes(450);
    int frame = blink->currentFrame();
    ASSERT_EQ(h.rt().pendingTimers(), 1u);
    // This handle keeps the clip alive after the room lets go of it, so its frame can still be
    // read at the end.
    rt::ClipPtr keep = blink->self();
    h.room()->removeChild(blink);
    EXPECT_EQ(h.rt().pendingTimers(), 0u) << "its pending step went with it";
    h.wait(1500);
    EXPECT_EQ(keep->currentFrame(), frame) << "no step ran on a clip that left its room";
}

TEST_F(Blink, TheChainEndsWhenItsSceneLeaves) {
    changes(700);
    rt::ClipPtr scene = h.main()->bgClip;
    rt::ClipPtr keep = blink->self();
    int frame = blink->currentFrame();
    // Here the scene is removed and not the clip, so ending the timers has to reach the clips
    // inside it.
    h.s.root()->removeChild(scene.get());
    EXPECT_EQ(h.rt().pendingTimers(), 0u);
    h.wait(1500);
    EXPECT_EQ(keep->currentFrame(), frame);
}

}  // namespace
