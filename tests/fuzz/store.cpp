// Fuzz target: the store reader. Whatever it keeps must write back and read again unchanged,
// without a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, rt::Store::Value> kept, again;
    platform::parseStore(std::string(reinterpret_cast<const char*>(data), size), kept);
    if (!platform::parseStore(platform::formatStore(kept), again).empty() || again.size() != kept.size()) std::abort();
    for (auto& [key, v] : kept) {
        const rt::Store::Value& w = again.at(key);
        if (w.state != v.state || std::memcmp(&w.number, &v.number, sizeof v.number) != 0) std::abort();
    }
    return 0;
}
