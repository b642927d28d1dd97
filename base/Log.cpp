/*
 * Stamps each message with the current frame and time, stores it in the window, then passes the
 * stored line to the sink and the listeners in turn. The formatting functions turn numbers and
 * lines into text.
 */
#include <pitstop/base/Log.h>

#include <pitstop/base/PrintableText.h>

#include <charconv>
#include <cmath>

namespace pitstop {

void Log::write(LogLevel level, std::string_view text)
{
    auto& line = lines_.push(LogLine { frame_, time_, level, std::string(text) });
    if (sink_)
        sink_(line);
    for (auto* listener : listeners_)
        listener->line_written(line);
}

namespace {
// Kept a template so a float is shortened as a float: 0.1f gives "0.1", where widening it to
// double first would give "0.10000000149011612".
template<class F>
std::string shortest(F value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}
}

std::string format_number(double value) { return shortest(value); }
std::string format_number(float value) { return shortest(value); }

std::string format_log_line(const LogLine& line)
{
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", line.time);
    return std::to_string(line.frame) + " " + time + " " + (line.level == LogLevel::Error ? "error" : "info") + " "
        + printable_text(line.text);
}

}
