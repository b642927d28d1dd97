#pragma once
// Call counters of a simulated SDK, by name ("banner.requested", "shown.Static"). They count calls since the
// scenario began and survive an app restart.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

class SimCounters {
public:
    void add(std::string_view name, long long by = 1) { values_[std::string(name)] += by; }
    void set(std::string_view name, long long value) { values_[std::string(name)] = value; }
    long long get(std::string_view name) const
    {
        auto it = values_.find(name);
        return it == values_.end() ? 0 : it->second;
    }
    const std::map<std::string, long long, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, long long, std::less<>> values_;
};

}
