#pragma once
// Hands an address to the system: the store application on a phone, the desktop's opener here.

#include <string_view>

namespace pitstop {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(std::string_view url) = 0;
};

}
