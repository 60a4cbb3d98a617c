// Reveal clips: every catalogue row, in its own drawing, in the room of a level scene.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "clips/reveal.h"
#include "app/classes.h"
#include "tests/fixtures/clips_switches/clip_host.h"

namespace clips {
// Checks the reveal clips from three sides: the catalogue against the class registry, the drawings
// in the game's content, and live clips in a test room. The parameterized suites take pointers to
// catalogue rows, so one test body serves each form, with the row supplying the frames, sockets
// and reward to expect. A live test adds the clip to its own Host, moves it to its done frame by
// waiting, by a direct stop or by filling its sockets, then looks for a wired reward. The printers
// and name functions make a failure show the class name.
inline void PrintTo(const RevealRow* r, std::ostream* os) {
    *os << r->className;
}
}  // namespace clips

namespace {

struct SocketRoad;
// GoogleTest finds this by argument-dependent lookup, so it has to live in the same namespace as
// the type; otherwise a failing parameter may be shown as raw bytes.
void PrintTo(const SocketRoad& r, std::ostream* os);

using clip_host::Host;
using clip_host::thing;
using clips::RevealForm;
using clips::RevealRow;
using rt::Clip;
using rt::EventType;

// Kept apart from the catalogue on purpose: comparing the two sets exposes both a class without a
// row and a row without a class.
const char* const kRevealClasses[] = {"fgfvgcopy4_1355", "fgfvgcopy5_1528", "hjjnmk_810",
                                      "nhjmh_295",       "jnhj_1025",       "gbhcopy4_106"};

// A null filter keeps every row. The result points into the catalogue and is held as test
// parameters, so the catalogue's rows must stay in place for the whole run.
std::vector<const RevealRow*> rows(bool (*keep)(const RevealRow&) = nullptr) {
    std::vector<const RevealRow*> out;
    for (const RevealRow& r : clips::revealCatalogue())
        if (!keep || keep(r)) out.push_back(&r);
    return out;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each one
// unique within a suite; the class names meet both.
std::string rowName(const testing::TestParamInfo<const RevealRow*>& info) {
    return info.param->className;
}

TEST(RevealCatalogue, EveryClassHasARowAndEveryRowAClass) {
    std::set<std::string> listed(std::begin(kRevealClasses), std::end(kRevealClasses)), inRows;
    rt::ClassRegistry reg;
    game::registerGameClasses(reg);
    int bare = 0, holders = 0, selfPlaying = 0;
    for (const RevealRow& r : clips::revealCatalogue()) {
        // The insert reports false for a name already in the set, which is how a duplicate row is
        // caught.
        EXPECT_TRUE(inRows.insert(r.className).second) << r.className;
        EXPECT_TRUE(listed.count(r.className)) << "row " << r.className << " is no reveal clip";
        auto made = reg.make(r.className);
        auto* c = rt::as<clips::RevealClip>(made.get());
        ASSERT_NE(c, nullptr) << r.className;
        // Compares addresses, not contents: the clip has to refer to the catalogue's own row, so a
        // copy would fail.
        EXPECT_EQ(&c->row(), &r);
        // Each comparison adds 0 or 1, so the three tallies, 2 + 3 + 1, account for the six listed
        // classes.
        bare += r.form == RevealForm::Bare;
        holders += r.form == RevealForm::SocketHolder;
        selfPlaying += r.form == RevealForm::SelfPlaying;
    }
    EXPECT_EQ(inRows, listed);
    EXPECT_EQ(bare, 2);
    EXPECT_EQ(holders, 3);
    EXPECT_EQ(selfPlaying, 1);
}

// Each class has its own drawing; a room may add looks of its own for the same behaviour.
TEST(RevealCatalogue, EachClassHasItsDrawingInTheGame) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    for (const char* cls : kRevealClasses) {
        int count = 0;
        clip_host::symbolOf(*lib, cls, &count);
        EXPECT_GE(count, 1) << cls;
        // The count above accepts any symbol bound to the class; this one also demands the drawing
        // filed under the class's own name.
        const rt::Symbol* own = lib->find(std::string("reveal.") + cls);
        ASSERT_NE(own, nullptr) << cls;
        EXPECT_EQ(own->className, cls);
    }
}

class RevealRowTest : public ::testing::TestWithParam<const RevealRow*> {
protected:
    Host h;
    const RevealRow& row() const { return *GetParam(); }
    // What sends it to its done frame: other code stops it there; the self-playing one plays.
    void send(Clip* c) {
        // Waits one frame time more than needed: a clip that starts on frame 1 reaches frame 26
        // after 25 steps, and the wait covers 26. The surplus is harmless because the clip stops
        // there.
        if (row().form == RevealForm::SelfPlaying)
            h.wait(row().doneFrame * h.rt().frameMs());
        else
            h.stopAt(c, row().doneFrame);
    }
};

TEST_P(RevealRowTest, ItsDrawingCarriesWhatItsRowNeeds) {
    const rt::Symbol* sym = clip_host::symbolOf(h.rt().library(), row().className);
    ASSERT_NE(sym, nullptr);
    auto kids = clip_host::namedChildren(*sym);
    // The wanted set is the reward plus the sockets that are not null, and it is compared for
    // equality, so an extra named child fails as surely as a lacking one.
    std::set<std::string> want{thing(row().reward)};
    for (const char* s : row().sockets)
        if (s) want.insert(s);
    EXPECT_EQ(clip_host::names(kids), want);
    EXPECT_EQ(sym->frames, row().doneFrame) << "it ends on its done frame";
    const clip_host::Named* reward = clip_host::named(kids, thing(row().reward));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->span.first, row().doneFrame) << "nothing to touch before the done frame";
    for (const char* s : row().sockets) {
        if (!s) continue;
        const clip_host::Named* k = clip_host::named(kids, s);
        ASSERT_NE(k, nullptr) << s;
        // A last frame of 0 means the span has no end.
        EXPECT_TRUE(k->span.first == 1 && k->span.last == 0) << s << " is there on every frame, one instance";
        EXPECT_EQ(k->places, 1);
        const rt::Symbol* socket = h.rt().library().find(k->symbol);
        ASSERT_NE(socket, nullptr);
        EXPECT_GE(socket->frames, 2) << "a socket shows the placed part on frame 2";
    }
}

TEST_P(RevealRowTest, FrameOneRestsWithNothingToTouch) {
    Clip* c = h.add(row().className);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentFrame(), 1);
    if (row().form == RevealForm::SelfPlaying) {
        EXPECT_TRUE(c->isPlaying()) << "no frame-1 script: it plays from its creation";
        // The rest of the test waits and expects frame 1, which a clip that plays from its
        // creation cannot satisfy.
        return;
    }
    EXPECT_FALSE(c->isPlaying());
    h.wait(2000);
    EXPECT_EQ(c->currentFrame(), 1) << "it waits for its sender";
    EXPECT_EQ(c->child(thing(row().reward)), nullptr);
    // A touch where the reward will lie does nothing.
    ASSERT_TRUE(h.rt().hitTarget(h.middle(c)) != nullptr);
    // The hit check above proves that something lies under this point, so the unchanged state
    // below is not merely the result of a touch that missed.
    h.rt().pointerDown(h.middle(c));
    h.rt().pointerUp(h.middle(c));
    EXPECT_FALSE(h.main()->n[size_t(row().reward)]);
    EXPECT_EQ(c->currentFrame(), 1);
}

TEST_P(RevealRowTest, ItsDoneFrameOffersTheRewardAtOnce) {
    Clip* c = h.add(row().className);
    ASSERT_NE(c, nullptr);
    send(c);
    EXPECT_EQ(c->currentFrame(), row().doneFrame);
    EXPECT_FALSE(c->isPlaying());
    Clip* reward = c->child(thing(row().reward));
    // Checked before any further tick, so a reward wired by a later timer step would fail here.
    EXPECT_TRUE(Host::wired(reward)) << "wired in the step that sent it there";
    ASSERT_TRUE(h.tap(reward));
    EXPECT_TRUE(h.main()->n[size_t(row().reward)]);
    EXPECT_FALSE(reward->visible());
    h.wait(2000);
    EXPECT_EQ(c->currentFrame(), row().doneFrame) << "it stays there";
}

// The clips that other code sends to their done frame.
class RevealSentTest : public RevealRowTest {};

TEST_P(RevealSentTest, PlayedFromItsDoneFrameOnlyTheRowThatDoesNotStopPlaysOn) {
    Clip* c = h.add(row().className);
    h.playFrom(c, row().doneFrame);
    EXPECT_TRUE(Host::wired(c->child(thing(row().reward))));
    // After send() every row is expected to be still, which hides the difference between rows;
    // only playing from the done frame shows whether the frame itself stops the clip.
    EXPECT_EQ(c->isPlaying(), !row().doneStops);
}

INSTANTIATE_TEST_SUITE_P(Reveal, RevealRowTest, ::testing::ValuesIn(rows()), rowName);
// Five of the six rows run here. The suite shares the fixture of RevealRowTest but not its tests,
// which are instantiated separately above.
INSTANTIATE_TEST_SUITE_P(Reveal, RevealSentTest,
                         ::testing::ValuesIn(rows([](const RevealRow& r) { return r.form != RevealForm::SelfPlaying; })),
                         rowName);

class RevealSocketTest : public RevealRowTest {};

TEST_P(RevealSocketTest, TwoFilledSocketsLeaveItShutTheThirdOpensIt) {
    Clip* holder = h.add(row().className);
    ASSERT_NE(holder, nullptr);
    // The item-use rule of each socket stops it at frame 2, then tests all three and, once they
    // are filled, stops the holder at frame 2.
    auto fill = [&](const char* socket) {
        h.act([&] {
            holder->child(socket)->gotoAndStop(2);
            bool all = true;
            // No null check is needed on the sockets, since this suite is instantiated with socket
            // holders only.
            for (const char* s : row().sockets) all = all && holder->child(s)->currentFrame() >= 2;
            if (all) holder->gotoAndStop(2);
        });
    };
    h.wait(50);  // the sockets' spots are wired, as before any player's touch
    // Filled as third, first, second, so that the opening cannot depend on the order of the row's
    // sockets or on the third one alone.
    fill(row().sockets[2]);
    fill(row().sockets[0]);
    h.wait(500);
    EXPECT_EQ(holder->currentFrame(), 1);
    EXPECT_EQ(holder->child(thing(row().reward)), nullptr);
    fill(row().sockets[1]);
    EXPECT_EQ(holder->currentFrame(), 2);
    EXPECT_TRUE(Host::wired(holder->child(thing(row().reward))));
    for (const char* s : row().sockets) EXPECT_EQ(holder->child(s)->currentFrame(), 2) << "the sockets keep their part";
}

INSTANTIATE_TEST_SUITE_P(Reveal, RevealSocketTest,
                         ::testing::ValuesIn(rows([](const RevealRow& r) { return r.form == RevealForm::SocketHolder; })),
                         rowName);

// The whole road: items picked up, each used on its socket's spot; the third sends the holder,
// placed as the room's hitpla, to its done frame in the same touch.
struct SocketRoad {
    const char* cls;
    // The order of the pairs is the order of use; the test takes the last pair as the one that
    // opens the holder.
    std::vector<std::pair<int, const char*>> fills;  // item, socket
};

void PrintTo(const SocketRoad& r, std::ostream* os) {
    *os << r.cls;
}

class RevealSocketRoadTest : public ::testing::TestWithParam<SocketRoad> {
protected:
    Host h;
};

TEST_P(RevealSocketRoadTest, TheItemUseRulesFillItsSocketsAndOpenIt) {
    const SocketRoad& road = GetParam();
    // The instance name matters: the item-use rules reach the holder through it.
    Clip* holder = h.add(road.cls, 40, 40, "hitpla");
    ASSERT_NE(holder, nullptr);
    h.rt().tick();  // the sockets wire their spots
    const RevealRow* row = nullptr;
    // Compares as strings because the two names are separate character pointers, whose addresses
    // need not match.
    for (const RevealRow& r : clips::revealCatalogue())
        if (std::string(r.className) == road.cls) row = &r;
    ASSERT_NE(row, nullptr);
    // All the items are handed over before the first use, so each step can also show that just the
    // selected item leaves the inventory.
    for (auto [item, socket] : road.fills) h.giveAgain(item);
    size_t k = 0;
    for (auto [item, socket] : road.fills) {
        SCOPED_TRACE(std::string(socket) + " with item " + std::to_string(item));
        Clip* s = holder->child(socket);
        ASSERT_NE(s, nullptr);
        Clip* spot = nullptr;
        // Matches on the prefix because the number after it is not part of the test's data; if
        // several children matched, the last would be taken.
        for (auto& c : s->children())
            if (c->name().rfind("hitobj", 0) == 0) spot = c.get();
        ASSERT_NE(spot, nullptr) << "the socket holds its spot";
        h.select(item);
        ASSERT_TRUE(h.tap(spot));
        EXPECT_EQ(s->currentFrame(), 2);
        EXPECT_FALSE(h.inInventory(item)) << "used up";
        // Counts the current fill before comparing: with three fills k is 1, 2, 3, and only the
        // third makes this true.
        bool last = ++k == road.fills.size();
        EXPECT_EQ(holder->currentFrame(), last ? 2 : 1);
        // Until the last fill the reward is not on the stage and the lookup yields null, so this
        // relies on wired() answering false for null.
        EXPECT_EQ(Host::wired(holder->child(thing(row->reward))), last);
    }
}

// Each road fills its sockets out of numerical order, and the socket names differ between classes,
// so neither can be assumed by the rules.
INSTANTIATE_TEST_SUITE_P(Reveal, RevealSocketRoadTest,
                         ::testing::Values(SocketRoad{"hjjnmk_810", {{81, "s2"}, {80, "s1"}, {82, "s3"}}},
                                           SocketRoad{"nhjmh_295", {{50, "s3"}, {51, "s1"}, {70, "s2"}}},
                                           SocketRoad{"jnhj_1025", {{35, "ct3"}, {36, "ct1"}, {37, "ct2"}}}),
                         [](const testing::TestParamInfo<SocketRoad>& i) { return std::string(i.param.cls); });

TEST(RevealSelfPlaying, OffersTheKeyTwentyFiveFramesAfterItsCreation) {
    Host h;
    Clip* c = h.add("gbhcopy4_106");
    ASSERT_NE(c, nullptr);
    // Creation already shows frame 1, so 24 ticks lead to frame 25, the last one before the reward
    // appears.
    h.ticks(24);
    EXPECT_EQ(c->currentFrame(), 25);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_EQ(c->child("thing1"), nullptr);
    h.ticks(1);
    EXPECT_EQ(c->currentFrame(), 26);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(Host::wired(c->child("thing1")));
    // Long enough to expose a loop: over 26 frames, a clip still playing would stand on frame 22
    // after 48 more ticks.
    h.ticks(48);
    EXPECT_EQ(c->currentFrame(), 26);
}

}  // namespace
