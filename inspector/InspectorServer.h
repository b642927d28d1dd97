#pragma once
// The inspector's HTTP side: the page and the JSON API on 127.0.0.1, on threads of its own. It never
// touches the game: every /api request goes through the MainThreadQueue and waits for the main thread's
// answer; the event stream reads the EventFeed.
//
//   MainThreadQueue queue; EventFeed feed;
//   InspectorServer server(queue, feed);
//   auto port = server.start(0, make_inspector_token()); // 0: a free port
//   ...
//   server.stop();
//
// Refusals (AccessRules): 403 without the token, with a foreign Host, or a POST with a foreign Origin; 413
// for a body over 64 KiB; 411 for a body not sized by its Content-Length (chunked, or a POST without one);
// 503 for a ninth event stream. No response carries CORS headers. A client has `request_time` to send a
// whole request (head and body) after it connects or after its previous answer; a refusal that leaves a
// body unread ends the connection. stop() shuts every open connection.

#include <pitstop/base/Result.h>
#include <pitstop/inspector/AccessRules.h>
#include <pitstop/inspector/EventFeed.h>
#include <pitstop/inspector/MainThreadQueue.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace pitstop {

class BoundedHttpServer;

class InspectorServer {
public:
    static constexpr std::size_t max_body = 64 * 1024;
    // The request line and headers: a browser's are a few hundred bytes.
    static constexpr std::size_t max_head = 32 * 1024;
    static constexpr std::chrono::milliseconds default_request_time { 5000 };
    // Eight event streams hold a thread each; the API keeps threads of its own beside them.
    static constexpr int threads = EventFeed::max_clients + 8;

    InspectorServer(MainThreadQueue& queue, EventFeed& feed, std::chrono::milliseconds request_time = default_request_time);
    ~InspectorServer();
    InspectorServer(const InspectorServer&) = delete;
    InspectorServer& operator=(const InspectorServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free one) and starts serving; the port in use. A token that
    // check_inspector_token refuses is refused here, before anything listens.
    Result<int> start(int port, std::string token);
    void stop();

    int port() const { return rules_.port; }
    const std::string& token() const { return rules_.token; }

private:
    void add_routes();

    MainThreadQueue& queue_;
    EventFeed& feed_;
    AccessRules rules_;
    std::unique_ptr<BoundedHttpServer> http_;
    std::thread thread_;
    std::atomic<bool> listened_ { false };
};

}
