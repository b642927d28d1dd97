#include <pitstop/base/Random.h>

namespace pitstop {

int Random::range(int min, int max)
{
    if (max <= min)
        return min;
    // Our own reduction, so the sequence is the same with every standard library.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(engine_() % span));
}

}
