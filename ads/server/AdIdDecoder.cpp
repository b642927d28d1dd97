#include <pitstop/ads/server/AdIdDecoder.h>

#include <pitstop/ads/server/AdIdScheme.h>

#include <charconv>
#include <cstdint>

namespace pitstop {

namespace {

// A whole piece of optional '-' and decimal digits that fits a signed 64-bit integer.
std::optional<std::int64_t> parse_int64(std::string_view piece)
{
    std::string_view digits = piece.starts_with('-') ? piece.substr(1) : piece;
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}

std::optional<std::string> decode_unity_id(std::string_view encoded)
{
    using namespace ad_id_scheme;
    const auto n = encoded.size();
    if (n < static_cast<std::size_t>(kSecondPosition) + 1)
        return std::nullopt;
    std::string id;
    id += encoded[kFirstPosition];
    id += encoded[kSecondPosition];
    for (std::size_t p = kRunStart; p < n; p += kRunStep)
        id += encoded[p];
    return id;
}

std::optional<std::string> decode_number_id(std::string_view encoded, char separator)
{
    using namespace ad_id_scheme;
    if (encoded.size() <= static_cast<std::size_t>(kPrefixLength))
        return std::nullopt;
    const auto prefix = encoded.substr(0, kPrefixLength);
    const auto rest = encoded.substr(kPrefixLength);
    const auto cut = rest.find(separator);
    if (cut == std::string_view::npos)
        return std::nullopt;
    const auto second_piece = rest.substr(cut + 1);
    const auto a = parse_int64(rest.substr(0, cut));
    const auto b = parse_int64(second_piece.substr(0, second_piece.find(separator)));
    if (!a || !b)
        return std::nullopt;
    const std::int64_t h = *a / kDivisor; // C++ division truncates toward zero
    std::int64_t second = 0;
    if (__builtin_sub_overflow(h, *b, &second))
        return std::nullopt;
    std::string id(prefix);
    id += std::to_string(h);
    id += separator;
    id += std::to_string(second);
    return id;
}

}
