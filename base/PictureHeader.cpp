#include <pitstop/base/PictureHeader.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace pitstop {

namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[at + std::size_t(i)];
    return value;
}

std::optional<PictureHeader> png_header(std::span<const std::uint8_t> bytes)
{
    // The signature, then the IHDR chunk first: its length, its type and thirteen bytes of header.
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (bytes.size() < 29 || std::memcmp(bytes.data(), signature, 8) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    static constexpr std::array<const char*, 7> colours { "grey", nullptr, "rgb", "palette", "grey+alpha", nullptr, "rgba" };
    const auto colour = bytes[25];
    if (colour >= colours.size() || !colours[colour])
        return std::nullopt;
    return PictureHeader { "png", big_endian(bytes, 16, 4), big_endian(bytes, 20, 4), bytes[24], colours[colour],
        bytes[28] == 1 };
}

// Walks the markers to the first frame header; segments before it are skipped by their lengths.
std::optional<PictureHeader> jpeg_header(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) { // stray bytes between segments, which decoders pass over too
            ++at;
            continue;
        }
        const auto marker = bytes[at + 1];
        if (marker == 0xFF) { // fill
            ++at;
            continue;
        }
        if (marker == 0x00) { // a stuffed zero is no marker: stray bytes again
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // the end, or scan data before any frame header
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            at += 2;
            continue;
        }
        const std::size_t length = big_endian(bytes, at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 10 > bytes.size())
                return std::nullopt;
            const auto components = bytes[at + 9];
            const char* colour = components == 1 ? "grey" : components == 3 ? "colour" : components == 4 ? "cmyk" : nullptr;
            if (!colour)
                return std::nullopt;
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            return PictureHeader { "jpeg", big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2), bytes[at + 4],
                colour, progressive };
        }
        // A length too short to count itself is read as none, and what follows it as the next bytes.
        at += 2 + std::max<std::size_t>(length, 2);
    }
    return std::nullopt;
}

}

std::optional<PictureHeader> read_picture_header(std::span<const std::uint8_t> bytes)
{
    if (auto png = png_header(bytes))
        return png;
    return jpeg_header(bytes);
}

}
