#include <pitstop/base/Base64.h>

#include <gtest/gtest.h>

#include <cstring>

namespace pitstop {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return { s.begin(), s.end() }; }

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 read straight off its definition: six bits at a time, most significant first.
std::string encode_bit_by_bit(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    std::size_t bits = bytes.size() * 8;
    for (std::size_t pos = 0; pos < bits; pos += 6) {
        unsigned v = 0;
        for (std::size_t b = pos; b < pos + 6; ++b)
            v = v << 1 | (b < bits ? (bytes[b / 8] >> (7 - b % 8)) & 1u : 0u);
        out += alphabet[v];
    }
    while (out.size() % 4)
        out += '=';
    return out;
}

std::vector<std::uint8_t> noise(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 0x9E3779B9u;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = std::uint8_t(x >> 24);
    }
    return v;
}

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(bytes_of(c.plain)), c.encoded);
        auto decoded = base64_decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(*decoded, bytes_of(c.plain));
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256 * 3 + 2; ++i)
        all.push_back(std::uint8_t(i * 7));
    std::string text = base64_encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(base64_decode(text), all);
}

TEST(Base64, RejectsMalformedText)
{
    const char* rejected[] = {
        "Zg=",       // length not a multiple of four
        "Zg",        // padding missing
        "Zm9v\n",    // line break
        "Zm 9",      // white space
        "Zm9-",      // URL-safe alphabet
        "Zm9_",
        "Z===",      // too much padding
        "====",
        "Zg==Zm9v",  // padding in the middle
        "Z=g=",
        "Zh==",      // dropped bits not zero: only "Zg==" encodes 'f'
        "Zm9=",      // same for two bytes: "Zm8="
        "Zm\xC3\xA9",// non-ASCII
    };
    for (const char* text : rejected)
        EXPECT_FALSE(base64_decode(text)) << text;
    EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)));
}

// Lengths on both sides of the 24-byte and 32-character blocks the bulk is done in, with guard bytes
// after the caller's buffers: nothing is written beyond the text or the bytes.
TEST(Base64, AgreesWithTheBitByBitReadingAtEveryLength)
{
    for (std::size_t n = 0; n <= 130; ++n) {
        auto bytes = noise(n);
        std::string expected = encode_bit_by_bit(bytes);
        ASSERT_EQ(base64_encode(bytes), expected) << n;

        std::string buffer(expected.size() + 8, '#');
        ASSERT_EQ(base64_encode_to(bytes, buffer.data()), expected.size());
        EXPECT_EQ(buffer, expected + "########") << n;

        ASSERT_EQ(base64_decoded_size(expected), n);
        std::vector<std::uint8_t> back(n + 8, 0xEE);
        ASSERT_TRUE(base64_decode_to(expected, back)) << n;
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + std::ptrdiff_t(n)), bytes) << n;
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + std::ptrdiff_t(n), back.end()),
            std::vector<std::uint8_t>(8, 0xEE)) << n;
    }
}

// Every byte outside the alphabet, "=" included, at every place of a text long enough for the bulk path.
TEST(Base64, RejectsAForeignCharacterAnywhereInALongText)
{
    const std::string text = base64_encode(noise(200));
    ASSERT_EQ(text.back(), '=');
    ASSERT_NE(text[text.size() - 2], '=');
    std::vector<char> foreign;
    for (int c = 0; c < 256; ++c)
        if (alphabet.find(char(c)) == std::string_view::npos)
            foreign.push_back(char(c));
    // The last place holds the padding; "=" next to it may make a shorter text, so it is left out there.
    for (std::size_t pos = 0; pos + 1 < text.size(); ++pos) {
        for (char c : foreign) {
            if (c == '=' && pos + 2 == text.size())
                continue;
            std::string bad = text;
            bad[pos] = c;
            ASSERT_FALSE(base64_decode(bad)) << "byte " << int(static_cast<unsigned char>(c)) << " at " << pos;
        }
    }
}

TEST(Base64, CallerBuffers)
{
    // Encoding in pieces of whole groups gives the text of the whole.
    auto bytes = noise(100);
    std::string text = "x";
    base64_encode_append(std::span(bytes).first(48), text);
    base64_encode_append(std::span(bytes).subspan(48), text);
    EXPECT_EQ(text, "x" + base64_encode(bytes));

    std::vector<std::uint8_t> out { 7 };
    ASSERT_TRUE(base64_decode_append("Zm9vYg==", out));
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 7, 'f', 'o', 'o', 'b' }));
    EXPECT_FALSE(base64_decode_append("Zm9vYh==", out));
    EXPECT_FALSE(base64_decode_append("Zm9", out));
    EXPECT_EQ(out.size(), 5u); // left as it was

    std::uint8_t small[3];
    EXPECT_FALSE(base64_decode_to("Zm9vYg==", small));

    struct Case {
        std::string_view text;
        std::optional<std::size_t> size;
    } sizes[] = { { "", 0 }, { "Zm9v", 3 }, { "Zm8=", 2 }, { "Zg==", 1 }, { "Zm9vYg==", 4 }, { "Zm9", std::nullopt } };
    for (const auto& c : sizes)
        EXPECT_EQ(base64_decoded_size(c.text), c.size) << c.text;
}

}
}
