#pragma once
// A headless host for the puzzle clips: the drawn puzzles of assets/puzzles next to the small host
// of tests/fixtures/puzzles (a controller root with an inventory, the close-up panels 17, 19 and
// 23, rooms), with a scene made the controller's current scene as the level start does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/session.h"
#include "controller/api/scene.h"
#include "controller/mainclass.h"
#include "runtime/runtime.h"

#include "test_content.h"

namespace puzzle_test {

// A scene with a zoom flag, as the level scenes of variants V2 and V3 have; the controller reads
// it through the scene services a level scene offers.
class ZoomScene : public rt::Clip, public game::SceneServices {
public:
    ZoomScene() { fields_.add("mkvar", &mkvar); }
    void autobackfun() override {}
    bool zoomFlag() const override { return mkvar; }
    bool mkvar = false;
};

// Made once per test process and removed when it ends (the library is read in full at load).
inline std::string hostContentDir() {
    static const test_content::Folder dir("puzzle_host", {{"assets/puzzles", "puzzles"}, {"tests/fixtures/puzzles", ""}});
    return dir.path();
}

inline app::SessionOptions hostOptions() {
    app::SessionOptions o;
    o.content = hostContentDir();
    o.extraClasses = [](rt::ClassRegistry& reg) { reg.add<ZoomScene>("fixture.zoomScene"); };
    return o;
}

// Random values that make generateRandom(1, 11) return `order`.
inline std::vector<double> randomFor(const std::vector<int>& order) {
    std::vector<int> pool;
    for (int v = 1; v <= int(order.size()); ++v) pool.push_back(v);
    std::vector<double> script;
    for (int v : order) {
        size_t i = 0;
        while (pool[i] != v) ++i;
        double n = double(pool.size());
        script.push_back(n > 1 ? double(i) / (n - 1) : 0.0);
        pool.erase(pool.begin() + long(i));
    }
    return script;
}

class Host {
public:
    Host() : s(hostOptions()) {}
    app::HeadlessSession s;
    rt::Runtime& rt() { return s.runtime(); }
    game::Mainclass* main() { return test_content::need(rt::as<game::Mainclass>(s.root()), "controller root"); }

    // Starts the root (panels, inventory) and makes a new scene of `symbol` the current scene.
    rt::Clip* start(const std::string& symbol = "host_scene") {
        EXPECT_NE(s.start(), nullptr);
        return enter(symbol);
    }
    rt::Clip* enter(const std::string& symbol) {
        rt::ClipPtr scene = rt().create(symbol);
        EXPECT_NE(scene, nullptr) << symbol;
        if (!scene) return nullptr;
        main()->bgClip = scene;
        s.root()->addChildAt(scene, 0);
        rt().drainScripts();
        return scene.get();
    }
    rt::Clip* scene() { return main()->bgClip.get(); }
    rt::Clip* room() { return test_content::need(scene() ? scene()->child("baseImage") : nullptr, "baseImage in the scene"); }
    rt::Clip* at(const std::string& path) { return s.script().resolve(path); }

    // Runs script lines; the test fails with the script's message when one fails.
    void run(const std::string& text) {
        auto o = s.run(text);
        ASSERT_EQ(o.code, 0) << o.message;
    }
    void tap(const std::string& path, int times = 1) {
        for (int i = 0; i < times; ++i) run("tap " + path);
    }
    // Picks item N up from the room (the room's thingN, wired as the rooms wire them).
    void pickUp(int item) {
        rt::Clip* thing = room() ? room()->child("thing" + std::to_string(item)) : nullptr;
        ASSERT_NE(thing, nullptr) << "thing" << item;
        thing->handCursor = true;
        thing->addEventListener(rt::EventType::PointerDown, RT_HANDLER(main(), game::Mainclass::addfun));
        tap("bgClip.baseImage.thing" + std::to_string(item));
        ASSERT_TRUE(main()->n[size_t(item)]);
    }
    // The inventory slot that holds item N, 0 for none.
    int slotOf(int item) {
        for (int k = 1; k <= 30; ++k) {
            rt::Clip* slot = at("inventory.pos" + std::to_string(k));
            if (slot && slot->fields().get("objId") == std::to_string(item)) return k;
        }
        return 0;
    }
    bool traced(const std::string& text) {
        for (auto& l : s.fakes().trace.lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace puzzle_test
