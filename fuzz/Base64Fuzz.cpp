// The Base64 codec on arbitrary input. The bytes are read twice: as text to decode, where an accepted text
// must be the one text that encodes its bytes (decoding is strict, so encode(decode(x)) gives x back), and
// as bytes to encode, which must decode to themselves.

#include <pitstop/base/Base64.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

bool in_alphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pitstop;
    std::span<const std::uint8_t> bytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto decoded = base64_decode(text)) {
        if (base64_encode(*decoded) != text)
            __builtin_trap();
        if (decoded->size() != text.size() / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0))
            __builtin_trap();
    }

    auto encoded = base64_encode(bytes);
    if (encoded.size() != (size + 2) / 3 * 4)
        __builtin_trap();
    for (std::size_t i = 0; i < encoded.size(); ++i)
        if (!in_alphabet(encoded[i]) && !(encoded[i] == '=' && i + 2 >= encoded.size()))
            __builtin_trap();
    auto back = base64_decode(encoded);
    if (!back || back->size() != size || !std::equal(back->begin(), back->end(), bytes.begin()))
        __builtin_trap();
    return 0;
}
