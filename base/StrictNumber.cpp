#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/PrintableText.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pitstop::strict_number_detail {

std::string quoted(std::string_view word)
{
    return "\"" + printable_text(word) + "\"";
}

namespace {

bool all_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool is_whole(long double v)
{
    return v == std::floor(v);
}

// Whole bounds exactly (the limits of 64-bit types included), others in the shortest form that reads back.
std::string plain(long double v)
{
    if (is_whole(v) && v >= static_cast<long double>(std::numeric_limits<std::int64_t>::min())
        && v < 18446744073709551616.0L)
        return v < 0 ? std::to_string(static_cast<long long>(v)) : std::to_string(static_cast<unsigned long long>(v));
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(v));
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

}

Result<Whole> parse_whole64(std::string_view word)
{
    if (word.empty())
        return Error{"an empty word is not a number"};
    Whole whole;
    std::string_view digits = word;
    if (digits.front() == '+' || digits.front() == '-') {
        whole.negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!all_digits(digits)) {
        // A number that is not whole is worth naming as such: "1.5" and "1e3" are numbers, "+-4" is not.
        double as_number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), as_number);
        bool signless = !digits.empty() && digits.front() != '-' && digits.front() != '+';
        if (signless && ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(as_number))
            return Error{quoted(word) + " is not a whole number"};
        return Error{quoted(word) + " is not a number"};
    }
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole.magnitude);
    whole.past_64_bits = ec != std::errc();
    return whole;
}

std::string out_of_range(std::string_view word, long double low, long double high, bool above)
{
    std::string text = quoted(word) + " is out of range: ";
    // A bound past the 64-bit integers is the type's own, not one a person would think of as a limit.
    bool open_low = low <= static_cast<long double>(std::numeric_limits<std::int64_t>::min());
    bool open_high = high >= static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (!open_low && !open_high)
        return text + "allowed are " + plain(low) + " to " + plain(high);
    return text + (above ? "the most allowed is " + plain(high) : "the least allowed is " + plain(low));
}

}

namespace pitstop {

namespace {

// The word as from_chars reads it after at most one leading '+'; `read` is false for what is not written
// as a number. from_chars reads "nan", "inf" and hexadecimal-free forms; a second sign or a blank is left unread.
struct Reading {
    bool read = false;
    bool beyond = false; // past what a double holds, either way
    double value = 0;
};

Reading read_number(std::string_view word)
{
    std::string_view body = word;
    if (!body.empty() && body.front() == '+')
        body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || (body.front() == '-' && word.front() == '+'))
        return {};
    Reading reading;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), reading.value);
    if (end != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return {};
    if (ec == std::errc::result_out_of_range) {
        // Past the largest double, or so close to 0 that it cannot be told from it. from_chars does not say
        // which; strtod's answer does (no locale is set, so its decimal point is '.').
        reading.value = std::strtod(std::string(body).c_str(), nullptr);
        reading.beyond = true;
    }
    reading.read = !std::isnan(reading.value);
    return reading;
}

}

bool written_as_number(std::string_view word)
{
    return read_number(word).read;
}

Result<double> parse_finite(std::string_view word, double low, double high)
{
    using strict_number_detail::quoted;
    if (word.empty())
        return Error{"an empty word is not a number"};
    auto reading = read_number(word);
    if (!reading.read)
        return Error{quoted(word) + " is not a number"};
    if (reading.beyond && std::fabs(reading.value) < 1)
        return Error{quoted(word) + " is too small a number"};
    if (reading.beyond)
        return Error{strict_number_detail::out_of_range(word, low, high, reading.value > 0)};
    if (std::isinf(reading.value))
        return Error{quoted(word) + " is not a finite number"};
    if (reading.value < low || reading.value > high)
        return Error{strict_number_detail::out_of_range(word, low, high, reading.value > high)};
    return reading.value;
}

}
