// The drawn inventory and panels, looked at: screenshots of the play page with the inventory
// full of items and with close-up panels open. They go to $DOORS_INVENTORY_SHOTS when it names
// a directory (to be viewed), else to a temporary one that is removed.
#include <cstdlib>
#include <filesystem>

#include "inventory_test_host.h"
#include "platform/png.h"

namespace inventory_test {
namespace {

namespace fs = std::filesystem;

class Look : public Host {
protected:
    fs::path dir() {
        if (const char* d = std::getenv("DOORS_INVENTORY_SHOTS"); d && *d) return d;
        return fs::temp_directory_path() / ("doors_inventory_shots_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        if (!std::getenv("DOORS_INVENTORY_SHOTS")) {
            std::error_code ec;
            fs::remove_all(dir(), ec);
        }
    }
    void shot(const std::string& name) {
        fs::path p = dir() / (name + ".png");
        ASSERT_TRUE(s.screenshot(p.string())) << p;
        EXPECT_GT(fs::file_size(p), 10000u) << p;
    }
};

TEST_F(Look, EveryItemInTheInventoryAndThePanelsOpen) {
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    std::vector<int> all;
    for (int i = 1; i <= 100; ++i) all.push_back(i);
    for (size_t first = 0; first < all.size(); first += 30) {
        for (int k = 1; k <= 30; ++k) {
            int n = slot(1);
            if (n) consume(n);
        }
        for (size_t i = first; i < std::min(all.size(), first + 30); ++i) {
            if (all[i] == 1) {
                RUN(*this, "tap bgClip.baseImage.thing1");
            } else {
                pickUp(all[i]);
            }
        }
        for (int k = 2; k <= 30; ++k)
            if (game::items::isUseItem(slot(k))) {
                select(slot(k));
                break;
            }
        shot("items_" + std::to_string(first + 1));
        main()->stagefix(false);
    }
    for (const auto& c : game::items::closeUps()) {
        if (!obj(c.item)->visible()) {
            for (int n = slot(1); n; n = slot(1)) consume(n);
            main()->n[size_t(c.item)] = false;
            pickUp(c.item);
        }
        select(c.item);
        s.wait(520);
        shot("panel_" + std::to_string(c.panel));
        RUN(*this, "tap panel" + std::to_string(c.panel) + ".close1");
        s.wait(520);
    }
    for (int p : {3, 7, 10, 36, 17, 19, 23}) {
        const auto* c = game::items::closeUpOfPanel(p);
        for (int n = slot(1); n; n = slot(1)) consume(n);
        main()->n[size_t(c->item)] = false;
        pickUp(c->item);
        select(c->item);
        s.wait(520);
        page("panel" + std::to_string(p) + ".objj")->gotoAndStop(2);
        rt().drainScripts();
        shot("panel_" + std::to_string(p) + "_solved");
        main()->n[1] = false;
        RUN(*this, "tap panel" + std::to_string(p) + ".close1");
        s.wait(520);
    }
}

// While a close-up item's panel is open its clip is hidden and its slot keeps the glow: the slot
// shows its own empty face with the glow around it, never a block of the glow's white.
TEST_F(Look, TheSlotOfAnOpenCloseUpGlowsAroundItsEmptyFace) {
    ASSERT_NO_FATAL_FAILURE(play(3, 7));
    pickUp(3);
    auto pixels = [&](const std::string& name) {
        fs::path p = dir() / (name + ".png");
        EXPECT_TRUE(s.screenshot(p.string())) << p;
        return platform::loadPng(p.string());
    };
    auto before = pixels("slot_before");
    select(3);
    s.wait(520);
    ASSERT_FALSE(obj(3)->visible());
    ASSERT_EQ(main()->panelvar1, true);
    auto open = pixels("slot_open");
    ASSERT_TRUE(before && open);
    auto grey = [](uint32_t p) { return (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3; };
    // Slot 1's face spans 1180..1240 x 22..75 on the stage; slot 2, empty, stands 66 px right.
    for (auto [x, y] : {std::pair{1210, 48}, {1190, 30}, {1230, 68}})
        EXPECT_EQ(open->at(x, y), before->at(x + 66, y)) << "the face at " << x << "," << y << " is an empty slot's";
    for (auto [x, y] : {std::pair{1175, 48}, {1210, 17}})
        EXPECT_GT(grey(open->at(x, y)), grey(before->at(x, y)) + 40) << "the glow lights " << x << "," << y;
}

}  // namespace
}  // namespace inventory_test
