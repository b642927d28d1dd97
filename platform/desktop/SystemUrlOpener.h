#pragma once
// Opens an address with the desktop's opener: `xdg-open ADDRESS`, started with an argument vector (never
// through a shell) and not waited for. The empty address opens nothing. Finished openers are reaped on
// later opens and when this object goes.

#include <pitstop/services/UrlOpener.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace pitstop {

class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~SystemUrlOpener() override;
    SystemUrlOpener(const SystemUrlOpener&) = delete;
    SystemUrlOpener& operator=(const SystemUrlOpener&) = delete;

    void open(std::string_view url) override;

private:
    void reap();

    std::string program_;
    std::vector<pid_t> children_;
};

}
