// The well-formed but odd pictures the explorer serves under a picture's address (game/promo/picture-*.png,
// written by tools/make-odd-pictures): which the decoder shows, at what size and with what pixels, and which
// it refuses, a header claiming more than the limits without allocating its pixels.

#include <pitstop/base/pictures/PictureDecoder.h>

#include "tests/base/PromoBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The largest block asked of operator new while `watching` is set, for this test binary alone: the refused
// picture's 400 MB must never be asked for.
namespace {
std::atomic<bool> watching { false };
std::atomic<std::size_t> largest { 0 };
}

void* operator new(std::size_t size)
{
    if (watching.load(std::memory_order_relaxed)) {
        auto seen = largest.load(std::memory_order_relaxed);
        while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) { }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace pitstop {
namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(const Picture& p, int x, int y)
{
    const auto* at = p.rgba.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
    return { at[0], at[1], at[2], at[3] };
}

struct OddPicture {
    const char* file;
    bool decodes;
    int width, height;
    Rgba first, last; // the top-left and bottom-right pixels
};

const OddPicture kPictures[] = {
    { "picture-jpeg.png", true, 16, 16, { 128, 128, 128, 255 }, { 128, 128, 128, 255 } },
    { "picture-1x1.png", true, 1, 1, { 0, 0, 255, 255 }, { 0, 0, 255, 255 } },
    // Palette index 0 and 2; index 3 (at x 12) is the transparent one.
    { "picture-palette.png", true, 16, 16, { 200, 30, 30, 255 }, { 30, 30, 200, 255 } },
    { "picture-gray.png", true, 16, 16, { 0, 0, 0, 255 }, { 240, 240, 240, 135 } },
    { "picture-interlaced.png", true, 16, 16, { 0, 0, 255, 255 }, { 240, 240, 135, 255 } },
    // A 16-bit file without gamma information is read as linear light (libpng's simplified reader does so), so
    // it comes out sRGB-encoded: 61440 of 65535 is 248 of 255, not 239; 34815 is 191.
    { "picture-16bit.png", true, 16, 16, { 0, 0, 255, 255 }, { 248, 248, 191, 255 } },
    { "picture-huge.png", false, 0, 0, {}, {} },
    { "picture-not-a-picture.png", false, 0, 0, {}, {} },
};

class OddPictures : public testing::TestWithParam<OddPicture> {};

TEST_P(OddPictures, DecodeOrAreRefused)
{
    const auto& c = GetParam();
    auto bytes = promo_bytes(c.file);
    ASSERT_FALSE(bytes.empty());
    largest = 0;
    watching = true;
    auto picture = decode_picture(bytes);
    watching = false;
    ASSERT_EQ(bool(picture), c.decodes);
    if (!picture) {
        EXPECT_LT(largest.load(), std::size_t(1) << 20) << "allocated for a picture it refused";
        return;
    }
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->rgba.size(), std::size_t(c.width) * std::size_t(c.height) * 4);
    EXPECT_GE(largest.load(), picture->rgba.size()) << "the watch saw no allocation of the pixels";
    EXPECT_EQ(pixel(*picture, 0, 0), c.first);
    EXPECT_EQ(pixel(*picture, c.width - 1, c.height - 1), c.last);
}

INSTANTIATE_TEST_SUITE_P(Promo, OddPictures, testing::ValuesIn(kPictures),
    [](const testing::TestParamInfo<OddPicture>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The palette's transparent colour, and the interlaced picture's pixels in their places.
TEST(OddPictures, PaletteTransparencyAndInterlacedPlaces)
{
    auto palette = decode_picture(promo_bytes("picture-palette.png"));
    ASSERT_TRUE(palette);
    EXPECT_EQ(pixel(*palette, 12, 0)[3], 0);
    auto interlaced = decode_picture(promo_bytes("picture-interlaced.png"));
    ASSERT_TRUE(interlaced);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(*interlaced, x, y), (Rgba { x * 16, y * 16, 255 - x * 8, 255 })) << x << "," << y;
}

}
}
