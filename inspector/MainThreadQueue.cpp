/*
 * Pairs each accepted request with a promise: post() queues the pair and hands back its future,
 * which serve() or close() fulfils. One mutex guards the jobs and both flags, while pending_
 * mirrors the queue's length for reading without the lock. Replies are set after the lock is
 * released.
 */
#include <pitstop/inspector/MainThreadQueue.h>

namespace pitstop {

std::optional<std::future<ApiResponse>> MainThreadQueue::post(ApiRequest request)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        return std::nullopt;
    jobs_.push_back(Job { std::move(request), {} });
    // Taken under the lock, since serve() or close() may swap the job away once it is released.
    auto future = jobs_.back().reply.get_future();
    pending_.store(jobs_.size(), std::memory_order_release);
    changed_.notify_all();
    return future;
}

std::size_t MainThreadQueue::serve(const std::function<ApiResponse(const ApiRequest&)>& handler)
{
    if (!pending())
        return 0;
    std::deque<Job> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(jobs_);
        pending_.store(0, std::memory_order_release);
    }
    for (auto& job : taken)
        job.reply.set_value(handler(job.request));
    return taken.size();
}

void MainThreadQueue::wait_until(Clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [this] { return !jobs_.empty() || woken_ || closed_; });
    // Cleared on every return, so a wake() sent before the wait ends one wait only.
    woken_ = false;
}

void MainThreadQueue::wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

void MainThreadQueue::close()
{
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        left.swap(jobs_);
        pending_.store(0, std::memory_order_release);
        changed_.notify_all();
    }
    for (auto& job : left)
        job.reply.set_value(ApiResponse { 503, "application/json", R"({"error":"the inspector is closing"})" });
}

}
