#pragma once
// The host's URL opener: a console has no browser, so it shows the address the game would open.

#include <pitstop/services/UrlOpener.h>

#include <ostream>

namespace host {

class ConsoleUrlOpener : public pitstop::UrlOpener {
public:
    explicit ConsoleUrlOpener(std::ostream& out) : out_(out) {}
    void open(std::string_view url) override;

private:
    std::ostream& out_;
};

}
