/*
 * A stream buffer over a file descriptor. Characters gather in buffer_ until it is full
 * (overflow), flushed (sync) or destroyed; each of these calls drain, which writes out everything
 * or ends the process.
 */
#include <pitstop/cli/StandardOutput.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pitstop {

namespace {

[[noreturn]] void end_program(int error)
{
    if (error == EPIPE) {
        // An ignored or blocked SIGPIPE would let raise return, so the default action is restored
        // and the signal unblocked first.
        std::signal(SIGPIPE, SIG_DFL);
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        ::pthread_sigmask(SIG_UNBLOCK, &pipe_only, nullptr);
        std::raise(SIGPIPE);
        ::_exit(128 + SIGPIPE); // only if the signal could not end the program: the status a shell shows for it
    }
    std::string line = std::string("pitstop: standard output cannot be written: ") + std::strerror(error) + "\n";
    [[maybe_unused]] auto n = ::write(2, line.data(), line.size());
    ::_exit(2);
}

}

StandardOutput::StandardOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

StandardOutput::~StandardOutput() { drain(); }

void StandardOutput::drain()
{
    const char* at = pbase();
    const char* end = pptr();
    while (at < end) {
        auto n = ::write(fd_, at, std::size_t(end - at));
        // The call was interrupted before it wrote a byte, so the same range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            end_program(n < 0 ? errno : EIO);
        // A write may take only part: 5000 of 8192 bytes leave 3192 for the next round.
        at += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    drain();
    return 0;
}

}
