/*
 * Puts an integer range in random order by drawing from a shrinking pool: each pick moves one
 * element to the result and closes the gap. The pointer overload only chooses the source.
 */
#include "nature/random_number.h"

#include <cmath>
#include <random>

namespace nature {

namespace {

class FallbackRandom : public rt::Random {
public:
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937_64 gen_{20240601};
};

}  // namespace

double randomNumber::roundHalfUp(double x) {
    double f = std::floor(x);
    return x - f >= 0.5 ? f + 1 : f;
}

std::vector<int32_t> randomNumber::generateRandom(int32_t lo, int32_t hi, rt::Random& random) {
    std::vector<int32_t> out;
    if (hi < lo) return out;
    std::vector<int32_t> pool;
    // Counted in 64 bits, as hi - lo + 1 can overflow int32_t; v is 64-bit too, so the loop ends
    // when hi is the largest int32_t.
    int64_t count = int64_t(hi) - int64_t(lo) + 1;
    pool.reserve(size_t(count));
    for (int64_t v = lo; v <= hi; ++v) pool.push_back(int32_t(v));
    out.reserve(pool.size());
    while (!pool.empty()) {
        double n = double(pool.size());
        // With n = 4, a draw of 0.5 gives 1.5, rounded up to index 2.
        double i = roundHalfUp(random.next() * (n - 1));
        // A source outside [0, 1) must not read past the pool.
        if (!(i >= 0)) i = 0;
        if (i > n - 1) i = n - 1;
        auto at = pool.begin() + std::ptrdiff_t(i);
        out.push_back(*at);
        pool.erase(at);
    }
    return out;
}

std::vector<int32_t> randomNumber::generateRandom(int32_t lo, int32_t hi, rt::Random* random) {
    if (random) return generateRandom(lo, hi, *random);
    // Shared by all calls without a source, so a later call continues the sequence instead of
    // repeating it.
    static FallbackRandom fallback;
    return generateRandom(lo, hi, fallback);
}

}  // namespace nature
