#include "ads/server/AdConfigScanner.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace pitstop {

namespace {

// Hands every position of `c` in text[from, end) to `f` until it returns false. memchr, because the
// document can be megabytes long.
template<class F>
void for_each_char(std::string_view text, std::size_t from, char c, F&& f)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin + from;
    while (p < end) {
        const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
        if (!hit)
            return;
        const char* at = static_cast<const char*>(hit);
        if (!f(static_cast<std::size_t>(at - begin)))
            return;
        p = at + 1;
    }
}

bool fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

}

std::optional<AdConfigScan> scan_ad_config(std::string_view text, std::string* error)
{
    // Positions are kept as 32-bit values.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        fail(error, "the document is too large");
        return std::nullopt;
    }
    AdConfigScan scan;
    const auto wrapper = text.find('{');
    if (wrapper == std::string_view::npos)
        return scan;

    for_each_char(text, wrapper + 1, '{', [&](std::size_t p) {
        scan.indices.emplace_back(static_cast<std::int32_t>(p), 0);
        return true;
    });

    std::size_t ends = 0;
    const auto first_close = text.find('}');
    if (first_close != std::string_view::npos)
        for_each_char(text, first_close, '}', [&](std::size_t q) {
            // Closing braces beyond the last entry (the wrapper's) are skipped.
            if (ends == scan.indices.size())
                return false;
            scan.indices[ends++].SetEndIndex(static_cast<std::int32_t>(q));
            return true;
        });

    if (ends < scan.indices.size()) {
        fail(error, "entry " + std::to_string(ends + 1) + " has no closing brace");
        return std::nullopt;
    }
    scan.texts.reserve(scan.indices.size());
    for (std::size_t n = 0; n < scan.indices.size(); ++n) {
        const auto start = scan.indices[n].GetStartIndex();
        const auto end = scan.indices[n].GetEndIndex();
        if (end < start) {
            fail(error, "entry " + std::to_string(n + 1) + " is closed before it opens");
            return std::nullopt;
        }
        scan.texts.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start) + 1));
    }
    return scan;
}

}
