// Fuzz target: one content file through the loader and the library check; what loads is built
// and ticked, since building is where a deep or huge tree would hurt.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/fakes.h"
#include "runtime/loader.h"
#include "runtime/registry.h"
#include "runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto lib = std::make_shared<rt::Library>();
    try {
        rt::parseContent(*lib, std::string(reinterpret_cast<const char*>(data), size), "fuzz.clip");
        rt::validateLibrary(*lib);
    } catch (const rt::ContentError&) {
        return 0;
    }
    rt::ClassRegistry registry;
    rt::FakeServices fakes;
    rt::Runtime runtime(lib, registry, fakes.services());
    runtime.start();
    for (int i = 0; i < 3; ++i) runtime.tick();
    return 0;
}
