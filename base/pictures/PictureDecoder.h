#pragma once
// Decodes downloaded and bundled pictures. Its own library, so that only what decodes pictures links
// libpng and libjpeg.
//
//   auto picture = decode_picture(bytes);             // nullopt: neither PNG nor JPEG, damaged, too large
//   PictureRef shown = decode_downloaded_picture(bytes); // shared, marked as downloaded; null as above

#include <pitstop/base/Picture.h>

#include <cstdint>
#include <optional>
#include <span>

namespace pitstop {

// Decodes PNG or JPEG bytes. Bytes that are neither, are damaged, or exceed the limits give no picture.
std::optional<Picture> decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});

// The body of a download as a shared picture marked `downloaded`; null when the bytes are no picture.
PictureRef decode_downloaded_picture(std::span<const std::uint8_t> bytes);

}
