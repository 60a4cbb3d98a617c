#pragma once
// The random permutation behind the tile-swap puzzle's start order.
#include <cstdint>
#include <vector>

#include "runtime/services.h"

namespace nature {

class randomNumber {
public:
    // Each of lo .. hi once, in random order; empty when hi < lo. Each pick takes the pool's
    // element at round(r * (n - 1)), halves up, with one draw per pick (the last one too). The
    // rounding gives the pool's two ends half the chance of the elements between them; the
    // tile-swap puzzle's start orders are meant to come out that way.
    static std::vector<int32_t> generateRandom(int32_t lo, int32_t hi, rt::Random& random);
    // The same with the runtime's source; without one, a fixed-seed source of our own.
    static std::vector<int32_t> generateRandom(int32_t lo, int32_t hi, rt::Random* random);

    // round(x), halves up, exact for every double (x + 0.5 is not: 0.49999999999999994 + 0.5 == 1).
    static double roundHalfUp(double x);
};

}  // namespace nature
