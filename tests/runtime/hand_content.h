#pragma once
// Content built by hand for the runtime's tests, and a runtime over the recording fakes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fakes.h"
#include "runtime/runtime.h"

namespace handmade {

inline rt::ShapeDef box(double x, double y, double w, double h, rt::FrameSpan span = {}) {
    rt::ShapeDef s;
    s.kind = rt::ShapeKind::Rect;
    s.x = x, s.y = y, s.w = w, s.h = h;
    s.span = span;
    s.fill.on = true;
    return s;
}

inline rt::ShapeDef ellipse(double x, double y, double w, double h) {
    rt::ShapeDef s = box(x, y, w, h);
    s.kind = rt::ShapeKind::Ellipse;
    return s;
}

inline rt::ChildDef place(std::string name, std::string symbol, rt::FrameSpan span = {}, rt::Placement at = {}) {
    rt::ChildDef c;
    c.name = std::move(name);
    c.symbol = std::move(symbol);
    c.span = span;
    c.at = at;
    return c;
}

inline rt::Placement at(double x, double y, double scale = 1) {
    rt::Placement p;
    p.x = x, p.y = y, p.scaleX = scale, p.scaleY = scale;
    return p;
}

// A library that tests fill symbol by symbol.
struct Content {
    std::shared_ptr<rt::Library> lib = std::make_shared<rt::Library>();

    rt::Symbol& symbol(const std::string& name, int frames = 1, const std::string& className = "") {
        auto s = std::make_shared<rt::Symbol>();
        s->name = name, s->frames = frames, s->className = className;
        lib->symbols[name] = s;
        return *s;
    }
};

// Content and classes are set up first; the runtime is made on first use.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        content.lib->settings.fps = 25;  // 40 ms a frame, no rounding on the clock
        content.lib->settings.root = "main";
        content.symbol("main");
        content.symbol("sq").elements.push_back(box(0, 0, 100, 100));
    }

    rt::Runtime& rt() {
        if (!rt_) rt_ = std::make_unique<rt::Runtime>(content.lib, classes, fakes.services());
        return *rt_;
    }
    // The main timeline on the stage.
    rt::Clip& root() {
        if (!rt().root()) rt().start();
        return *rt().root();
    }
    // An instance of `symbol` under `parent` (the main timeline by default).
    rt::Clip* add(const std::string& symbol, const std::string& name, rt::Clip* parent = nullptr, double x = 0,
                  double y = 0) {
        rt::ClipPtr c = rt().create(symbol);
        EXPECT_TRUE(c) << symbol;
        if (!c) return nullptr;
        c->setName(name);
        c->setPosition(x, y);
        (parent ? *parent : root()).addChild(c);
        return c.get();
    }
    // A handler with its own identity that notes "key" when it runs.
    rt::Handler note(const std::string& key, std::function<void(rt::Event&)> also = {}) {
        return {this, key, [this, key, also](rt::Event& e) {
                    log.push_back(key);
                    if (also) also(e);
                }};
    }
    std::vector<std::string> traced(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : fakes.trace.lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    Content content;
    rt::ClassRegistry classes;
    rt::FakeServices fakes;
    std::vector<std::string> log;

private:
    std::unique_ptr<rt::Runtime> rt_;
};

// Test names out of a table row's `name`.
struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

}  // namespace handmade
