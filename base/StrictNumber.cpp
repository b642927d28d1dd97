#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/PrintableText.h>

#include <charconv>
#include <string>

namespace pitstop {

Result<std::uint64_t> parse_whole_number(std::string_view what, std::string_view word, std::uint64_t min,
    std::uint64_t max)
{
    auto refuse = [&] {
        return Error { std::string(what) + " must be a whole number from " + std::to_string(min) + " to "
            + std::to_string(max) + ", got \"" + printable_text(word) + "\"" };
    };
    // from_chars reads decimal digits only (no sign, no space) and says where it stopped: the whole word or
    // nothing.
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < min || value > max)
        return refuse();
    return value;
}

}
