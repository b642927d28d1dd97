#pragma once
// What a picture's first bytes claim, read without decoding it: the format, the size, the bits per channel,
// the colour and whether the pixels come in passes. For a reader that records what was served (the trace)
// and must not link the decoders; whether the rest decodes is the decoder's to say.
//
//   auto header = read_picture_header(body); // nullopt: neither a PNG nor a JPEG header
//   header->format == "png"; header->width == 16; header->colour == "palette"; header->bits == 2;

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pitstop {

struct PictureHeader {
    std::string format; // "png", "jpeg"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bits = 0;       // per channel (a palette's: per index)
    std::string colour; // PNG: "grey", "grey+alpha", "rgb", "rgba", "palette"; JPEG: "grey", "colour", "cmyk"
    bool interlaced = false; // PNG's Adam7, JPEG's progressive
};

std::optional<PictureHeader> read_picture_header(std::span<const std::uint8_t> bytes);

}
