// Fuzz target: the music score reader; a score short enough is synthesised too, at a low rate.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::Score s = platform::parseScore(std::string(reinterpret_cast<const char*>(data), size));
        size_t notes = 0;
        for (auto& v : s.voices) notes += v.notes.size();
        if (s.seconds() <= 2 && notes <= 64) platform::synthesize(s, 4000);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
