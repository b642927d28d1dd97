#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

class Asker : public Component {
public:
    std::vector<std::string> out;

    Task<std::string> named(std::string name)
    {
        co_await next_frame();
        if (name.empty())
            throw std::runtime_error("no name");
        co_return name + "@" + std::to_string(engine().frame_count());
    }
    Task<> ask(std::string name)
    {
        auto step = named(std::move(name)); // named, as GCC 12 needs
        try {
            auto answer = co_await std::move(step);
            out.push_back(answer);
        } catch (const std::exception& e) {
            out.push_back(std::string("caught ") + e.what());
        }
    }
    Task<> download(std::string url)
    {
        auto fetching = services().http->fetch(url);
        auto response = co_await fetching;
        out.push_back(response ? std::to_string(response->status) + " " + response->body : response.error());
    }
};

struct TaskWorld : World {
    Asker* asker;
    TaskWorld()
    {
        auto& o = engine->create_object("A");
        asker = &o.add_component<Asker>();
        frames(1);
    }
};

}

// The awaiting task gets the nested task's value, or its exception, once the nested one ends.
TEST(Task, ANestedTaskGivesItsValueOrItsErrorToTheAwaitingTask)
{
    TaskWorld w;
    w.asker->start_task(w.asker->ask("coins"));
    w.asker->start_task(w.asker->ask(""));
    EXPECT_TRUE(w.asker->out.empty());
    w.frames(1);
    EXPECT_EQ(w.asker->out, (std::vector<std::string> { "coins@2", "caught no name" }));
}

// A task removed while its nested value task waits frees the nested one once (GCC 12, .ci/consumers).
TEST(Task, RemovingTheOwnerWhileANestedValueTaskWaitsFreesItOnce)
{
    TaskWorld w;
    w.asker->start_task(w.asker->ask(std::string(64, 'x')));
    w.engine->remove(w.asker->object());
    w.frames(2);
}

// A fetch completes with the response, or with the client's error text for an HTTP error or a failed transfer.
TEST(Task, AFetchGivesTheResponseOrTheRequestsError)
{
    TaskWorld w;
    w.platform.http.serve("/doc", SimRoute { .body = "{}" });
    w.platform.http.serve("/gone", SimRoute { .status = 404, .body = "page" });
    w.platform.http.serve("/cut", SimRoute { .kind = SimRoute::Kind::Error, .error = "refused" });
    auto base = w.platform.http.base_url();
    for (const char* path : { "/doc", "/gone", "/cut" })
        w.asker->start_task(w.asker->download(base + path));
    w.frames(2);
    EXPECT_EQ(w.asker->out, (std::vector<std::string> { "200 {}", "HTTP/1.1 404 Not Found", "refused" }));
}
