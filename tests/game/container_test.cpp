// The dial containers: every catalogue row on its drawn symbol, in a room of the test host, with
// the controller's puzzle families arming and stepping the dials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clips/containers.h"
#include "controller/mainclass.h"
#include "controller/puzzle_rules.h"
#include "runtime/loader.h"
#include "tests/fixtures/clips_spots/clip_host.h"

namespace {

using clips::ContainerRow;
using clips::EndAction;
using clip_test::Host;
using clip_test::wired;
using rt::Clip;
namespace dials = game::dials;

// The classes of the dial-container catalogue as the game's design lists them.
const std::vector<std::string> kClasses = {
    "dsryhtfhj_1339", "fgfvgcopy6_1386", "fgfvgcopy_1286", "hjn_1522", "kjjkmhkjhcopy3_1475", "vgb_1405",
    "bgvb_470", "bgvfhb_1359", "gfgv_833", "ghg_1459", "jmjm_1419", "nhbgj_1327", "vxcvnxcvcopy_1048",
    "_8ULKUILIO_1062", "hjn_1194", "vxcvnxcvcopy6_1301", "hjhj_1201", "jjyhbjn_1099", "r67u8s56duyfcopy_1248",
    "gbvhng_1054", "vxcvnxcvcopy4_978", "ghbgh_904", "hbgh_762", "bgvgfbbhvh_824", "cpcopy7_934", "gbf_871",
    "ghbjcopy_946", "hgbnjjyh_921", "hghj_718", "hjnhbg_732", "jhjjk_674", "jjyhbjncopy_639",
    "vxcvnxcvcopy11_1552", "vxcvnxcvcopy15_746", "fuidty8icopy2_727", "fgfvgcopy5_751", "jhycopy4_612",
    "gfhcopy_959", "jhycopy2_858", "nxbvncbvcopy_845", "ghbnghcopy_697", "cpcopy_104", "bgvh_532",
    "fgfvgcopy6_185", "hgbhn_345", "hghnb_214", "hjncopy4_42", "hnh_153", "jmnmk_128", "kjjkmhkjhcopy4_379",
    "vxcvnxcvcopy23_431", "vxcvnxcvcopy29_204", "ghbgbt_452", "hghcopy5_514", "nhgbhncopy_169", "hgcopy8_317",
    "ghbnghcopy5_141", "hgbh_1514", "hghn_369", "jhgjfvfcopy4_478", "njhjn_352", "nmjhnjm_330",
    "vxcvnxcvcopy33_98", "fgfvgcopy11_180", "fgfvgcopy8_497", "gvfcdgfc_173", "vxcvnxcvcopy21_506",
    "jhjncopy2_405",
};

// A row with no arming family is recorded as a non-fatal failure and then treated as kPuzlefun.
// ASSERT macros need a void function, so this one must still return a value, and the calling loop
// goes on to the other rows.
dials::FamilyId familyOf(const ContainerRow& r) {
    if (r.arm) return *r.arm;
    ADD_FAILURE() << r.className << ": not an arming call";
    return dials::kPuzlefun;
}

// Just "cupk" selects Cupk; every other instance name counts as Cup. Room is never returned, which
// is why rules with that container are left out when the levels are checked for a class.
dials::Box boxOf(const ContainerRow& r) {
    return std::string(r.placedAs) == "cupk" ? dials::Box::Cupk : dials::Box::Cup;
}

// The levels at which the class's family has a rule on dials of its container, in its count.
std::vector<int> levelsFitting(const ContainerRow& r) {
    const dials::Family& f = dials::family(familyOf(r));
    std::vector<int> out;
    // Three facts must agree before a level fits: the rule's container, the box the family's dials
    // stand in at that level, and the family's dial count there. A level named by two matching
    // rules is added twice, which is harmless because callers take the first entry, search the
    // list or put it in a set.
    for (const dials::Rule& rule : f.rules)
        for (int l : rule.levels)
            if (rule.container == boxOf(r) && f.dialsIn.of(l) == boxOf(r) && f.dials.of(l) == r.dials) out.push_back(l);
    return out;
}

int levelFor(const ContainerRow& r) {
    // A zero in `levels` marks an unused slot, so a non-zero first slot is the row's own choice of
    // level. Without one, the first level that fits the family is used.
    if (r.levels[0]) return r.levels[0];
    auto fit = levelsFitting(r);
    // Zero means that no level fits; FrameOneStopsAndMakesTheArmingCallAfterItsDelay asserts
    // against it before placing anything.
    return fit.empty() ? 0 : fit.front();
}

template <class Keep>
std::vector<const ContainerRow*> rows(Keep keep) {
    // The result points into the catalogue itself, and the parameterized suites keep these
    // pointers until their tests run, so the catalogue must stay in place for the whole run.
    std::vector<const ContainerRow*> out;
    for (const ContainerRow& r : clips::containerCatalogue())
        if (keep(r)) out.push_back(&r);
    return out;
}
std::vector<const ContainerRow*> rows() {
    return rows([](const ContainerRow&) { return true; });
}

// GoogleTest wants case names made of letters, digits and underscores, and unique within a suite.
// Class names meet this only while each class has a single row.
std::string rowName(const ::testing::TestParamInfo<const ContainerRow*>& info) {
    return info.param->className;
}

std::vector<std::string> words(const char* text) {
    // Splitting on whitespace turns an empty text into an empty list, so loops over a row without
    // further children do nothing.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Dials count from 1. Asking for one past the last is a legitimate query: the frame-one test
// expects null for `dials + 1`.
Clip* dial(Clip* c, int k) {
    return c->child("s" + std::to_string(k));
}

TEST(ContainerCatalogue, EveryClassHasOneRowAndEveryRowAClass) {
    std::set<std::string> listed(kClasses.begin(), kClasses.end());
    // A name listed twice in kClasses would collapse in the set, so the size is checked before the
    // set serves as the reference.
    ASSERT_EQ(listed.size(), 68u);
    std::set<std::string> seen;
    rt::ClassRegistry reg;
    clips::registerContainers(reg);
    for (const ContainerRow& r : clips::containerCatalogue()) {
        EXPECT_TRUE(seen.insert(r.className).second) << r.className << " has two rows";
        EXPECT_TRUE(listed.count(r.className)) << r.className << " is a row of no listed class";
        // The made clip is a temporary that dies at the end of this statement, so its raw pointer
        // is compared with null and not kept.
        EXPECT_NE(rt::as<clips::Container>(reg.make(r.className).get()), nullptr) << r.className;
    }
    // The loop catches duplicate rows and rows of unlisted classes. This comparison adds the
    // opposite case, a listed class that has no row.
    EXPECT_EQ(seen, listed);
}

TEST(ContainerCatalogue, EveryClassFitsALevelOfItsFamilyAndEveryLevelHasAClass) {
    // Filled from the rows in the first loop and read from the rules in the second, so the check
    // runs both ways: each row needs a level, and each level of a container rule needs a row.
    std::set<std::pair<int, int>> fitted;  // (family, level)
    for (const ContainerRow& r : clips::containerCatalogue()) {
        auto fit = levelsFitting(r);
        EXPECT_FALSE(fit.empty()) << r.className << " fits no level of its family";
        for (int l : r.levels)
            if (l) {
                EXPECT_NE(std::find(fit.begin(), fit.end(), l), fit.end()) << r.className << " at level " << l;
            }
        for (int l : fit) fitted.insert({int(familyOf(r)), l});
    }
    for (int id = 0; id < dials::kFamilies; ++id)
        for (const dials::Rule& rule : dials::family(dials::FamilyId(id)).rules)
            for (int l : rule.levels) {
                // No row can fit a Room rule, because boxOf yields Cup or Cupk, so demanding a
                // class for it would fail every time.
                if (rule.container == dials::Box::Room) continue;
                EXPECT_TRUE(fitted.count({id, l})) << dials::family(dials::FamilyId(id)).arming << " at level " << l;
            }
}

// The game's own content: every class is bound to a drawn symbol (or several), which holds its
// dials on every frame, stopped, its reward from its offering frame on, and its further children.
TEST(ContainerCatalogue, EveryClassHasItsSymbolInTheGamesContent) {
    auto lib = rt::loadContent(std::string(DOORS_SOURCE_DIR) + "/assets");
    for (const ContainerRow& r : clips::containerCatalogue()) {
        std::vector<const rt::Symbol*> bound;
        for (auto& [name, sym] : lib->symbols)
            if (sym->className == r.className) bound.push_back(sym.get());
        ASSERT_FALSE(bound.empty()) << r.className;
        // A room may carry a look of its own for the same behaviour: each must hold what the row needs.
        for (const rt::Symbol* one : bound) {
            const rt::Symbol& sym = *one;
            int total = sym.frames;
            // A container that stays has playOnTo 0 and needs exactly 2 frames, one closed and one
            // done. One that plays on needs exactly playOnTo frames, for example 12 for a playOnTo
            // of 12.
            EXPECT_EQ(total, std::max(2, r.playOnTo)) << r.className;
            std::set<std::string> names;
            for (auto& el : sym.elements) {
                // Elements of other kinds give null here and unnamed children can't be looked up,
                // so both are passed over.
                auto* d = std::get_if<rt::ChildDef>(&el);
                if (!d || d->name.empty()) continue;
                names.insert(d->name);
                // The digit after the "s" keeps names such as "ss1" and "zs" from being taken for
                // dials. The cast is needed because isdigit is undefined for negative char values.
                bool isDial = d->name.size() > 1 && d->name[0] == 's' && std::isdigit(static_cast<unsigned char>(d->name[1]));
                if (isDial) {
                    int k = game::nameNumber(d->name, 1);
                    EXPECT_TRUE(k >= 1 && k <= r.dials) << r.className << ": " << d->name;
                    // Being present on the first and on the last frame stands for the whole
                    // timeline, as a span is one run of frames.
                    EXPECT_TRUE(d->span.covers(1, total) && d->span.covers(total, total)) << r.className << ": " << d->name;
                    EXPECT_TRUE(d->stopped) << r.className << ": " << d->name << " starts stopped";
                    const rt::Symbol* look = lib->find(d->symbol);
                    ASSERT_NE(look, nullptr);
                    EXPECT_EQ(look->frames, 26) << "any cycle length shows distinct values";
                }
                if (d->name.rfind("thing", 0) == 0) {
                    EXPECT_EQ(game::nameNumber(d->name, 5), r.reward) << r.className;
                    // The two checks pin the start of the span. With a rewardFrame of 2, the
                    // reward must be absent on frame 1 and present on frame 2.
                    EXPECT_FALSE(d->span.covers(r.rewardFrame - 1, total)) << r.className << ": drawn before it is offered";
                    EXPECT_TRUE(d->span.covers(r.rewardFrame, total)) << r.className;
                }
            }
            // The element loop rejects dials that are surplus; this one finds those that are
            // missing.
            for (int k = 1; k <= r.dials; ++k) EXPECT_TRUE(names.count("s" + std::to_string(k))) << r.className << " s" << k;
            // For a row without a reward the name looked up is "thing0", which must not exist.
            EXPECT_EQ(names.count("thing" + std::to_string(r.reward)), r.reward ? 1u : 0u) << r.className;
            for (const std::string& w : words(r.children)) EXPECT_TRUE(names.count(w)) << r.className << ": " << w;
        }
    }
}

class ContainerRows : public ::testing::TestWithParam<const ContainerRow*> {
protected:
    const ContainerRow& row() { return *GetParam(); }
    Host h;
    // The container in a room of a level it serves, armed.
    Clip* placeArmed() {
        // The level is set before the clip is placed, so that whatever runs on placing or on
        // arming already sees it.
        h.main()->lev = levelFor(row());
        Clip* c = h.place(row().className, row().placedAs);
        h.tick(armTicks());
        return c;
    }
    // Ticks until the arming call has run: the first tick at or after its delay.
    int armTicks() {
        // With a frame of 40 ms, a delay of 100 gives 2.5 and so 3 ticks, and a delay of 0 is
        // lifted to 1. The small subtraction keeps an exact multiple, such as 80, at 2 ticks when
        // the division lands slightly above the whole number.
        return std::max(1, int(std::ceil(row().armDelay / h.rt().frameMs() - 1e-9)));
    }
};

// The rows that stay on their done frame, and those that play on from it.
class ContainersThatStay : public ContainerRows {};
// The empty subclass exists because GoogleTest binds parameters to a suite by its class, so a
// different selection of rows needs a class of its own.
class ContainersThatPlayOn : public ContainerRows {};
// Every row runs in this suite and in exactly one of the next two, depending on whether its
// playOnTo is 0.
INSTANTIATE_TEST_SUITE_P(ContainerCatalogueRows, ContainerRows, ::testing::ValuesIn(rows()), rowName);
INSTANTIATE_TEST_SUITE_P(ContainerCatalogueRows, ContainersThatStay,
                         ::testing::ValuesIn(rows([](const ContainerRow& r) { return r.playOnTo == 0; })), rowName);
INSTANTIATE_TEST_SUITE_P(ContainerCatalogueRows, ContainersThatPlayOn,
                         ::testing::ValuesIn(rows([](const ContainerRow& r) { return r.playOnTo != 0; })), rowName);

TEST_P(ContainerRows, FrameOneStopsAndMakesTheArmingCallAfterItsDelay) {
    h.main()->lev = levelFor(row());
    ASSERT_NE(h.main()->lev, 0);
    Clip* c = h.place(row().className, row().placedAs);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
    for (int k = 1; k <= row().dials; ++k) {
        ASSERT_NE(dial(c, k), nullptr) << "s" << k;
        EXPECT_FALSE(dial(c, k)->isPlaying()) << "a dial shows frame 1 until it is turned";
        EXPECT_EQ(dial(c, k)->currentFrame(), 1);
    }
    EXPECT_EQ(dial(c, row().dials + 1), nullptr) << "exactly as many dials as its family arms";

    // Stops one tick short of the arming call. For a row without delay that is zero ticks, so the
    // dials are inspected right after placing.
    h.tick(armTicks() - 1);
    for (int k = 1; k <= row().dials; ++k) EXPECT_FALSE(wired(dial(c, k))) << "s" << k << " before the arming call";
    if (row().armDelay > 0) {
        ASSERT_TRUE(h.touch(dial(c, 1)));
        EXPECT_EQ(dial(c, 1)->currentFrame(), 1) << "an unarmed dial takes the touch and stays";
    }
    // This single tick crosses the delay, so wiring that comes earlier or later than the row says
    // fails on one side or the other.
    h.tick();
    for (int k = 1; k <= row().dials; ++k) EXPECT_TRUE(wired(dial(c, k))) << "s" << k << " after the arming call";
    // The last dial is touched because it is the one left out if the family's count were lower
    // than the row's.
    ASSERT_TRUE(h.touch(dial(c, row().dials)));
    EXPECT_EQ(dial(c, row().dials)->currentFrame(), 2) << "the family steps its dial";
    EXPECT_EQ(c->currentFrame(), 1);

    for (const std::string& w : words(row().children)) {
        Clip* k = c->child(w);
        ASSERT_NE(k, nullptr) << w;
        if (w == "zs") {
            EXPECT_FALSE(k->handCursor || k->hasEventListener(rt::EventType::PointerDown)) << "never touchable";
        }
    }
}

// What the family's success does, 200 ms after the right combination: stops the container at
// frame 2. Played there instead, a container shows whether its frame-2 script stops it.
TEST_P(ContainersThatStay, TheDoneFrameOffersTheRewardAndStays) {
    Clip* c = placeArmed();
    if (row().reward) {
        EXPECT_EQ(c->child("thing" + std::to_string(row().reward)), nullptr) << "no reward before";
    }
    // With gotoAndStop the clip would be stopped whatever its script did, and the check on
    // isPlaying below would prove nothing.
    c->gotoAndPlay(2);
    h.rt().drainScripts();
    EXPECT_EQ(c->currentFrame(), 2);
    // No tick has passed yet. A row whose script doesn't stop the clip is still playing at this
    // point and comes to rest on the next tick, because frame 2 is its last.
    EXPECT_EQ(c->isPlaying(), !(row().scriptsFrame2() && row().doneStops)) << "the frame-2 script stops it";
    Clip* thing = row().reward ? c->child("thing" + std::to_string(row().reward)) : nullptr;
    if (row().reward) {
        ASSERT_NE(thing, nullptr);
        // A deferred reward is drawn on frame 2 but can't be touched until the tick below; the
        // others are wired by the frame script itself.
        EXPECT_EQ(wired(thing), !row().rewardDeferred);
    }
    h.tick();
    EXPECT_EQ(c->currentFrame(), 2);
    EXPECT_FALSE(c->isPlaying()) << "a container never runs past its last frame";
    for (int k = 1; k <= row().dials; ++k) EXPECT_NE(dial(c, k), nullptr) << "the dials stay";
    if (thing) {
        EXPECT_TRUE(wired(thing));
        ASSERT_TRUE(h.touch(thing));
        EXPECT_FALSE(thing->visible());
        EXPECT_TRUE(h.main()->n[size_t(row().reward)]);
        EXPECT_TRUE(h.item(row().reward)->visible());
        // A second stop at frame 2 (a rule that matches again) changes nothing.
        c->gotoAndStop(2);
        h.rt().drainScripts();
        h.tick();
        // Still one listener after the second pass: the frame script ran again on a reward already
        // taken and neither wired it twice nor brought it back.
        EXPECT_EQ(thing->listenerCount(rt::EventType::PointerDown), 1u);
        EXPECT_FALSE(thing->visible());
    } else {
        for (auto& k : c->children()) EXPECT_NE(k->name().rfind("thing", 0), 0u) << k->name() << ": offers nothing";
    }
    h.tick(30);
    EXPECT_EQ(c->currentFrame(), 2);
}

TEST_P(ContainersThatPlayOn, FrameTwoPlaysOnToTheLastFrameWhichActs) {
    // The hidden host clip goes in before the container, so that the end action has something to
    // show and its first appearance can be timed.
    Clip* hitpla = h.add("host_state", "hitpla", false);
    Clip* image = h.room();
    Clip* c = placeArmed();
    // The clip is told to stop here, yet it is on frame 3 and playing once the scripts are
    // drained: the frame-2 script overrides the stop.
    c->gotoAndStop(2);  // the success
    h.rt().drainScripts();
    EXPECT_EQ(c->currentFrame(), 3);
    EXPECT_TRUE(c->isPlaying());
    // On each frame before the last, the reward must be unwired, hitpla hidden and the room image
    // at rest, which proves that the last frame does all of it.
    while (c->currentFrame() < row().playOnTo) {
        EXPECT_TRUE(c->isPlaying());
        for (auto& k : c->children())
            if (k->name().rfind("thing", 0) == 0) {
                EXPECT_FALSE(wired(k.get())) << "frame " << c->currentFrame();
            }
        EXPECT_FALSE(hitpla->visible());
        EXPECT_FALSE(h.rt().tweening(*image));
        h.tick();
    }
    EXPECT_EQ(c->currentFrame(), row().playOnTo);
    EXPECT_FALSE(c->isPlaying());
    if (row().reward) {
        Clip* thing = c->child("thing" + std::to_string(row().reward));
        EXPECT_TRUE(wired(thing));
        ASSERT_TRUE(h.touch(thing));
        EXPECT_TRUE(h.main()->n[size_t(row().reward)]);
    }
    // Only one end action shows hitpla and zooms. For every other row the same two checks assert
    // that neither happens.
    bool shows = row().endAction == EndAction::ShowHitplaAndAutoZoom;
    EXPECT_EQ(hitpla->visible(), shows);
    EXPECT_EQ(h.rt().tweening(*image), shows) << "the view swings to the auto zoom";
    if (shows) {
        // Long enough for the zoom to finish, so the scale is read at its final value and not
        // midway.
        h.s.wait(1100);
        EXPECT_DOUBLE_EQ(image->scaleX(), 4) << "level 59: zoom spot 2 at factor 4";
    }
    h.tick(30);
    EXPECT_EQ(c->currentFrame(), row().playOnTo);
}

// A real combination on a real family: level 14 of puzlefun, no extra condition, dials to
// 5, 3, 2, 5 (frames).
TEST(Container, TheRightCombinationOpensItAndItsRewardIsPickedUp) {
    Host h;
    h.main()->lev = 14;
    Clip* c = h.place("hjn_1522", "cup");
    h.tick(3);
    const int targets[] = {5, 3, 2, 5};
    // A dial starts on frame 1 and each touch moves it on by one, so target 5 takes 4 touches. The
    // four dials take 4 + 2 + 1 + 4 = 11 touches.
    for (int k = 1; k <= 4; ++k)
        for (int f = 1; f < targets[k - 1]; ++f) ASSERT_TRUE(h.touch(dial(c, k)));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(dial(c, k)->currentFrame(), targets[k - 1]);
        EXPECT_FALSE(wired(dial(c, k))) << "silenced at the match";
    }
    EXPECT_EQ(c->currentFrame(), 1);
    // The opening follows the match by 200 ms: 150 ms is still too early, and the further 100 ms
    // brings the total to 250, past it.
    h.s.wait(150);
    EXPECT_EQ(c->currentFrame(), 1);
    h.s.wait(100);
    EXPECT_EQ(c->currentFrame(), 2);
    Clip* key = c->child("thing1");
    ASSERT_TRUE(h.touch(key));
    EXPECT_TRUE(h.main()->n[1]);
    EXPECT_EQ(h.item(1)->find("obj1")->currentFrame(), h.main()->levk) << "the key shows its stage";
}

TEST(Container, UnderAnotherNameItsDialsAreNeverArmed) {
    Host h;
    h.main()->lev = 14;
    // The family looks its dials up by the path cup.sN, so a container placed as "cup2" has four
    // dials that are never found.
    Clip* c = h.place("hjn_1522", "cup2");
    h.tick(10);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(wired(dial(c, k)));
    std::vector<std::string> missing = h.rt().takeMissingNames();
    // One entry for each of the four dials; ten ticks of waiting add no repeats. Taking the names
    // also keeps them from counting as unexpected later.
    EXPECT_EQ(missing.size(), 4u);
    EXPECT_TRUE(test_content::anyHas(missing, "puzzles: no clip cup.s1 in room for level 14"));
}

TEST(Container, TheDeferredRewardIsWiredOneTimerStepAfterFrameTwo) {
    Host h;
    h.main()->lev = 6;
    Clip* c = h.place("bgvb_470", "cup");
    h.tick(3);
    c->gotoAndStop(2);
    // Draining runs the frame script without moving time on, which leaves the deferred wiring
    // pending until the tick.
    h.rt().drainScripts();
    Clip* key = c->child("thing1");
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(wired(key));
    h.tick();
    EXPECT_TRUE(wired(key));
}

TEST(Container, TheSocketsOfLevel97LieInItsCupAndTakeTheirItems) {
    Host h;
    h.main()->lev = 97;
    Clip* c = h.place("jmnmk_128", "cup");
    h.tick();
    for (int k = 1; k <= 4; ++k) {
        Clip* socket = c->child("ss" + std::to_string(k));
        ASSERT_NE(socket, nullptr);
        // The spots are numbered on from the sockets: ss1 holds hitobj24 and ss4 holds hitobj27.
        EXPECT_TRUE(wired(socket->child("hitobj" + std::to_string(23 + k))));
        EXPECT_EQ(socket->currentFrame(), 1);
    }
}

TEST(Container, TheMachineInsideItsCupCarriesSpot11) {
    Host h;
    h.main()->lev = 51;
    Clip* c = h.place("hjnhbg_732", "cup");
    h.tick();
    Clip* machine = c->child("hitpla");
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(wired(machine->child("hitobj11")));
    machine->gotoAndPlay(2);  // item 61 used on spot 11
    h.rt().drainScripts();
    // Twelve ticks carry the machine to its last frame, where its own reward becomes touchable.
    h.tick(12);
    EXPECT_EQ(machine->currentFrame(), machine->totalFrames());
    EXPECT_TRUE(wired(machine->child("thing1")));
}

}  // namespace
