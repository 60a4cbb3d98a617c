// Fuzz target: a headless script against a small scene on a slow clock (one tick a second, so
// that the longest wait stays short), a fresh runtime for every input.
#include <cstdint>
#include <memory>
#include <string>

#include "app/script.h"
#include "runtime/fakes.h"
#include "runtime/loader.h"
#include "runtime/registry.h"

namespace {

const char* kScene = R"(settings fps=1 size=400x300 root=main
symbol main frames=3
  label 2 second
  rect 0 0 400 300 fill=#ffffff
  place button 50 50 as=a
  place button 200 50 as=b frames=2-3
  text t 10 200 100 20 "text"
end
symbol button frames=2
  rect 0 0 80 80 fill=#ff0000
  place dot 10 10 as=dot
end
symbol dot
  circle 5 5 5 fill=#000000
end
)";

std::shared_ptr<const rt::Library> scene() {
    static std::shared_ptr<const rt::Library> lib = [] {
        auto l = std::make_shared<rt::Library>();
        rt::parseContent(*l, kScene, "scene.clip");
        rt::validateLibrary(*l);
        return l;
    }();
    return lib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rt::ClassRegistry registry;
    rt::FakeServices fakes;
    rt::Runtime runtime(scene(), registry, fakes.services());
    runtime.start();
    app::ScriptRunner runner(runtime, fakes.trace);
    runner.run(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    return 0;
}
