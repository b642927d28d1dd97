// The picture decoder on arbitrary bytes, as a download of an icon or a promotion picture may bring. A
// decoded picture must agree with the header the trace reads from the same bytes and with itself (size against
// pixels, within the limits), decode the same way a second time, and be refused by limits one pixel smaller.
//
// libpng refuses a chunk whose checksum is wrong, so nearly every mutation of a PNG would stop there; each
// PNG input is therefore also decoded with its chunk checksums made right, to reach the chunks themselves.

#include <pitstop/base/PictureHeader.h>
#include <pitstop/base/pictures/PictureDecoder.h>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace pitstop;

std::uint32_t read_be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Rewrites the checksum of every whole chunk after the signature; a chunk cut short is left as it is.
std::vector<std::uint8_t> with_chunk_checksums(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    std::size_t at = 8;
    while (at + 12 <= out.size()) {
        std::uint32_t length = read_be32(out.data() + at);
        if (length > out.size() - at - 12)
            break;
        uLong crc = crc32(0, out.data() + at + 4, uInt(length + 4));
        std::uint8_t* field = out.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i)
            field[i] = std::uint8_t(crc >> (24 - 8 * i));
        at += 12 + std::size_t(length);
    }
    return out;
}

void check(std::span<const std::uint8_t> bytes)
{
    PictureLimits limits;
    // What the trace records of a served picture: read from any bytes, and the size the decoder finds.
    auto header = read_picture_header(bytes);
    auto picture = decode_picture(bytes, limits);
    if (!picture)
        return;
    if (!header || header->width != std::uint32_t(picture->width) || header->height != std::uint32_t(picture->height))
        __builtin_trap();

    if (picture->width <= 0 || picture->height <= 0 || picture->width > limits.max_width
        || picture->height > limits.max_height
        || std::size_t(picture->width) * std::size_t(picture->height) > limits.max_pixels)
        __builtin_trap();
    if (picture->rgba.size() != std::size_t(picture->width) * std::size_t(picture->height) * 4)
        __builtin_trap();
    if (picture->downloaded || !picture->asset.empty())
        __builtin_trap();

    auto again = decode_picture(bytes, limits);
    if (!again || again->width != picture->width || again->height != picture->height || again->rgba != picture->rgba)
        __builtin_trap();

    PictureLimits narrower = limits;
    narrower.max_width = picture->width - 1;
    if (decode_picture(bytes, narrower))
        __builtin_trap();
    narrower = limits;
    narrower.max_height = picture->height - 1;
    if (decode_picture(bytes, narrower))
        __builtin_trap();
    narrower = limits;
    narrower.max_pixels = std::size_t(picture->width) * std::size_t(picture->height) - 1;
    if (decode_picture(bytes, narrower))
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    check(bytes);
    static constexpr std::uint8_t png_signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (size >= sizeof png_signature && std::memcmp(data, png_signature, sizeof png_signature) == 0) {
        auto fixed = with_chunk_checksums(bytes);
        if (fixed != std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
            check(fixed);
    }
    return 0;
}
