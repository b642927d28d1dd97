#pragma once
// What the scenario's HTTP server answers for one path, and the server interface the scenario runner uses
// to set it. SimHttp answers in the same process; LoopbackServer answers over a real socket.
//
//   server.serve("/ads.json", SimRoute { .body = text });
//   server.serve("/slow", SimRoute { .after = 2.5, .body = text });
//   server.serve("/down", SimRoute { .kind = SimRoute::Kind::Error, .error = "Couldn't connect to server" });
//
// The transport faults (Reset, Truncate, Stall) start a real answer: the status line, headers announcing
// the whole body, and the first `cut` bytes of it. Then Reset aborts the connection (TCP reset), Truncate
// closes it cleanly, and Stall sends nothing more until the server stops. Through SimHttp they report what
// the real client reports, with the same texts: Reset and Truncate fail as network errors, Stall and Hang
// time out. Error is the simulation's own: a real server cannot choose the client's text.

#include <cstddef>
#include <string>
#include <string_view>

namespace pitstop {

struct SimRoute {
    enum class Kind {
        Body,     // answer `status` with `body`
        Error,    // fail as a network error with the text `error` (a real server closes without answering)
        Hang,     // never answer
        Reset,    // send `cut` bytes of the body, then reset the connection
        Truncate, // send `cut` bytes of the body, then close the connection
        Stall,    // send `cut` bytes of the body, then nothing more
        Drip,     // send the body one byte every `every` seconds (below 1 s: never too slow to count as stalled)
    } kind = Kind::Body;
    int status = 200;
    double after = -1; // unscaled seconds before the answer; <0: on the next step
    std::string body;
    std::string error;
    std::size_t cut = 0; // for the transport faults: bytes of the body sent before the fault
    bool chunked = false; // LoopbackServer: send Body and the faults chunked, announcing no length
    double every = 0.5;   // for Drip: seconds between bytes
};

class RouteServer {
public:
    virtual ~RouteServer() = default;
    virtual void serve(std::string path, SimRoute route) = 0;  // replaces the route for later requests
    virtual int requests(std::string_view path) const = 0;    // GETs of PATH received so far
    virtual std::string base_url() const = 0;                 // e.g. "http://127.0.0.1:PORT"
};

}
