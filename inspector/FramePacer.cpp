#include <pitstop/inspector/FramePacer.h>

#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <ostream>

namespace pitstop {

namespace {

using Clock = MainThreadQueue::Clock;
// How long the loop may wait before it looks at Ctrl-C again.
constexpr auto poll = std::chrono::milliseconds(100);
// A loop held up this long (a slow request) picks up from now instead of racing to catch up.
constexpr auto behind = std::chrono::milliseconds(250);

void frame(Simulation& sim, std::ostream& err)
{
    // An interrupted frame is the end the main loop is about to see, not an error of the game.
    if (auto error = sim.frame(); error && !sim.interrupted())
        err << "pitstop inspect: " << *error << '\n';
}

}

long long FramePacer::run(ClockMode mode, Simulation& sim, MainThreadQueue& queue, std::ostream& err)
{
    auto now = Clock::now();
    switch (mode) {
    case ClockMode::Paused:
        queue.wait_until(now + poll);
        due_ = Clock::now();
        return 0;
    case ClockMode::RealTime:
    case ClockMode::Fast: {
        if (now - due_ > behind)
            due_ = now;
        if (now < due_) {
            queue.wait_until(std::min(due_, now + poll));
            return 0;
        }
        frame(sim, err);
        const double speed = mode == ClockMode::Fast ? fast_speed : 1;
        due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sim.frame_step() / speed));
        return 1;
    }
    }
    return 0;
}

}
