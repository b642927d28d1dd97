// The picture decoder on arbitrary bytes, as a download of an icon or a promotion picture may bring. A
// decoded picture must agree with itself (size against pixels, within the limits), decode the same way a
// second time, and be refused by limits one pixel smaller.

#include "platform/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pitstop;
    std::span<const std::uint8_t> bytes(data, size);
    PictureLimits limits;
    auto picture = decode_picture(bytes, limits);
    if (!picture)
        return 0;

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
    return 0;
}
