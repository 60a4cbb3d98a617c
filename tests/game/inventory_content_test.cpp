// The drawn inventory and panels: the 30 slots in view, the 100 item clips and their looks, the
// arrows, the 46 panels parked below the page, and the clues that the panels give away.
#include <algorithm>
#include <map>

#include "clips/panel_contents.h"
#include "controller/puzzle_rules.h"
#include "inventory_test_host.h"
#include "runtime/loader.h"

namespace inventory_test {
namespace {

class Content : public Host {};

TEST_F(Content, TheThirtySlotsAreAllInViewInTheRightColumn) {
    ASSERT_NO_FATAL_FAILURE(play());
    std::vector<rt::Rect> boxes;
    for (int k = 1; k <= 30; ++k) {
        rt::Rect b = pos(k)->bounds(&rt().stage());
        EXPECT_GE(b.x, 1147) << k;
        EXPECT_LE(b.x + b.w, 1400) << k;
        EXPECT_GE(b.y, 0) << k;
        EXPECT_LE(b.y + b.h, 659) << k;
        for (const rt::Rect& o : boxes)
            EXPECT_FALSE(b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h && o.y < b.y + b.h) << "slot " << k;
        boxes.push_back(b);
    }
    for (const char* a : {"next_inv", "prev_inv", "next_hit"}) {
        rt::Rect b = page(a)->bounds(&rt().stage());
        EXPECT_GE(b.x, 1147) << a;
        EXPECT_LE(b.y + b.h, 659) << a;
    }
    EXPECT_EQ(page("next_inv")->x(), page("next_hit")->x());
    EXPECT_EQ(page("next_inv")->y(), page("next_hit")->y()) << "the cover lies on the arrow";
}

TEST_F(Content, EveryItemClipHasItsNumbersItsDrawingAndItsLook) {
    ASSERT_NO_FATAL_FAILURE(play());
    const std::vector<int> looks = {6, 14, 24, 43, 56, 72};
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE("item " + std::to_string(n));
        Clip* o = obj(n);
        ASSERT_NE(rt::as<clips::InventoryItem>(o), nullptr);
        EXPECT_FALSE(o->visible());
        EXPECT_FALSE(o->isPlaying());
        EXPECT_TRUE(o->handCursor);
        EXPECT_EQ(o->totalFrames(), n == 40 ? 2 : 1);
        Clip* look = o->child("obj" + std::to_string(n));
        bool hasLook = n == 1 || std::find(looks.begin(), looks.end(), n) != looks.end();
        ASSERT_EQ(look != nullptr, hasLook);
        if (look) {
            EXPECT_EQ(look->totalFrames(), n == 1 ? 4 : 2);
            EXPECT_EQ(look->currentFrame(), 1);
            EXPECT_FALSE(look->isPlaying());
        }
        // One drawing for the inventory and the room: item.N, inside a slot's box.
        rt::ClipPtr drawing = rt().create("item." + std::to_string(n));
        ASSERT_NE(drawing, nullptr);
        rt::Rect b = drawing->bounds();
        EXPECT_GE(b.x, -0.5);
        EXPECT_GE(b.y, -0.5);
        EXPECT_LE(b.x + b.w, 66.5);
        EXPECT_LE(b.y + b.h, 57.5);
        EXPECT_GE(drawing->displayList().size(), 3u) << "a drawing, not a token";
    }
}

TEST_F(Content, ThePanelsWaitBelowThePageEachWithItsCloseButton) {
    ASSERT_NO_FATAL_FAILURE(play());
    for (int p = 1; p <= 46; ++p) {
        Clip* panel = page("panel" + std::to_string(p));
        ASSERT_NE(panel, nullptr) << p;
        EXPECT_TRUE(panel->visible());
        EXPECT_GT(panel->bounds(&rt().stage()).y, 800) << "panel " << p << " out of view";
        EXPECT_NE(panel->child("close1"), nullptr) << p;
        if (const auto* cu = game::items::closeUpOfPanel(p)) {
            EXPECT_NEAR(panel->x(), cu->parkX, 0.01) << p;
            EXPECT_NEAR(panel->y(), cu->parkY, 0.01) << p;
        }
    }
    // Above the room's shade, below the curtain and the blocker.
    auto depth = [&](const char* name) {
        auto& kids = s.root()->children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i]->name() == name) return int(i);
        return -1;
    };
    EXPECT_GT(depth("panel1"), depth("panel_stop"));
    EXPECT_GT(depth("panel1"), depth("inventory"));
    EXPECT_LT(depth("panel46"), depth("stopPanel"));
}

// The texts a symbol draws, in order.
std::string textsOf(const rt::Library& lib, const std::string& symbol) {
    std::string out;
    const rt::Symbol* sym = lib.find(symbol);
    if (!sym) return "?";
    for (auto& el : sym->elements)
        if (auto* t = std::get_if<rt::TextDef>(&el)) out += t->text;
    return out;
}

// What a combination shows on digit and letter dials; "" for shapes.
std::string shown(const game::dials::Rule& r) {
    std::string s;
    for (int t : r.targets) {
        if (r.cycle == 26) s += char('A' + t - 1);
        else if (r.cycle > 6) s += char('0' + t - 1);
        else return "";
    }
    return s;
}

// Tags that give half of a clue, the room the other half once the rule's other condition holds:
// room 49's TV guide lists the channels in order, the lit TV shows each channel's letter.
struct HalfClue {
    int item;
    const char* tag;         // what the panel shows
    const char* roomSymbol;  // the room's drawing that shows "N L" for channel N, letter L
};
constexpr HalfClue kHalfClues[] = {{38, "2413", "room.49.tv"}};

// The word the tag's order reads from the room's "N L" pairs.
std::string readHalves(const rt::Library& lib, const HalfClue& h) {
    std::map<char, char> letterOf;
    const rt::Symbol* sym = lib.find(h.roomSymbol);
    if (!sym) return "?";
    for (auto& el : sym->elements)
        if (auto* t = std::get_if<rt::TextDef>(&el); t && t->text.size() == 3 && t->text[1] == ' ')
            letterOf[t->text[0]] = t->text[2];
    std::string word;
    for (const char* c = h.tag; *c; ++c) word += letterOf.count(*c) ? letterOf[*c] : '?';
    return word;
}

TEST(InventoryClues, EachPanelShowsTheCombinationOfTheRuleThatConsumesItsItem) {
    auto lib = rt::loadContent(app::HeadlessSession::defaultContentDir());
    int checked = 0;
    for (int f = 0; f < game::dials::kFamilies; ++f)
        for (const game::dials::Rule& r : game::dials::family(game::dials::FamilyId(f)).rules) {
            const auto* cu = game::items::closeUpOfItem(r.item);
            if (!cu) continue;
            std::string want = shown(r);
            if (want.empty()) continue;
            const bool content = cu->panel == 3 || cu->panel == 7 || cu->panel == 10 || cu->panel == 36;
            std::string drawn = textsOf(*lib, (content ? "panel.content." : "panel.") + std::to_string(cu->panel));
            auto half = std::find_if(std::begin(kHalfClues), std::end(kHalfClues),
                                     [&](const HalfClue& h) { return h.item == r.item; });
            if (half != std::end(kHalfClues)) {
                EXPECT_NE(drawn.find(half->tag), std::string::npos) << "panel" << cu->panel << " shows \"" << drawn << "\"";
                EXPECT_EQ(readHalves(*lib, *half), want) << "the halves of item " << r.item << "'s clue";
                ++checked;
                continue;
            }
            EXPECT_NE(drawn.find(want), std::string::npos)
                << "panel" << cu->panel << " (item " << r.item << ") shows \"" << drawn << "\", the rule of level "
                << r.levels[0] << " wants " << want;
            ++checked;
        }
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace inventory_test
