/*
 * Keeps one message behind a mutex, with a sequence number that grows on each publish. Readers
 * compare it with the number they last saw, so several publishes between two looks collapse into
 * the newest.
 */
#include <pitstop/inspector/EventFeed.h>

namespace pitstop {

bool EventFeed::join()
{
    // A failed exchange reloads `now`, so the limit is tested again before each retry and two
    // joins cannot both take the last place.
    int now = clients_.load();
    do {
        if (now >= max_clients)
            return false;
    } while (!clients_.compare_exchange_weak(now, now + 1));
    return true;
}

void EventFeed::leave() { clients_.fetch_sub(1); }

void EventFeed::publish(std::string message)
{
    std::lock_guard lock(mutex_);
    message_ = std::move(message);
    ++sequence_;
    changed_.notify_all();
}

bool EventFeed::next(std::uint64_t& seen, std::string& message, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return sequence_ != seen || closed_.load(); }) || closed_.load())
        return false;
    seen = sequence_;
    message = message_;
    return true;
}

void EventFeed::pause(std::chrono::milliseconds interval)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, interval, [&] { return closed_.load(); });
}

void EventFeed::close()
{
    // Set under the lock, so a waiter cannot test the flag, miss the notify and sleep out its
    // timeout.
    std::lock_guard lock(mutex_);
    closed_.store(true);
    changed_.notify_all();
}

}
