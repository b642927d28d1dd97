/*
 * Reads and writes one socket under limits that the caller sets per request. Incoming bytes pass
 * through a small buffer: a read refills it from the socket only once it is empty, then hands out
 * what the request's budget still allows. Reads wait up to the request's deadline, writes up to
 * their own timeout. begin_request must come before the first read, since the budget starts at
 * zero.
 */
#include <pitstop/inspector/RequestStream.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pitstop {

namespace {

void address_of(const sockaddr_in& address, std::string& ip, int& port)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(address.sin_port);
}

}

void RequestStream::begin_request(Clock::time_point deadline, std::size_t budget)
{
    // Buffered bytes are kept, so the start of a following request that came with the previous one
    // is not lost.
    deadline_ = deadline;
    budget_ = budget;
}

bool RequestStream::wait(short events, Clock::time_point until) const
{
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0)
            return false;
        pollfd one { fd_, events, 0 };
        // The cast above drops fractions: with 0.4 ms left it gives 0, and the added 1 makes poll
        // sleep instead of spinning. The cap keeps the value within an int; the loop waits again
        // after it.
        int n = ::poll(&one, 1, static_cast<int>(std::min<long long>(left + 1, 60'000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

bool RequestStream::wait_for_request() const { return begin_ < end_ || wait(POLLIN, deadline_); }

bool RequestStream::is_readable() const { return budget_ > 0 && wait_for_request(); }

bool RequestStream::is_writable() const { return wait(POLLOUT, Clock::now() + write_timeout_); }

ssize_t RequestStream::read(char* ptr, size_t size)
{
    if (budget_ == 0) {
        cut_ = true;
        return -1;
    }
    if (begin_ == end_) {
        if (!wait(POLLIN, deadline_)) {
            cut_ = true;
            return -1;
        }
        ssize_t n;
        do
            n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        while (n < 0 && errno == EINTR);
        // Zero is the peer's close and a negative value a socket error; neither counts as cut.
        if (n <= 0)
            return n;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
    // With 300 bytes buffered, 200 of budget and room for 4096, this hands on 200; the next read
    // then sets cut_.
    auto n = std::min({ size, end_ - begin_, budget_ });
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
}

ssize_t RequestStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t n;
    do
        n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

void RequestStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, ip, port);
}

void RequestStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        address_of(address, ip, port);
}

}
