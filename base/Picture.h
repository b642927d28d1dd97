#pragma once
// Decoded pictures and audio clips. Both are immutable once made and shared by pointer.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

struct AudioClip {
    std::string name;
    double length = 0; // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

struct PictureLimits {
    int max_width = 8192;
    int max_height = 8192;
    std::size_t max_pixels = 16u * 1024 * 1024;
};

// Decodes PNG or JPEG bytes. Bytes that are neither, are damaged, or exceed the limits give no picture.
std::optional<Picture> decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});

}
