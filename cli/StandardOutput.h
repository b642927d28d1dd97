#pragma once
// The program's standard output: each flushed line goes straight to descriptor 1, and a write that fails ends
// the program at once, since nothing it prints afterwards can be read. A reader that went away (EPIPE:
// `pitstop demo | head -n 1`) ends it quietly by SIGPIPE, as `yes | head` ends, even when the signal was
// ignored by whoever started the program or by a library it loads; any other failure (a full disk under
// `> out.txt`) ends it with one line on the error stream and status 2.
//
//   StandardOutput output;
//   auto* previous = std::cout.rdbuf(&output);
//   ... run the command ...
//   std::cout.flush();
//   std::cout.rdbuf(previous);

#include <array>
#include <streambuf>

namespace pitstop {

class StandardOutput : public std::streambuf {
public:
    explicit StandardOutput(int fd = 1);
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void drain();

    int fd_;
    std::array<char, 8192> buffer_ {};
};

}
