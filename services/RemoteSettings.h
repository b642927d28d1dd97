#pragma once
// The remote-settings service: integer and truth values by key, each read with a default for an absent key.

#include <string_view>

namespace pitstop {

class RemoteSettings {
public:
    virtual ~RemoteSettings() = default;
    virtual int get_int(std::string_view key, int fallback) const = 0;
    virtual bool get_bool(std::string_view key, bool fallback) const = 0;
};

}
