#include <pitstop/inspector/FramePacer.h>

#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <ostream>

namespace pitstop {

namespace {

using Clock = MainThreadQueue::Clock;
// How long the loop may wait before it looks at Ctrl-C again.
constexpr auto poll = std::chrono::milliseconds(100);
// Fast mode runs frames for this long between looks at the queue.
constexpr auto fast_slice = std::chrono::milliseconds(15);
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
    case ClockMode::RealTime: {
        if (now - due_ > behind)
            due_ = now;
        if (now < due_) {
            queue.wait_until(std::min(due_, now + poll));
            return 0;
        }
        frame(sim, err);
        due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sim.frame_step()));
        return 1;
    }
    case ClockMode::Fast: {
        long long ran = 0;
        for (auto until = now + fast_slice; Clock::now() < until && !queue.pending() && !sim.interrupted(); ++ran)
            frame(sim, err);
        due_ = Clock::now();
        return ran;
    }
    }
    return 0;
}

}
