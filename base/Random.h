#pragma once
// The one seedable source of uniform random integers.

#include <cstdint>
#include <random>

namespace pitstop {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }
    // A uniform integer in [min, max); min when the range is empty.
    int range(int min, int max);

private:
    std::mt19937_64 engine_;
};

}
