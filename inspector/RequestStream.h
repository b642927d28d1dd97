#pragma once
// One connection to the inspector, as cpp-httplib's server reads and writes it, with the bounds its own
// stream lacks: each request must arrive whole by a deadline and within a byte budget. cpp-httplib's read
// timeout counts from the last byte, so a client that sends one byte a second would hold a thread for
// ever, and it reads a chunked body or an endless header line whole into memory.
//
//   RequestStream stream(fd, std::chrono::seconds(5));
//   stream.begin_request(Clock::now() + request_time, max_request_bytes);
//   if (stream.wait_for_request()) server.process_request(stream, ...);

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace pitstop {

class RequestStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    RequestStream(int fd, Clock::duration write_timeout) : fd_(fd), write_timeout_(write_timeout) {}

    // From now on, reads end (as a broken connection) at `deadline` or after `budget` bytes.
    void begin_request(Clock::time_point deadline, std::size_t budget);
    // Whether the next request has begun to arrive before the deadline.
    bool wait_for_request() const;
    // Whether a read ended at the deadline or the budget: what the connection sends next is no request.
    bool cut() const { return cut_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

private:
    bool wait(short events, Clock::time_point until) const;

    int fd_;
    Clock::duration write_timeout_;
    Clock::time_point deadline_ {};
    std::size_t budget_ = 0;
    bool cut_ = false;
    // Bytes received and not yet handed on (the reader takes one at a time while it reads the head).
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}
