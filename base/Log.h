#pragma once
// The engine's log: one line per event, at info or error level. Lines are handed to an optional sink (the
// console, a file) as they are written, and the newest `capacity` of them are kept for scenario
// expectations, the inspector and the invariants; older ones are dropped and counted
// (`lines().dropped()`). A reader keeps `lines().end_index()` as its cursor (see base/RecentWindow.h).
// A reader that must see every line of a long session (the run report, the explorer's digest) listens.

#include <pitstop/base/RecentWindow.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

enum class LogLevel { Info, Error };

struct LogLine {
    std::int64_t frame = 0;
    double time = 0; // unscaled seconds since the app started
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Told of every line as it is written, after the sink. A listener must not write to the log it listens to.
class LogListener {
public:
    virtual ~LogListener() = default;
    virtual void line_written(const LogLine& line) = 0;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    static constexpr std::size_t default_capacity = 5'000;

    explicit Log(std::size_t capacity = default_capacity) : lines_(capacity) { }
    // The lines kept from now on; a host with little memory keeps fewer.
    void set_capacity(std::size_t capacity) { lines_.set_capacity(capacity); }

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    const RecentWindow<LogLine>& lines() const { return lines_; }
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    // Listeners are told in the order they were added; one that goes away removes itself first.
    void add_listener(LogListener& listener) { listeners_.push_back(&listener); }
    void remove_listener(LogListener& listener) { std::erase(listeners_, &listener); }
    // The frame and time stamped on later lines; the engine sets them as frames go by.
    void set_clock(std::int64_t frame, double time) { frame_ = frame; time_ = time; }

private:
    RecentWindow<LogLine> lines_;
    Sink sink_;
    std::vector<LogListener*> listeners_;
    std::int64_t frame_ = 0;
    double time_ = 0;
};

// Formats a log line as the runner prints it: "FRAME TIME LEVEL TEXT", on one line: the text's control
// characters and invalid UTF-8 are escaped (see PrintableText.h); the log itself keeps the text exactly.
std::string format_log_line(const LogLine& line);

// Numbers as log lines and labels show them: integers in plain decimal, floats in the shortest form that
// reads back the same, without a fractional part when whole.
std::string format_number(double value);
std::string format_number(float value);

}
