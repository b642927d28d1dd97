#pragma once
// Remote settings for the desktop build, read from a JSON file of {"key": integer or true/false}.
//
//   FileRemoteSettings remote("remote.json");
//   if (auto loaded = remote.load(); !loaded) ... // loaded.error(): no values, every read gives its default
//
// Members of other kinds (fractions, strings, null, arrays) are skipped. Read across kinds, a truth value
// reads as 1 / 0 and an int reads as true when it is not 0, as in MemoryRemoteSettings, which holds the values. A missing file or one
// that is not a JSON object loads nothing and reports why.

#include <pitstop/base/Result.h>
#include <pitstop/services/RemoteSettings.h>
#include <pitstop/services/MemoryRemoteSettings.h>

#include <string>

namespace pitstop {

class FileRemoteSettings : public RemoteSettings {
public:
    explicit FileRemoteSettings(std::string file) : file_(std::move(file)) {}

    Result<void> load();

    int get_int(std::string_view key, int fallback) const override { return values_.get_int(key, fallback); }
    bool get_bool(std::string_view key, bool fallback) const override { return values_.get_bool(key, fallback); }

private:
    std::string file_;
    MemoryRemoteSettings values_;
};

}
