#include <pitstop/base/pictures/PictureDecoder.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace pitstop {

namespace {

bool is_png(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    return bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

bool is_jpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// libpng's simplified interface keeps its own setjmp inside; every failure comes back as a zero result.
std::optional<Picture> decode_png(std::span<const std::uint8_t> bytes, const PictureLimits& limits)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    if (!limits.allow(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Corrupt-data warnings (a truncated file, a bad marker, a broken progression) would otherwise give a
// half-grey picture, so a warning fails the picture. Two say nothing about the pixels and are let through:
// an unknown JFIF revision (old FFmpeg wrote its motion-JPEG frames as JFIF 2.01), and stray bytes between
// markers, which cameras leave before their restart markers; the decoder skips them and every interval is
// whole. Motion-JPEG frames also rely on the standard Huffman tables, which libjpeg-turbo supplies.
void jpeg_message(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code != JWRN_JFIF_MAJOR && code != JWRN_EXTRANEOUS_DATA)
        jpeg_fail(info);
}

// CMYK from libjpeg to RGB, as libjpeg-turbo's own tools do it: each colour is its ink's complement
// times the black's complement. Adobe files (the Adobe marker) store every ink inverted, that is already as
// its complement; others store the inks as they are.
void cmyk_to_rgba(std::uint8_t* pixels, std::size_t count, bool inverted)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[3] = 255;
    }
}

void jpeg_silent(j_common_ptr) { }

// Kept apart from the C++ objects of the caller: longjmp must not skip destructors, so this frame holds
// only plain data and the output buffer is owned by the caller.
bool decode_jpeg_into(std::span<const std::uint8_t> bytes, const PictureLimits& limits, Picture& picture)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_message;
    error.manager.output_message = jpeg_silent;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !limits.allow(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg converts neither CMYK nor YCCK to RGB; it hands out CMYK, which is converted below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.rgba.resize(std::size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgba.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (cmyk)
        cmyk_to_rgba(picture.rgba.data(), std::size_t(info.output_width) * info.output_height, info.saw_Adobe_marker);
    jpeg_destroy_decompress(&info);
    return true;
}

}

std::optional<Picture> decode_picture(std::span<const std::uint8_t> bytes, const PictureLimits& limits)
{
    if (is_png(bytes))
        return decode_png(bytes, limits);
    if (is_jpeg(bytes)) {
        Picture picture;
        if (!decode_jpeg_into(bytes, limits, picture))
            return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

PictureRef decode_downloaded_picture(std::span<const std::uint8_t> bytes)
{
    auto decoded = decode_picture(bytes);
    if (!decoded)
        return nullptr;
    decoded->downloaded = true;
    return std::make_shared<const Picture>(std::move(*decoded));
}

}
