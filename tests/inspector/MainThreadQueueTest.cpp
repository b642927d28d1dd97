/*
 * Checks how API requests pass between threads: post queues one and gives its caller a future,
 * serve runs a handler over the waiting ones on its own calling thread, and close ends both. Each
 * test builds its own queue, so no state passes between them.
 */
#include <pitstop/inspector/MainThreadQueue.h>

#include <gtest/gtest.h>

#include <thread>

namespace pitstop {
namespace {

TEST(MainThreadQueueTest, RequestsAreAnsweredOnTheServingThreadInOrder)
{
    MainThreadQueue queue;
    std::vector<std::future<ApiResponse>> answers;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            answers.push_back(*queue.post(ApiRequest { "GET", "/api/" + std::to_string(i), {}, "" }));
    });
    // Joining before anything else means answers is no longer shared between threads, and that all
    // three requests wait when serve is called once.
    poster.join();
    EXPECT_TRUE(queue.pending());
    std::vector<std::string> seen;
    const auto main_thread = std::this_thread::get_id();
    EXPECT_EQ(queue.serve([&](const ApiRequest& r) {
        EXPECT_EQ(std::this_thread::get_id(), main_thread);
        seen.push_back(r.path);
        return ApiResponse { 200, "text/plain", r.path };
    }),
        3u);
    EXPECT_EQ(seen, (std::vector<std::string> { "/api/0", "/api/1", "/api/2" }));
    EXPECT_EQ(answers[2].get().body, "/api/2");
    EXPECT_FALSE(queue.pending());
    EXPECT_EQ(queue.serve([](const ApiRequest&) { return ApiResponse {}; }), 0u);
}

TEST(MainThreadQueueTest, ClosingAnswersWhatWaitsAndRefusesWhatComes)
{
    MainThreadQueue queue;
    auto waiting = queue.post(ApiRequest { "GET", "/api/state", {}, "" });
    queue.close();
    EXPECT_EQ(waiting->get().status, 503);
    // After close, post returns an empty result instead of a future, so a caller has to test it
    // before dereferencing.
    EXPECT_FALSE(queue.post(ApiRequest { "GET", "/api/state", {}, "" }));
    // A closed queue never holds the main loop up.
    queue.wait_until(MainThreadQueue::Clock::now() + std::chrono::hours(1));
}

}
}
