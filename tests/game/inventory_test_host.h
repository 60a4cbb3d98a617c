#pragma once
// The real play page for the inventory tests: the game's assets with the room parts of
// tests/fixtures/inventory next to them, a level being played, and helpers that pick items up,
// select them and touch spots the way a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/session.h"
#include "controller/item_rules.h"
#include "controller/mainclass.h"
#include "door/level_scene.h"
#include "runtime/runtime.h"

#include "test_content.h"

namespace inventory_test {

using rt::Clip;

// Born when the fixture's hitpla reaches frame 2: notes whether the room was already moving
// (the auto zoom had started).
struct Probe {
    static inline Clip* room = nullptr;
    static inline int born = 0;
    static inline bool sawZoom = false;
};

class ProbeClip : public rt::Clip {
public:
    void construct() override {
        ++Probe::born;
        Probe::sawZoom = Probe::room && runtime() && runtime()->tweening(*Probe::room);
    }
};

// Made once per test process and removed when it ends.
inline std::string contentDir() {
    static const test_content::Folder dir("inventory", {{"assets", "assets"}, {"tests/fixtures/inventory", ""}});
    return dir.path();
}

inline app::SessionOptions options() {
    app::SessionOptions o;
    o.content = contentDir();
    o.plainRooms = true;
    o.extraClasses = [](rt::ClassRegistry& reg) { reg.add<ProbeClip>("fx.probe"); };
    return o;
}

constexpr double kToStartPage = 100 * 1000.0 / 24 + 1000 + 100;

#define RUN(host, text)                            \
    do {                                           \
        auto o_ = (host).s.run(text);              \
        ASSERT_EQ(o_.code, 0) << o_.message;       \
    } while (0)

class Host : public ::testing::Test {
protected:
    app::HeadlessSession s{options()};
    game::Mainclass* main() { return test_content::need(rt::as<game::Mainclass>(s.root()), "controller root"); }
    rt::Runtime& rt() { return s.runtime(); }
    Clip* room() { return test_content::need(main()->room(), "room in the current scene"); }
    Clip* inv() { return test_content::need(s.root()->child("inventory"), "inventory"); }
    Clip* pos(int k) { return inv()->child("pos" + std::to_string(k)); }
    Clip* obj(int n) { return inv()->child("obj" + std::to_string(n)); }
    Clip* page(const std::string& path) { return s.root()->find(path); }
    int field(Clip* c, const char* name) { return std::stoi(c->fields().get(name).value_or("-1")); }
    int slot(int k) { return field(pos(k), "objId"); }
    bool traced(const std::string& text) {
        for (auto& l : s.fakes().trace.lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Level `level` of stage `stage` chosen on its level page: an empty inventory.
    void play(int stage = 2, int level = 5) {
        ASSERT_NE(s.start(), nullptr);
        s.wait(kToStartPage);
        ASSERT_EQ(s.root()->frameLabel().value_or("none"), "startpage");
        main()->pauseSoundVar = true;
        main()->levk = stage;
        main()->levelInStage() = level;
        main()->refreshfun();
        main()->gotoAndStop("playpage");
        rt().drainScripts();
        s.wait(50);
        ASSERT_NE(room(), nullptr);
        Probe::room = room();
        Probe::born = 0;
        Probe::sawZoom = false;
    }

    // A clip of the fixture put into the room under `name`.
    Clip* addToRoom(const std::string& symbol, const std::string& name, double x, double y) {
        rt::ClipPtr c = rt().create(symbol);
        EXPECT_NE(c, nullptr) << symbol;
        if (!c) return nullptr;
        c->setName(name);
        c->stop();
        room()->addChild(c);
        c->setPosition(x, y);
        rt().drainScripts();
        return c.get();
    }
    void removeFromRoom(const std::string& name) {
        while (Clip* c = room()->child(name)) room()->removeChild(c);
    }
    // The clips the rules act on, fresh: hitpla (with its sockets), hitpla1 (with its own
    // hitpla1), cup (with hitpla and ss1..ss4), the room's sockets ct1..ct3 and tv.
    void freshParts() {
        for (const char* n : {"hitpla", "hitpla1", "cup", "ct1", "ct2", "ct3", "tv"}) removeFromRoom(n);
        addToRoom("fx.hitpla", "hitpla", 900, 560);
        addToRoom("fx.hitpla1", "hitpla1", 970, 560);
        addToRoom("fx.cup", "cup", 1020, 560);
        addToRoom("fx.socket", "ct1", 900, 630);
        addToRoom("fx.socket", "ct2", 915, 630);
        addToRoom("fx.socket", "ct3", 930, 630);
        addToRoom("fx.state", "tv", 960, 630);
    }
    // Spot "hitobj<N>" in the room, wired as a spot clip wires it.
    Clip* spot(int n) {
        std::string name = "hitobj" + std::to_string(n);
        if (Clip* c = room()->child(name)) return c;
        Clip* c = addToRoom("fx.spot", name, 10 + 25 * n, 600);
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(main(), game::Mainclass::hitfunction));
        return c;
    }
    // A pickable item "thing<N>" in the room, touched.
    void pickUp(int item) {
        std::string name = "thing" + std::to_string(item);
        removeFromRoom(name);
        Clip* c = addToRoom("fx.thing", name, 700, 560);
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(main(), game::Mainclass::addfun));
        RUN(*this, "tap bgClip.baseImage." + name);
    }
    void select(int item) { RUN(*this, "tap inventory.obj" + std::to_string(item)); }
    void touchSpot(int n) {
        spot(n);
        RUN(*this, "tap bgClip.baseImage.hitobj" + std::to_string(n));
    }
    void consume(int item) {
        main()->num = item;
        main()->freeobject();
    }
    int held() {
        int k = 0;
        for (int i = 1; i <= 30; ++i) k += field(pos(i), "free") == 1;
        return k;
    }

    // Slots 1..k taken and the rest empty, every held item's clip on its slot with its numbers,
    // every other item clip hidden. `openPanelItem` is hidden for its open panel.
    void expectInvariants(const std::string& when, int openPanelItem = 0) {
        SCOPED_TRACE(when);
        int k = held();
        std::vector<bool> inSlot(101, false);
        for (int i = 1; i <= 30; ++i) {
            bool taken = field(pos(i), "free") == 1;
            EXPECT_EQ(taken, i <= k) << "slot " << i;
            int n = slot(i);
            if (!taken) {
                EXPECT_EQ(n, 0) << "slot " << i;
                continue;
            }
            ASSERT_GE(n, 1) << "slot " << i;
            ASSERT_LE(n, 100) << "slot " << i;
            EXPECT_FALSE(inSlot[size_t(n)]) << "item " << n << " in two slots";
            inSlot[size_t(n)] = true;
            Clip* o = obj(n);
            EXPECT_EQ(o->visible(), n != openPanelItem) << "item " << n;
            EXPECT_EQ(field(o, "refid"), i) << "item " << n;
            EXPECT_EQ(field(o, "id"), n) << "item " << n;
            EXPECT_EQ(o->x(), pos(i)->x()) << "item " << n;
            EXPECT_EQ(o->y(), pos(i)->y()) << "item " << n;
        }
        for (int n = 1; n <= 100; ++n) {
            if (!inSlot[size_t(n)]) {
                EXPECT_FALSE(obj(n)->visible()) << "item " << n << " held by no slot";
            }
        }
    }

    std::vector<rt::Glow> glow() { return {main()->glowVarh}; }
};

}  // namespace inventory_test
