/*
 * Answers GET requests on a loopback port from a table of routes, including routes that delay, cut
 * short or break the connection on purpose. start() binds the port and runs the httplib listener
 * in its own thread; the pool's workers call handle(), which copies the route and plays it out.
 * The mutex guards the routes, the request counts and the stop flag. Held requests sleep in
 * wait(), which stop() wakes so that the workers can be joined.
 */
#include <pitstop/simulation/LoopbackServer.h>
#include <pitstop/base/StrictNumber.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pitstop {

namespace {

constexpr int worker_threads = 32; // held requests (Hang, Stall) each keep one

// The port of one end of a socket in host byte order, or -1 when the descriptor is no IPv4 socket
// or, for the peer, is not connected.
int local_port(int fd, bool peer)
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (rc != 0 || address.sin_family != AF_INET)
        return -1;
    return ntohs(address.sin_port);
}

// Aborts a TCP connection with a reset without closing the descriptor, which the server still owns:
// connecting a TCP socket to AF_UNSPEC disconnects it, and an established one is reset.
void reset_connection(int fd)
{
    sockaddr address {};
    address.sa_family = AF_UNSPEC;
    ::connect(fd, &address, sizeof address);
}

}

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start()
{
    // A second start() keeps the running server and its port.
    if (server_)
        return true;
    {
        // Clears what an earlier stop() left set; otherwise every wait() would return at once.
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    // httplib takes ownership of the queue returned here.
    server_->new_task_queue = [] { return new httplib::ThreadPool(worker_threads); };
    server_->set_keep_alive_timeout(1);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
    // Bound before the thread starts, so port() and base_url() are valid as soon as start()
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        server_.reset();
        port_ = -1;
        return false;
    }
    listened_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        // Lets stop() leave its loop when listening ended by itself and is_running() will not
        // become true.
        listened_ = true;
    });
    return true;
}

void LoopbackServer::stop()
{
    if (!server_)
        return;
    {
        // Set under the mutex so that a waiter cannot check the flag, miss the notification and
        // then sleep on.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // A stop before the listening thread has begun would be lost (httplib only stops a running server), and
    // the join would then wait for ever: a server stopped right after it started.
    while (thread_.joinable() && !server_->is_running() && !listened_)
        std::this_thread::yield();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset(); // joins the workers, which the stop flag has released
    port_ = -1;
}

std::string LoopbackServer::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::serve(std::string path, SimRoute route)
{
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the path; a request already being answered keeps its own copy.
    routes_[std::move(path)] = std::move(route);
}

int LoopbackServer::requests(std::string_view path) const
{
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

bool LoopbackServer::wait(double seconds)
{
    std::unique_lock lock(mutex_);
    if (seconds < 0) {
        stopped_.wait(lock, [this] { return stopping_; });
        return true;
    }
    // The predicate absorbs spurious wakeups and gives the result: false after the full time, true
    // on a stop.
    return stopped_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

std::optional<int> LoopbackServer::connection_socket(int remote_port) const
{
    std::error_code ec;
    // httplib does not pass its descriptor to handlers, so the process's open ones are searched
    // through Linux's /proc. If the directory cannot be read, the loop does not run.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        auto name = parse_whole<int>(entry.path().filename().string(), 0);
        if (!name)
            continue;
        int fd = *name;
        // A client in this same process holds the other end with the two ports swapped. Comparing
        // both, in this order, picks the server's end.
        if (local_port(fd, false) == port_ && local_port(fd, true) == remote_port)
            return fd;
    }
    return std::nullopt;
}

void LoopbackServer::handle(const httplib::Request& request, httplib::Response& response)
{
    SimRoute route;
    bool found = false;
    {
        // The lock ends with this block because wait() takes the same mutex, and a held request
        // must not block serve() or requests().
        std::lock_guard lock(mutex_);
        // Counted before any delay and before the lookup, so held requests and unknown paths count
        // too.
        requests_[request.path] += 1;
        if (auto it = routes_.find(request.path); it != routes_.end()) {
            route = it->second;
            found = true;
        }
    }
    if (!found) {
        response.status = 404;
        return;
    }

    using Kind = SimRoute::Kind;
    switch (route.kind) {
    case Kind::Body:
        if (route.after > 0)
            wait(route.after);
        response.status = route.status;
        if (route.chunked) {
            response.set_chunked_content_provider("application/octet-stream",
                [body = route.body](std::size_t, httplib::DataSink& sink) {
                    sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                });
        } else {
            response.set_content(route.body, "application/octet-stream");
        }
        return;
    case Kind::Hang:
        // Once stopped, it falls through to cut the connection, so the client gets no answer even
        // then.
        wait(-1);
        [[fallthrough]];
    case Kind::Error:
        // Shut down, not closed: httplib still owns the descriptor, and closing it here could let
        // its number be reused before httplib closes it.
        if (auto fd = connection_socket(request.remote_port))
            ::shutdown(*fd, SHUT_RDWR);
        return;
    case Kind::Drip:
        if (route.after > 0)
            wait(route.after);
        response.status = route.status;
        if (route.body.empty())
            return;
        response.set_content_provider(route.body.size(), "application/octet-stream",
            [this, route](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first byte goes out without a pause. A body "abc" with every = 2 sends its
                // bytes at about 0, 2 and 4 seconds.
                if (offset > 0 && wait(route.every))
                    return false; // stopping
                sink.write(route.body.data() + offset, 1);
                return true;
            });
        return;
    case Kind::Reset:
    case Kind::Truncate:
    case Kind::Stall:
        break;
    }

    if (route.after > 0)
        wait(route.after);
    response.status = route.status;
    int remote_port = request.remote_port;
    std::size_t total = route.body.size();
    // A cut past the end is clamped: 100 on a body of 40 sends 40 bytes.
    std::size_t cut = std::min(route.cut, total);
    // Shared by both kinds of provider. It captures copies, as it runs after this function's
    // locals are gone.
    auto fault = [this, route, cut, remote_port](std::size_t offset, httplib::DataSink& sink) {
        if (offset < cut)
            sink.write(route.body.data() + offset, cut - offset);
        // The sent bytes are already with the client here, so it sees a partial body and then
        // silence.
        if (route.kind == Kind::Stall)
            wait(-1);
        if (route.kind == Kind::Reset) {
            if (auto fd = connection_socket(remote_port))
                reset_connection(*fd);
        }
        return false; // the server closes the connection with the body cut short
    };
    if (route.chunked)
        response.set_chunked_content_provider("application/octet-stream",
            [fault](std::size_t offset, httplib::DataSink& sink) { return fault(offset, sink); });
    else
        response.set_content_provider(total, "application/octet-stream",
            [fault](std::size_t offset, std::size_t, httplib::DataSink& sink) { return fault(offset, sink); });
}

}
