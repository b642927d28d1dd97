#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/PrintableText.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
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

std::string plain(long double v)
{
    std::ostringstream out;
    if (is_whole(v) && std::fabs(v) < 1e19L) {
        out << static_cast<long long>(v);
        if (v > static_cast<long double>(std::numeric_limits<long long>::max()))
            out.str(std::to_string(static_cast<unsigned long long>(v)));
    } else {
        out.precision(17);
        out << static_cast<double>(v);
    }
    return out.str();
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
    if (ec != std::errc())
        return Error{quoted(word) + " is too large a number"};
    return whole;
}

std::string out_of_range(std::string_view word, long double low, long double high)
{
    std::string text = quoted(word) + " is out of range: ";
    bool unbounded_low = low <= static_cast<long double>(std::numeric_limits<std::int64_t>::min());
    bool unbounded_high = high >= static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (unbounded_low && unbounded_high)
        return quoted(word) + " is too large a number";
    if (unbounded_high)
        return text + "the least allowed is " + plain(low);
    if (unbounded_low)
        return text + "the most allowed is " + plain(high);
    return text + "allowed are " + plain(low) + " to " + plain(high);
}

}

namespace pitstop {

Result<double> parse_finite(std::string_view word, double low, double high)
{
    using strict_number_detail::quoted;
    if (word.empty())
        return Error{"an empty word is not a number"};
    std::string_view body = word;
    if (body.front() == '+')
        body.remove_prefix(1);
    // from_chars reads "nan", "inf" and hexadecimal-free forms; a second sign or a blank is left unread.
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (body.empty() || body.front() == '+' || (body.front() == '-' && word.front() == '+'))
        return Error{quoted(word) + " is not a number"};
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: past the largest double, or so close to 0 that it cannot be told from it.
        // from_chars does not say which; strtod's answer does (no locale is set, so its decimal point is '.').
        bool tiny = std::fabs(std::strtod(std::string(body).c_str(), nullptr)) < 1;
        return Error{quoted(word) + (tiny ? " is too small a number" : " is too large a number")};
    }
    if (ec != std::errc() || end != body.data() + body.size() || std::isnan(value))
        return Error{quoted(word) + " is not a number"};
    if (std::isinf(value))
        return Error{quoted(word) + " is not a finite number"};
    if (value < low || value > high)
        return Error{strict_number_detail::out_of_range(word, low, high)};
    return value;
}

}
