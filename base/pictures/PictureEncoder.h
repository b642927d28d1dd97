#pragma once
// Encodes a picture as PNG (RGBA, 8 bits per channel). Tests and the sample game use it to make small
// pictures to serve; the game itself only decodes.
//
//   auto bytes = encode_png(picture); // empty when the picture's size and pixels disagree

#include <pitstop/base/Picture.h>

#include <cstdint>
#include <vector>

namespace pitstop {

std::vector<std::uint8_t> encode_png(const Picture& picture);

}
