/*
 * Checks that encoded pictures decode to the right pixels and that damaged, foreign or oversized
 * ones give no picture. Small pictures are made in memory, as PNG by the project's encoder and as
 * JPEG by libjpeg, and then decoded. Other JPEGs come from a fixture folder and are compared with
 * the output of djpeg. The last test damages good JPEG bytes at chosen markers, after first
 * showing that the undamaged bytes decode.
 */
#include <pitstop/base/pictures/PictureDecoder.h>
#include <pitstop/base/pictures/PictureEncoder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <jpeglib.h>

namespace pitstop {
namespace {

// Each channel follows its own rule, so swapped channels, rows or columns show up. The pixel at x
// 1, y 0 is 255, 10, 0, 129.
Picture checkerboard(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = (x + y) % 2 ? 255 : 0;
            // The casts wrap for wide pictures: at x 39 the second channel is 390 - 256 = 134.
            // Alpha stays below 255 up to x 126, so a decoder that dropped it would be noticed.
            p.rgba.insert(p.rgba.end(), { v, std::uint8_t(x * 10), std::uint8_t(y * 10), std::uint8_t(128 + x) });
        }
    return p;
}

// Makes a JPEG of one even grey, in which the compression loses next to nothing.
std::vector<std::uint8_t> encode_jpeg(int width, int height, std::uint8_t grey, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // libjpeg's standard error handler ends the process on a fatal error, so a failure in here
    // stops the whole test run.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and grows it as needed; this function
    // has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above, and they would overwrite the quality and
    // the progression if called after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(width) * 3, grey);
    while (info.next_scanline < info.image_height) {
        // Writing a scanline advances next_scanline, which ends the loop. The same row serves for
        // each line.
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // The pointer and the size are final only once compression has finished, so the copy comes
    // after that and before the free.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

TEST(Picture, PngRoundTripsExactly)
{
    // Width and height differ so that mixing them up cannot go unnoticed.
    Picture original = checkerboard(5, 3);
    auto png = encode_png(original);
    ASSERT_FALSE(png.empty());
    auto decoded = decode_picture(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(Picture, JpegDecodesToOpaqueRgba)
{
    auto jpeg = encode_jpeg(16, 8, 200);
    auto decoded = decode_picture(jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 8);
    ASSERT_EQ(decoded->rgba.size(), 16u * 8 * 4);
    // JPEG loses a little, so the grey may be off by 2. Alpha is not stored in the file and must
    // come out as exactly 255.
    EXPECT_NEAR(decoded->rgba[0], 200, 2);
    EXPECT_EQ(decoded->rgba[3], 255);
}

TEST(Picture, DamagedOrForeignBytesGiveNoPicture)
{
    auto png = encode_png(checkerboard(20, 20));
    auto jpeg = encode_jpeg(32, 32, 90);
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        { 'G', 'I', 'F', '8', '9', 'a' },
        { png.begin(), png.begin() + 8 },                     // signature only
        { png.begin(), png.begin() + long(png.size() / 2) },  // cut short
        { jpeg.begin(), jpeg.begin() + 3 },
        { jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2) },
    };
    auto flipped = png;
    // One byte in the middle is inverted and the length stays the same, so only the content can
    // give the damage away.
    flipped[png.size() / 2] ^= 0xFF; // breaks the data's checksum
    bad.push_back(flipped);
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(decode_picture(bad[i])) << "case " << i;
}

TEST(Picture, LimitsRefuseLargePictures)
{
    auto png = encode_png(checkerboard(40, 10));
    auto jpeg = encode_jpeg(40, 10, 1);
    // The limits are width, height and pixel count. 40 by 10 is 400 pixels, so the first call sits
    // exactly on all three and passes; each later call lowers one limit by 1 and must be refused.
    for (const auto& bytes : { png, jpeg }) {
        EXPECT_TRUE(decode_picture(bytes, { 40, 10, 400 }));
        EXPECT_FALSE(decode_picture(bytes, { 39, 10, 400 }));
        EXPECT_FALSE(decode_picture(bytes, { 40, 9, 400 }));
        EXPECT_FALSE(decode_picture(bytes, { 40, 10, 399 }));
    }
}

TEST(Picture, DownloadedPictureIsMarkedAndNoPictureIsNull)
{
    auto png = encode_png(checkerboard(2, 2));
    auto picture = decode_downloaded_picture(png);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->downloaded);
    EXPECT_EQ(picture->width, 2);

    // The text is kept in a variable so that its bytes outlive the pointer passed below.
    std::string text = "not a picture";
    EXPECT_FALSE(decode_downloaded_picture({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() }));
}

}
}

namespace pitstop {
namespace {

std::vector<std::uint8_t> fixture_bytes(const std::string& name)
{
    // A missing file gives no bytes rather than an error here; the tests then fail where they
    // assert that the picture decoded.
    std::ifstream in(std::string(PITSTOP_SOURCE_DIR) + "/tests/base/fixtures/jpeg/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A binary PPM ("P6 W H 255" and RGB triples), as djpeg writes it.
std::optional<Picture> read_ppm(const std::string& name)
{
    auto bytes = fixture_bytes(name);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream header(text);
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    if (magic != "P6" || max != 255)
        return std::nullopt;
    // After the last number the stream stands just behind its final digit, and a single whitespace
    // byte parts the header from the pixels. For "P6", "16 16" and "255" on lines of their own the
    // position is 12, so the pixels start at 13.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    // The exact size is required, so the loop below can read three bytes at a time without running
    // past the end.
    if (text.size() != start + std::size_t(width) * height * 3)
        return std::nullopt;
    Picture p;
    p.width = width;
    p.height = height;
    // PPM has no alpha; 255 matches what the decoder must give for a JPEG.
    for (std::size_t i = start; i < text.size(); i += 3)
        p.rgba.insert(p.rgba.end(), { bytes[i], bytes[i + 1], bytes[i + 2], 255 });
    return p;
}

// The largest difference of any channel between two pictures of the same size.
int max_difference(const Picture& a, const Picture& b)
{
    // The loop runs over the first picture's bytes and indexes the second with them, so callers
    // must compare the dimensions beforehand. Alpha is compared too.
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

// Pictures that every common decoder shows, decoded as the reference decoder (djpeg) decodes them.
TEST(Picture, JpegsAgreeWithTheReferenceDecoder)
{
    struct Case {
        const char* jpeg;
        const char* reference; // djpeg's output, or a JPEG this one must decode like
        // The largest difference allowed in any one channel, 0 meaning identical pixels.
        int tolerance;
    };
    const std::vector<Case> cases = {
        { "cmyk_adobe.jpg", "cmyk_adobe.ppm", 1 },
        { "ycck_adobe.jpg", "ycck_adobe.ppm", 1 },
        { "mjpeg_frame.jpg", "mjpeg_frame.ppm", 1 },
        { "mjpeg_camera_frame.jpg", "mjpeg_camera_frame.ppm", 0 },
        // The same inks, not inverted and without the marker: only the compression's rounding differs.
        { "cmyk_plain.jpg", "cmyk_adobe.jpg", 3 },
    };
    for (const auto& c : cases) {
        auto decoded = decode_picture(fixture_bytes(c.jpeg));
        ASSERT_TRUE(decoded) << c.jpeg;
        const std::string reference_name = c.reference;
        // A reference that is not a PPM goes through the decoder under test, so that row shows two
        // files agreeing and leans on the cmyk_adobe.jpg row for correctness.
        auto reference = reference_name.ends_with(".ppm") ? read_ppm(reference_name)
                                                         : decode_picture(fixture_bytes(reference_name));
        ASSERT_TRUE(reference) << c.reference;
        // These stop the test before max_difference could index past the smaller picture.
        ASSERT_EQ(decoded->width, reference->width) << c.jpeg;
        ASSERT_EQ(decoded->height, reference->height) << c.jpeg;
        EXPECT_LE(max_difference(*decoded, *reference), c.tolerance) << c.jpeg;
    }
}

}
}

namespace pitstop {
namespace {

// Where each marker FF xx (xx from `low` to `high`) starts, in order.
std::vector<std::size_t> markers(const std::vector<std::uint8_t>& bytes, std::uint8_t low, std::uint8_t high)
{
    std::vector<std::size_t> at;
    // Starts behind the two bytes that open a JPEG. It is a plain byte search that does not follow
    // segment lengths, so a matching pair inside a segment's data would be listed as well.
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] >= low && bytes[i + 1] <= high)
            at.push_back(i);
    return at;
}

// The marker that ends the scan starting at `scan`: the first after it that is neither a stuffed byte nor a
// restart marker.
std::size_t scan_end(const std::vector<std::uint8_t>& bytes, std::size_t scan)
{
    // Begins behind the scan's own marker. If no further marker follows, the scan runs to the end
    // of the bytes.
    for (std::size_t i = scan + 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] != 0x00 && (bytes[i + 1] < 0xD0 || bytes[i + 1] > 0xD7))
            return i;
    return bytes.size();
}

// Works on its own copy, so the caller's bytes stay whole. The byte at `to` is kept, and `from`
// must not lie after `to`.
std::vector<std::uint8_t> without(std::vector<std::uint8_t> bytes, std::size_t from, std::size_t to)
{
    bytes.erase(bytes.begin() + long(from), bytes.begin() + long(to));
    return bytes;
}

// Stray bytes between markers cost nothing; what damages the pixels fails the picture: a file cut short, an
// interval that lost bytes, restart markers out of order, a progression that refines what no scan began.
TEST(Picture, JpegWarningsFailThePictureUnlessThePixelsAreWhole)
{
    const auto frame = fixture_bytes("mjpeg_camera_frame.jpg");
    auto shown = decode_picture(frame);
    ASSERT_TRUE(shown);
    const auto restarts = markers(frame, 0xD0, 0xD7);
    // The cases below use the third and the fourth restart marker.
    ASSERT_GE(restarts.size(), 4u);

    auto stray_in_header = frame;
    const auto tables = markers(frame, 0xDB, 0xDB).front();
    // The insertion shifts what follows, so it goes into a separate copy and the positions in
    // `restarts` stay right for `frame`.
    stray_in_header.insert(stray_in_header.begin() + long(tables), { 0x01, 0x02, 0x03 });
    auto header_shown = decode_picture(stray_in_header);
    ASSERT_TRUE(header_shown);
    EXPECT_EQ(header_shown->rgba, shown->rgba);

    auto swapped = frame;
    // Restart markers count from D0 to D7 and start over, so the third should be D2.
    swapped[restarts[2] + 1] = 0xD5; // the third restart marker names the sixth
    auto progressive = encode_jpeg(32, 32, 90, true);
    // Shows that the progressive picture is good as it stands, so its failure below comes from the
    // removed scan.
    ASSERT_TRUE(decode_picture(progressive));
    const auto first_scan = markers(progressive, 0xDA, 0xDA).front();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The first case keeps three restart markers and ends where the fourth began. The second drops
    // the four bytes before the third marker but leaves the marker itself, so the loss shows only
    // inside that interval.
    const std::vector<Case> damaged = {
        { "cut in its scan", { frame.begin(), frame.begin() + long(restarts[3]) } },
        { "an interval short of its last bytes", without(frame, restarts[2] - 4, restarts[2]) },
        { "restart markers out of order", swapped },
        { "refinement scans without the first DC scan",
            without(progressive, first_scan, scan_end(progressive, first_scan)) },
    };
    for (const auto& c : damaged)
        EXPECT_FALSE(decode_picture(c.bytes)) << c.name;
}

}
}
