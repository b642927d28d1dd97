// What a picture's first bytes claim, for the odd pictures the explorer serves and for bytes that only look
// like a picture's start.

#include <pitstop/base/PictureHeader.h>

#include "tests/base/PromoBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pitstop {
namespace {

std::string describe(const std::optional<PictureHeader>& h)
{
    if (!h)
        return "none";
    return h->format + " " + std::to_string(h->width) + "x" + std::to_string(h->height) + " " + std::to_string(h->bits)
        + "-bit " + h->colour + (h->interlaced ? " interlaced" : "");
}

TEST(PictureHeader, ReadsWhatTheServedPicturesClaim)
{
    const std::pair<const char*, const char*> cases[] = {
        { "icon0.png", "png 16x16 8-bit rgba" },
        { "picture-jpeg.png", "jpeg 16x16 8-bit grey" },
        { "picture-1x1.png", "png 1x1 8-bit rgba" },
        { "picture-palette.png", "png 16x16 2-bit palette" },
        { "picture-gray.png", "png 16x16 8-bit grey+alpha" },
        { "picture-interlaced.png", "png 16x16 8-bit rgba interlaced" },
        { "picture-16bit.png", "png 16x16 16-bit rgba" },
        { "picture-huge.png", "png 10000x10000 8-bit rgba" },
        { "picture-not-a-picture.png", "none" },
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(describe(read_picture_header(promo_bytes(file))), expected) << file;
}

// Stray bytes, a stuffed zero and a segment whose length cannot count itself, before a JPEG's frame header,
// are passed over as the decoder passes them (fuzzing found both of the last).
TEST(PictureHeader, StrayBytesBeforeAJpegSegmentArePassedOver)
{
    const std::vector<std::uint8_t> strays[] = { { 'x', 'y' }, { 0xFF, 0x00 }, { 0xFF, 0xE1, 0x00, 0x00 } };
    for (const auto& stray : strays) {
        auto jpeg = promo_bytes("picture-jpeg.png");
        jpeg.insert(jpeg.begin() + 2, stray.begin(), stray.end());
        EXPECT_EQ(describe(read_picture_header(jpeg)), "jpeg 16x16 8-bit grey") << int(stray[0]);
    }
}

TEST(PictureHeader, BytesThatOnlyStartLikeAPictureClaimNothing)
{
    auto png = promo_bytes("icon0.png");
    auto jpeg = promo_bytes("picture-jpeg.png");
    auto bad_colour = png;
    bad_colour[25] = 5;
    auto no_ihdr = png;
    no_ihdr[12] = 'X';
    // A JPEG whose first segment claims a length that runs past the end, and one that reaches its scan first.
    std::vector<std::uint8_t> long_segment { 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00 };
    std::vector<std::uint8_t> scan_first { 0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0, 0, 0, 0, 0, 0 };
    const std::vector<std::vector<std::uint8_t>> cases {
        {},
        { png.begin(), png.begin() + 28 },
        bad_colour,
        no_ihdr,
        { jpeg.begin(), jpeg.begin() + 40 }, // cut before the frame header
        long_segment,
        scan_first,
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(describe(read_picture_header(cases[i])), "none") << "case " << i;
}

}
}
