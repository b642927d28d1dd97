/*
 * Starts a separate process for each non-empty address and keeps its pid until a non-blocking wait
 * has collected it.
 */
#include <pitstop/platform/desktop/SystemUrlOpener.h>

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pitstop {

SystemUrlOpener::~SystemUrlOpener()
{
    reap();
}

void SystemUrlOpener::reap()
{
    // WNOHANG gives 0 for a child still running, which stays listed; an exited child or a wait
    // error drops out.
    std::erase_if(children_, [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
}

void SystemUrlOpener::open(std::string_view url)
{
    reap();
    if (url.empty())
        return;
    std::string address(url);
    char* argv[] = { program_.data(), address.data(), nullptr };
    pid_t child = 0;
    if (::posix_spawnp(&child, program_.c_str(), nullptr, nullptr, argv, environ) == 0)
        children_.push_back(child);
}

}
