#pragma once
// Decoded pictures and audio clips. Both are immutable once made and shared by pointer.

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

struct AudioClip {
    std::string name;
    double length = 0; // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

}
