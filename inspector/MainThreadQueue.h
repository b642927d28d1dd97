#pragma once
// Hands API requests from the server's threads to the game's main thread, which answers them between
// frames. The game is single-threaded: the lock lives here and nowhere in game code.
//
//   // a server thread
//   auto answer = queue.post(request);        // nullopt once the queue is closed
//   if (answer) respond(answer->get());
//   // the main thread, between frames
//   queue.serve([&](const ApiRequest& r) { return api.handle(r); });
//   queue.wait_until(next_frame_due);          // returns early when a request arrives or on wake()

#include <pitstop/inspector/ApiMessage.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

namespace pitstop {

class MainThreadQueue {
public:
    using Clock = std::chrono::steady_clock;

    std::optional<std::future<ApiResponse>> post(ApiRequest request);
    // Answers every request waiting now; returns how many. Cheap when none is waiting.
    std::size_t serve(const std::function<ApiResponse(const ApiRequest&)>& handler);
    // Blocks until a request is waiting, wake() is called or `deadline` passes.
    void wait_until(Clock::time_point deadline);
    void wake();
    // Later posts are refused and requests still waiting are answered 503.
    void close();
    bool pending() const { return pending_.load(std::memory_order_acquire) > 0; }

private:
    struct Job {
        ApiRequest request;
        std::promise<ApiResponse> reply;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::atomic<std::size_t> pending_ { 0 };
    bool closed_ = false;
    bool woken_ = false;
};

}
