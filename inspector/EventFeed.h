#pragma once
// The event stream's shared slot: the main thread publishes the latest change message after a frame; each
// connected page's stream thread sends the newest one it has not sent, at most 20 a second. A page that
// falls behind skips to the newest message, so a slow page never holds the game back.
//
//   if (feed.clients() > 0) feed.publish(message);          // main thread, after a frame
//   if (auto slot = feed.join()) { ... feed.next(seen, ...) }  // stream thread; slot leaves on destruction

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace pitstop {

class EventFeed {
public:
    static constexpr int max_clients = 8;
    static constexpr std::chrono::milliseconds min_interval { 50 };

    // Nothing to do for the main thread while no page listens: one atomic load.
    int clients() const { return clients_.load(std::memory_order_acquire); }
    bool join();  // false when max_clients are connected already
    void leave();

    void publish(std::string message);
    // Waits up to `timeout` for a message newer than `seen`; fills it and returns true, or false on timeout
    // or close.
    bool next(std::uint64_t& seen, std::string& message, std::chrono::milliseconds timeout);
    // Waits `interval` unless the feed closes first (a stream's pacing).
    void pause(std::chrono::milliseconds interval);
    void close();
    bool closed() const { return closed_.load(std::memory_order_acquire); }

private:
    std::atomic<int> clients_ { 0 };
    std::atomic<bool> closed_ { false };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string message_;
    std::uint64_t sequence_ = 0;
};

}
