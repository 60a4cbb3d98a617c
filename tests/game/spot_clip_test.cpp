// The spot clips: every catalogue row on its drawn symbol, in a room of the test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "clips/spot_clips.h"
#include "controller/mainclass.h"
#include "controller/puzzle_rules.h"
#include "runtime/loader.h"
#include "tests/fixtures/clips_spots/clip_host.h"

namespace {

using clips::DoneEffect;
using clips::SpotClipRow;
using clip_test::Host;
using clip_test::wired;
using rt::Clip;

// The classes of the spot-clip catalogue as the game's design lists them, and the exit door.
const std::vector<std::string> kClasses = {
    "bgcopy_1330", "bhngh_991", "CDVV_1225", "gfgvf_1349", "ghbghb_1471", "ghbnghcopy5_1136", "ghg_1118",
    "hghfh_1104", "hgj_1364", "hjhjn_1413", "jh_1374", "jhjnmh_1465", "knbmbnmbnmnm_1157", "kuikjhkhkcopy_1075",
    "mkjnhk_1453", "gbh_1142", "hngh_1333", "_8ULKUILIO_847", "bhgvh_543", "gc_897", "gfvg_669", "gghb_820",
    "hgfh_953", "hjmj_914", "mjhnkm_968", "nh_868", "hjnmhj_893", "cguocopy3_36", "dryhtfkji_489",
    "ghbghcopy_1512", "hhggh_484", "hjgbjn_426", "hjncopy3_310", "hngh_146", "jhjcopy3_192", "nnhjv_210",
    "vxcvnxcvcopy19_526", "hg_423", "gbhcopy5_305",
    // sockets
    "awrtedy_811", "dgfch_1026", "_5r7u5tui_296", "eytfu_813", "dryhrftkji_401", "ryutgju_814", "sgfrujh_132",
    "eyhrtfijuk_131", "esyrftjutyki_129", "dyhrtfkji_133",
    // the exit door
    "gvfbhgvfhb_236",
};

template <class Keep>
std::vector<const SpotClipRow*> rows(Keep keep) {
    std::vector<const SpotClipRow*> out;
    for (const SpotClipRow& r : clips::spotClipCatalogue())
        if (keep(r)) out.push_back(&r);
    return out;
}
std::vector<const SpotClipRow*> rows() {
    return rows([](const SpotClipRow&) { return true; });
}

std::string rowName(const ::testing::TestParamInfo<const SpotClipRow*>& info) {
    return info.param->className;
}

std::string spotName(const SpotClipRow& r) {
    return "hitobj" + std::to_string(r.spot);
}

// The instance name the clip bears where it lies (the last part of its path).
std::string leafName(const SpotClipRow& r) {
    std::string p = r.placedAs;
    size_t dot = p.rfind('.');
    return dot == std::string::npos ? p : p.substr(dot + 1);
}

std::vector<Clip*> things(Clip* c) {
    std::vector<Clip*> out;
    for (auto& k : c->children())
        if (k->name().rfind("thing", 0) == 0) out.push_back(k.get());
    return out;
}

TEST(SpotClipCatalogue, EveryClassHasOneRowAndEveryRowAClass) {
    std::set<std::string> listed(kClasses.begin(), kClasses.end());
    ASSERT_EQ(listed.size(), kClasses.size()) << "a class listed twice";
    std::set<std::string> seen;
    rt::ClassRegistry reg;
    clips::registerSpotClips(reg);
    for (const SpotClipRow& r : clips::spotClipCatalogue()) {
        EXPECT_TRUE(seen.insert(r.className).second) << r.className << " has two rows";
        EXPECT_TRUE(listed.count(r.className)) << r.className << " is a row of no listed class";
        EXPECT_NE(rt::as<clips::SpotClip>(reg.make(r.className).get()), nullptr) << r.className;
    }
    for (const std::string& c : kClasses) EXPECT_TRUE(seen.count(c)) << c << " has no row";
    EXPECT_EQ(seen.size(), 49u + 1u);
}

// The game's own content: every class is bound to a drawn symbol (or several), which carries the
// children its row needs on the frames where they must be.
TEST(SpotClipCatalogue, EveryClassHasItsSymbolInTheGamesContent) {
    auto lib = rt::loadContent(std::string(DOORS_SOURCE_DIR) + "/assets");
    for (const SpotClipRow& r : clips::spotClipCatalogue()) {
        std::vector<const rt::Symbol*> bound;
        for (auto& [name, sym] : lib->symbols)
            if (sym->className == r.className) bound.push_back(sym.get());
        ASSERT_FALSE(bound.empty()) << r.className;
        // A room may carry a look of its own for the same behaviour: each must hold what the row needs.
        for (const rt::Symbol* one : bound) {
            const rt::Symbol& sym = *one;
            int total = sym.frames;
            if (r.doneFrame) {
                EXPECT_EQ(total, r.doneFrame) << r.className << ": the done frame is the last frame";
            } else {
                EXPECT_EQ(total, 2) << r.className << ": a socket is empty on 1, filled on 2";
            }
            const rt::ChildDef* spot = nullptr;
            std::vector<const rt::ChildDef*> offered;
            for (auto& el : sym.elements)
                if (auto* d = std::get_if<rt::ChildDef>(&el)) {
                    if (d->name == spotName(r)) spot = d;
                    if (d->name.rfind("thing", 0) == 0) offered.push_back(d);
                    EXPECT_TRUE(d->name.rfind("hitobj", 0) != 0 || d->name == spotName(r)) << r.className << ": " << d->name;
                }
            ASSERT_NE(spot, nullptr) << r.className << " has no " << spotName(r);
            EXPECT_TRUE(spot->span.covers(1, total)) << r.className;
            if (r.doneFrame)
                EXPECT_TRUE(spot->span.covers(total, total)) << r.className << ": the spot stays on every frame";
            else
                EXPECT_FALSE(spot->span.covers(2, total)) << r.className << ": a filled socket holds no spot";
            size_t want = (r.frame1Item ? 1 : 0) + (r.reward.item ? 1 : 0);
            EXPECT_EQ(offered.size(), want) << r.className;
            for (const rt::ChildDef* d : offered) {
                int item = game::nameNumber(d->name, 5);
                if (item == r.frame1Item) {
                    EXPECT_TRUE(d->span.covers(1, total) && d->span.covers(total, total)) << r.className << ": " << d->name;
                } else {
                    EXPECT_EQ(item, r.reward.item) << r.className;
                    EXPECT_FALSE(d->span.covers(r.doneFrame - 1, total)) << r.className << ": drawn before its done frame";
                    EXPECT_TRUE(d->span.covers(r.doneFrame, total)) << r.className;
                }
            }
        }
    }
}

// A class tied to a level is there for that level's combination rule: the rule consumes its
// reward, or reads the clip it is placed as.
TEST(SpotClipCatalogue, TheLevelTiesAreThoseOfTheCombinationRules) {
    int tied = 0;
    for (const SpotClipRow& r : clips::spotClipCatalogue()) {
        if (!r.level) continue;
        ++tied;
        bool needed = false;
        for (int id = 0; id < game::dials::kFamilies; ++id)
            for (const game::dials::Rule& rule : game::dials::family(game::dials::FamilyId(id)).rules) {
                if (std::find(rule.levels.begin(), rule.levels.end(), r.level) == rule.levels.end()) continue;
                auto& clips = rule.condition.clips;
                needed |= r.reward.item && rule.item == r.reward.item;
                needed |= std::find(clips.begin(), clips.end(), r.placedAs) != clips.end();
            }
        EXPECT_TRUE(needed) << r.className << " at level " << r.level;
    }
    EXPECT_EQ(tied, 4 + 4);
}

// Named or not, a plain clip with frames placed in one of these symbols shows its frame 1 (or the
// frame it is placed at) until code moves it: it never plays by itself.
TEST(SpotClipCatalogue, PlainClipsInTheSymbolsNeverPlayByThemselves) {
    auto lib = rt::loadContent(std::string(DOORS_SOURCE_DIR) + "/assets");
    int seen = 0;
    for (auto& [name, sym] : lib->symbols) {
        if (sym->file.find("clips/spots/") == std::string::npos && sym->file.find("clips/containers/") == std::string::npos)
            continue;
        ++seen;
        for (auto& el : sym->elements)
            if (auto* d = std::get_if<rt::ChildDef>(&el)) {
                const rt::Symbol* placed = lib->find(d->symbol);
                ASSERT_NE(placed, nullptr);
                if (placed->frames > 1 && placed->className.empty()) {
                    EXPECT_TRUE(d->stopped || d->startFrame) << name << ": " << d->symbol << " plays by itself";
                }
            }
    }
    EXPECT_GT(seen, 49 + 68);
}

class SpotClipRows : public ::testing::TestWithParam<const SpotClipRow*> {
protected:
    const SpotClipRow& row() { return *GetParam(); }
    Host h;
};

// The rows of each form; every test below runs on every row it applies to.
class FrameOneItemRows : public SpotClipRows {};
class PlayedRows : public SpotClipRows {};
class SocketRows : public SpotClipRows {};
INSTANTIATE_TEST_SUITE_P(SpotCatalogueRows, SpotClipRows, ::testing::ValuesIn(rows()), rowName);
INSTANTIATE_TEST_SUITE_P(SpotCatalogueRows, FrameOneItemRows,
                         ::testing::ValuesIn(rows([](const SpotClipRow& r) { return r.frame1Item != 0; })), rowName);
INSTANTIATE_TEST_SUITE_P(SpotCatalogueRows, PlayedRows,
                         ::testing::ValuesIn(rows([](const SpotClipRow& r) { return r.doneFrame != 0; })), rowName);
INSTANTIATE_TEST_SUITE_P(SpotCatalogueRows, SocketRows,
                         ::testing::ValuesIn(rows([](const SpotClipRow& r) { return r.doneFrame == 0; })), rowName);

TEST_P(SpotClipRows, FrameOneStopsAndWiresTheSpotAfterZeroMilliseconds) {
    Clip* c = h.place(row().className, row().placedAs);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
    Clip* spot = c->child(spotName(row()));
    ASSERT_NE(spot, nullptr);
    EXPECT_FALSE(wired(spot)) << "deferred: not in the script";
    for (Clip* t : things(c)) EXPECT_FALSE(wired(t)) << t->name();
    h.tick();
    EXPECT_TRUE(wired(spot));
    for (Clip* t : things(c))
        EXPECT_EQ(wired(t), game::nameNumber(t->name(), 5) == row().frame1Item) << t->name();
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());

    // The spot goes to the controller's item use, which drops the selection; the spot stays.
    h.select(52);
    ASSERT_TRUE(h.touch(spot));
    EXPECT_EQ(h.main()->dummy, nullptr);
    EXPECT_TRUE(wired(spot));
    EXPECT_EQ(c->currentFrame(), 1);
}

TEST_P(FrameOneItemRows, TheFrameOneItemIsPickedUpBeforeTheClipIsUsed) {
    Clip* c = h.place(row().className, row().placedAs);
    h.tick();
    Clip* thing = c->child("thing" + std::to_string(row().frame1Item));
    ASSERT_TRUE(h.touch(thing));
    EXPECT_FALSE(thing->visible());
    EXPECT_TRUE(h.main()->n[size_t(row().frame1Item)]);
    EXPECT_TRUE(h.item(row().frame1Item)->visible());
    EXPECT_EQ(c->currentFrame(), 1);
}

// What an item-use rule does to a socket: stops it at frame 2, which shows the item in it.
TEST_P(SocketRows, FilledItStaysOnFrameTwoWithoutItsSpot) {
    Clip* c = h.place(row().className, row().placedAs);
    h.tick();
    c->gotoAndStop(2);
    h.rt().drainScripts();
    EXPECT_EQ(c->child(spotName(row())), nullptr) << "the filled socket holds no spot";
    h.tick(30);
    EXPECT_EQ(c->currentFrame(), 2);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_TRUE(things(c).empty()) << "a socket offers nothing";
    EXPECT_EQ(h.room()->child("tv")->currentFrame(), 1);
}

// What an item-use rule does to a played spot clip: plays it from frame 2; the exit door is
// played from frame 2 by the ending walk.
TEST_P(PlayedRows, TheDoneFrameStopsOffersAndActs) {
    Clip* c = h.place(row().className, row().placedAs);
    h.tick();
    Clip* tv = h.room()->child("tv");
    const int done = row().doneFrame;
    const int item = row().reward.item;
    c->gotoAndPlay(2);
    h.rt().drainScripts();
    while (c->currentFrame() < done) {
        EXPECT_TRUE(c->isPlaying()) << "frame " << c->currentFrame() << " is a frame of the animation";
        if (Clip* t = item ? c->child("thing" + std::to_string(item)) : nullptr) {
            EXPECT_FALSE(wired(t));
        }
        EXPECT_EQ(tv->currentFrame(), 1);
        h.tick();
    }
    EXPECT_EQ(c->currentFrame(), done);
    EXPECT_FALSE(c->isPlaying()) << "the done frame stops";
    if (item) {
        Clip* thing = c->child("thing" + std::to_string(item));
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(wired(thing), !row().reward.deferred);
        if (row().reward.deferred) h.tick();
        EXPECT_TRUE(wired(thing));
        ASSERT_TRUE(h.touch(thing));
        EXPECT_FALSE(thing->visible());
        EXPECT_TRUE(h.main()->n[size_t(item)]);
    }
    EXPECT_EQ(tv->currentFrame(), row().effect == DoneEffect::StopRoomClip ? 2 : 1);
    if (row().effect == DoneEffect::EndLevel) {
        EXPECT_EQ(h.room()->child("boy_mc")->currentFrame(), 3);
        EXPECT_FALSE(h.s.root()->child("stop_mc")->visible());
    }
    // It stays on its done frame, and its spot keeps its one listener.
    h.tick(30);
    EXPECT_EQ(c->currentFrame(), done);
    EXPECT_TRUE(wired(c->child(spotName(row()))));
}

TEST_P(PlayedRows, ARuleThatPlaysItAgainRunsTheAnimationAgainAndFrameOneNever) {
    Clip* c = h.place(row().className, row().placedAs);
    h.tick();
    for (int use = 0; use < 2; ++use) {
        c->gotoAndPlay(2);
        h.rt().drainScripts();
        h.tick(row().doneFrame + 30);
        EXPECT_EQ(c->currentFrame(), row().doneFrame) << "use " << use;
        EXPECT_FALSE(c->isPlaying());
    }
    if (int item = row().reward.item) {
        EXPECT_TRUE(wired(c->child("thing" + std::to_string(item))));
    }
}

// The mended fault: a clip told to play on its last frame stayed playing and the timeline took
// it back to frame 1, whose script ran again and showed the untouched clip. It stays now.
TEST(SpotClip, PlayedOnItsLastFrameItStaysThereAndRunsNoScriptAgain) {
    Host h;
    Clip* c = h.place("nh_868", "hitpla");  // done frame 2, its last
    h.tick();
    c->gotoAndPlay(2);
    h.rt().drainScripts();
    ASSERT_EQ(c->currentFrame(), 2);
    c->play();  // a second rule plays it from frame 2: the frame does not change, no script runs
    c->gotoAndPlay(2);
    h.rt().drainScripts();
    EXPECT_TRUE(c->isPlaying());
    h.tick(5);
    EXPECT_EQ(c->currentFrame(), 2);
    EXPECT_FALSE(c->isPlaying());
}

TEST(SpotClip, WithNothingSelectedATouchOnTheSpotChangesNothing) {
    Host h;
    Clip* c = h.place("bhngh_991", "hitpla");
    h.tick();
    Clip* spot = c->child("hitobj2");
    ASSERT_TRUE(h.touch(spot));
    h.tick(15);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_TRUE(wired(spot));
}

// A spot clip drawn without the spot its row wires: the headless run fails, naming both.
TEST(SpotClip, ASpotItsDrawingLacksFailsTheRunWithItsName) {
    Host h;
    Clip* c = h.place("bhngh_991", "hitpla");
    c->removeChild(c->child("hitobj2"));
    app::ScriptOutcome o = h.s.run("wait 100", "lacking");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.message.find("lacking:1: missing name: clips: hitpla (spot.bhngh_991) has no clip hitobj2"),
              std::string::npos)
        << o.message;
}

TEST(SpotClip, TheDeferredRewardComesOneTimerStepAfterTheDoneFrame) {
    Host h;
    Clip* c = h.place("hngh_1333", "hitpla1");
    h.tick();
    c->gotoAndStop(6);
    h.rt().drainScripts();
    Clip* thing = c->child("thing19");
    ASSERT_NE(thing, nullptr);
    EXPECT_FALSE(wired(thing));
    EXPECT_FALSE(h.touch(thing) && h.main()->n[19]) << "not yet touchable";
    h.tick();
    EXPECT_TRUE(wired(thing));
    ASSERT_TRUE(h.touch(thing));
    EXPECT_TRUE(h.main()->n[19]);
}

TEST(SpotClip, TheLampSwitchesTheRoomsTelevisionOnAtItsDoneFrame) {
    Host h;
    Clip* c = h.place("hjnmhj_893", "hitpla1");
    h.tick();
    Clip* tv = h.room()->child("tv");
    c->gotoAndPlay(2);
    h.rt().drainScripts();
    h.tick(4);
    EXPECT_EQ(c->currentFrame(), 6);
    EXPECT_EQ(tv->currentFrame(), 1);
    h.tick();
    EXPECT_EQ(c->currentFrame(), 7);
    EXPECT_EQ(tv->currentFrame(), 2);
    EXPECT_FALSE(tv->isPlaying());
}

TEST(SpotClip, TheSameClassPlacedTwiceWiresTheSameSpotInEach) {
    Host h;
    Clip* a = h.place("awrtedy_811", "ct1", 100, 100);
    Clip* b = h.place("awrtedy_811", "hitpla.s1", 500, 100);
    h.tick();
    EXPECT_TRUE(wired(a->child("hitobj4")));
    EXPECT_TRUE(wired(b->child("hitobj4")));
    EXPECT_EQ(leafName(*clips::spotClipRow("awrtedy_811")), "ct1");
}

}  // namespace
