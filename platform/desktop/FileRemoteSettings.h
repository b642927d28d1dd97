#pragma once
// Remote settings for the desktop build, read from a JSON file of {"key": integer or true/false}.
//
//   FileRemoteSettings remote("remote.json");
//   std::string why;
//   if (!remote.load(&why)) ... // no values; every read gives its default
//
// Members of other kinds (fractions, strings, null, arrays) are skipped. Read across kinds, a truth value
// reads as 1 / 0 and an int reads as true when it is not 0, as in SimRemoteSettings. A missing file or one
// that is not a JSON object loads nothing and reports why.

#include <pitstop/services/RemoteSettings.h>
#include <pitstop/platform/sim/SimRemoteSettings.h>

#include <string>

namespace pitstop {

class FileRemoteSettings : public RemoteSettings {
public:
    explicit FileRemoteSettings(std::string file) : file_(std::move(file)) {}

    bool load(std::string* error = nullptr);

    int get_int(std::string_view key, int fallback) const override { return values_.get_int(key, fallback); }
    bool get_bool(std::string_view key, bool fallback) const override { return values_.get_bool(key, fallback); }

private:
    std::string file_;
    SimRemoteSettings values_;
};

}
