#pragma once
// Faults planted in the game code to prove that the explorer finds them. Only a test build made with the
// CMake option PITSTOP_PLANTED_FAULTS has them, and it switches on at most one: the one named by the
// environment variable PITSTOP_PLANTED_FAULT. Every site is inside `#ifdef PITSTOP_PLANTED_FAULTS`, so any
// other build contains none of them.
//
//   #ifdef PITSTOP_PLANTED_FAULTS
//       if (planted_fault("reward-paid-twice")) ...
//   #endif

#ifdef PITSTOP_PLANTED_FAULTS
#include <cstdlib>
#include <string_view>

namespace pitstop {

inline bool planted_fault(std::string_view name)
{
    const char* on = std::getenv("PITSTOP_PLANTED_FAULT");
    return on && name == on;
}

}
#endif
