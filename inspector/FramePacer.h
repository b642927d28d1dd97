#pragma once
// How many frames the inspector's main loop runs between looks at its request queue: none while paused, one
// when the next frame is due, in real time (1x) or at ten times real time (Fast: a pace a person can still
// follow on the page, and that a recording's `wait` can say). While it waits, it waits on the queue, so a
// request is answered at once.
//
//   FramePacer pacer;
//   long long ran = pacer.run(inspector.mode(), sim, queue, err); // frames run, 0 when it only waited

#include <pitstop/inspector/Inspector.h>
#include <pitstop/inspector/MainThreadQueue.h>

#include <iosfwd>

namespace pitstop {

class Simulation;

// How many times real time the Fast clock runs.
inline constexpr double fast_speed = 10;

class FramePacer {
public:
    long long run(ClockMode mode, Simulation& sim, MainThreadQueue& queue, std::ostream& err);

private:
    MainThreadQueue::Clock::time_point due_ = MainThreadQueue::Clock::now();
};

}
