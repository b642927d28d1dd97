/*
 * Turns RGBA pixels into an in-memory PNG through libpng's simplified interface, calling the
 * writer twice: without a buffer to learn the size, then into a vector of that size; a failure
 * gives an empty vector.
 */
#include <pitstop/base/pictures/PictureEncoder.h>

#include <png.h>

#include <cstring>

namespace pitstop {

std::vector<std::uint8_t> encode_png(const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0
        || picture.rgba.size() != std::size_t(picture.width) * std::size_t(picture.height) * 4)
        return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    // The second call leaves the number of bytes written in size.
    out.resize(size);
    return out;
}

}
