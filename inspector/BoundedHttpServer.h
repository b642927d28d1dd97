#pragma once
// cpp-httplib's server with every connection bounded: a request (its head and its body) must arrive whole
// within `request_time` of the connection opening or of the previous answer, and within `request_bytes`;
// otherwise the connection is dropped and its thread is free again. The pool's threads are few (each
// event stream holds one), so without the bound a handful of clients that trickle their bytes would stop
// the inspector answering anyone, and its quit would wait for them.
//
//   BoundedHttpServer http({ .request_time = std::chrono::seconds(5), .request_bytes = 96 * 1024 });
//   http.Get("/", ...);                   // as any httplib::Server
//   http.close_after_response(request);   // a refusal that leaves a body unread ends its connection
//   http.stop(); http.close_connections(); // quit: every open connection is shut at once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace pitstop {

struct ConnectionLimits {
    std::chrono::milliseconds request_time { 5000 };
    std::size_t request_bytes = 96 * 1024;
};

class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(ConnectionLimits limits) : limits_(limits) {}

    // The connection `request` came on closes once the answer is written (what is left of its body is
    // never taken for a next request).
    void close_after_response(const httplib::Request& request);
    // Ends every open connection's reading now, and any accepted later, so the pool's threads end at once;
    // answers being written are finished.
    void close_connections();

private:
    struct Connection {
        int fd = -1;
        bool close_after = false;
    };

    bool process_and_close_socket(int sock) override;

    ConnectionLimits limits_;
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, Connection*> open_; // by the peer's address and port
    bool closing_ = false;
};

}
