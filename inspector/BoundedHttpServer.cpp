#include <pitstop/inspector/BoundedHttpServer.h>

#include <pitstop/inspector/RequestStream.h>

#include <sys/socket.h>
#include <unistd.h>

namespace pitstop {

namespace {

using Clock = RequestStream::Clock;

// How much of an unread body is taken off the wire after a refusal, so that the client reads the answer
// before the connection goes (closing with bytes unread would reset it, answer and all).
constexpr std::size_t drain_bytes = 1024 * 1024;
constexpr auto drain_time = std::chrono::milliseconds(500);

void drain(RequestStream& stream, Clock::duration most)
{
    ::shutdown(stream.socket(), SHUT_WR);
    stream.begin_request(Clock::now() + most, drain_bytes);
    char scrap[4096];
    while (stream.read(scrap, sizeof scrap) > 0) {
    }
}

}

void BoundedHttpServer::close_after_response(const httplib::Request& request)
{
    std::lock_guard lock(mutex_);
    if (auto it = open_.find({ request.remote_addr, request.remote_port }); it != open_.end())
        it->second->close_after = true;
}

void BoundedHttpServer::close_connections()
{
    std::lock_guard lock(mutex_);
    closing_ = true;
    // Reading ends at once; an answer being written still goes out (the quit's own among them).
    for (const auto& [peer, connection] : open_)
        ::shutdown(connection->fd, SHUT_RD);
}

bool BoundedHttpServer::process_and_close_socket(int sock)
{
    RequestStream stream(sock, std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    std::pair<std::string, int> peer;
    stream.get_remote_ip_and_port(peer.first, peer.second);
    Connection connection { sock };
    bool serve;
    {
        std::lock_guard lock(mutex_);
        serve = !closing_;
        if (serve)
            open_[peer] = &connection;
    }
    // As httplib's own loop: a few requests on one connection while the server listens, each within the
    // bounds.
    for (auto count = keep_alive_max_count_; serve && count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
        stream.begin_request(Clock::now() + limits_.request_time, limits_.request_bytes);
        if (!stream.wait_for_request())
            break;
        bool connection_closed = false;
        if (!process_request(stream, count == 1, connection_closed, nullptr) || connection_closed || stream.cut())
            break;
        std::lock_guard lock(mutex_);
        if (connection.close_after || closing_)
            break;
    }
    bool linger;
    {
        std::lock_guard lock(mutex_);
        open_.erase(peer);
        linger = connection.close_after && !closing_;
    }
    if (linger)
        drain(stream, std::min<Clock::duration>(limits_.request_time, drain_time));
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}
