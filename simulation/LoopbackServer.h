#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port, in its own threads, serving a SimRoute table, so
// the scenarios and the tests can drive CurlHttp over real sockets.
//
//   LoopbackServer server;               // listening once start() returned true
//   if (!server.start()) ...
//   server.serve("/ads.json", SimRoute { .body = text });
//   CurlHttp http;
//   auto request = http.get(server.base_url() + "/ads.json");
//   // stop() or the destructor ends every held request and joins the threads
//
// How each route answers: Body sends `status` and `body` (`after` > 0: after sleeping that many seconds);
// Hang holds the request without a byte until stop(); Error closes the connection without answering; Reset,
// Truncate and Stall send the status line, headers announcing the whole body and `cut` bytes of it, then
// reset the connection, close it, or hold it until stop(); Drip sends the status line, headers announcing
// the whole body, and then the body a byte every `every` seconds. `chunked` sends the body in chunks without
// announcing its length. A path without a route answers 404. The query
// string is not part of the path. serve() and requests() may be called from any thread.

#include <pitstop/platform/sim/SimRoute.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
class Request;
class Response;
}

namespace pitstop {

class LoopbackServer : public RouteServer {
public:
    LoopbackServer();
    ~LoopbackServer() override;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool start();
    void stop();
    int port() const { return port_; }

    void serve(std::string path, SimRoute route) override;
    int requests(std::string_view path) const override;
    std::string base_url() const override;

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    // Waits until `seconds` have passed (negative: forever) or the server stops; true when it stopped.
    bool wait(double seconds);
    // The server-side socket of the connection from 127.0.0.1:remote_port; none when it is gone.
    std::optional<int> connection_socket(int remote_port) const;

    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> listened_ = false; // the listening thread has returned
    std::thread thread_;
    int port_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, SimRoute, std::less<>> routes_;
    std::map<std::string, int, std::less<>> requests_;
};

}
