#pragma once
// Remote settings held in memory: values set by their owner (a scenario, a file read on the desktop),
// nothing fetched.
//
//   MemoryRemoteSettings remote;
//   remote.set_int("AdPriority0", 2);
//   remote.set_bool("CB_promotion", true);
//
// A key holds an int or a truth value. Read across kinds, a truth value reads as 1 / 0 and an int reads as
// true when it is not 0. An absent key reads as the caller's default.

#include <pitstop/services/RemoteSettings.h>

#include <map>
#include <string>
#include <variant>

namespace pitstop {

class MemoryRemoteSettings : public RemoteSettings {
public:
    void set_int(std::string_view key, int value) { values_[std::string(key)] = value; }
    void set_bool(std::string_view key, bool value) { values_[std::string(key)] = value; }
    void remove(std::string_view key);
    void clear() { values_.clear(); }

    int get_int(std::string_view key, int fallback) const override;
    bool get_bool(std::string_view key, bool fallback) const override;

private:
    std::map<std::string, std::variant<int, bool>, std::less<>> values_;
};

}
