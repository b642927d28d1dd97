#pragma once
// Decoded pictures and audio clips. Both are immutable once made and shared by pointer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pitstop {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
    std::string asset;              // the asset name, empty for a picture decoded from downloaded bytes
    bool downloaded = false;
};
using PictureRef = std::shared_ptr<const Picture>;

// The largest picture the decoder takes (base/pictures/PictureDecoder.h); larger ones it refuses before
// allocating their pixels.
struct PictureLimits {
    int max_width = 8192;
    int max_height = 8192;
    std::size_t max_pixels = 16u * 1024 * 1024;

    bool allow(std::uint64_t width, std::uint64_t height) const
    {
        return width > 0 && height > 0 && width <= std::uint64_t(max_width) && height <= std::uint64_t(max_height)
            && width * height <= max_pixels;
    }
};

struct AudioClip {
    std::string name;
    double length = 0; // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

}
