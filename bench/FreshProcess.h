#pragma once
// A measure taken in a fresh process of the benchmark program, so that its peak memory is its own: the
// program runs itself with the arguments given (its main() hands them to the child's work) and reads what
// the child printed. And this process's memory, as /proc tells it.
//
//   if (argc == 4 && std::strcmp(argv[1], "--open-child") == 0) return open_child(argv[2], argv[3]);
//   auto printed = bench::run_self({ "--open-child", "store", file });   // nullopt when the child failed

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pitstop::bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when it cannot be read.
inline long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// What the child printed on its standard output, when it ended with status 0.
inline std::optional<std::string> run_self(const std::vector<std::string>& args)
{
    static const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    std::vector<char*> argv { const_cast<char*>(self.c_str()) };
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    std::array<char, 256> buffer;
    for (ssize_t r; (r = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
        out.append(buffer.data(), std::size_t(r));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

}
