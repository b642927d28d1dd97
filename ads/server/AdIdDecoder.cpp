#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/ads/server/AdIdScheme.h>
#include <pitstop/base/Utf16Units.h>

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
    auto value = parse_whole<std::int64_t>(piece);
    return value ? std::optional(*value) : std::nullopt;
}

}

std::optional<std::string> decode_unity_id(std::string_view encoded)
{
    using namespace ad_id_scheme;
    // Positions count UTF-16 units of the text, as the server's strings do, so filler of any characters
    // selects the same identifier as ASCII filler. A selected position on half of a surrogate pair would
    // hand out half a character: such a text does not decode.
    auto selected = [](std::size_t p) {
        return p == static_cast<std::size_t>(kFirstPosition) || p == static_cast<std::size_t>(kSecondPosition)
            || (p >= static_cast<std::size_t>(kRunStart) && (p - kRunStart) % kRunStep == 0);
    };
    std::string first, second, run;
    std::size_t unit = 0;
    for (std::size_t pos = 0; pos < encoded.size();) {
        const auto c = utf8_character_at(encoded, pos);
        if (!c)
            return std::nullopt;
        const auto character = encoded.substr(pos, c->bytes);
        if (c->units == 2 && (selected(unit) || selected(unit + 1)))
            return std::nullopt;
        if (unit == static_cast<std::size_t>(kFirstPosition))
            first = character;
        else if (unit == static_cast<std::size_t>(kSecondPosition))
            second = character;
        else if (selected(unit))
            run += character;
        pos += c->bytes;
        unit += c->units;
    }
    if (unit < static_cast<std::size_t>(kSecondPosition) + 1)
        return std::nullopt;
    return first + second + run;
}

std::optional<std::string> decode_number_id(std::string_view encoded, char separator)
{
    using namespace ad_id_scheme;
    // The prefix is counted in UTF-16 units like every position of the document; it must be whole
    // characters of valid UTF-8, and the rest is ASCII digits and separators or it fails below.
    const auto prefix_bytes = utf8_prefix_bytes(encoded, kPrefixLength);
    if (!prefix_bytes || encoded.size() <= *prefix_bytes || !utf16_length(encoded))
        return std::nullopt;
    const auto prefix = encoded.substr(0, *prefix_bytes);
    const auto rest = encoded.substr(*prefix_bytes);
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
