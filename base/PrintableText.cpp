/*
 * Both public functions walk the text from left to right, take bytes below 0x80 by themselves and
 * leave the rest to utf8_length. That decodes one sequence and returns its length, which is how
 * far the caller moves on. At 0, is_valid_utf8 gives up, while printable_text escapes one byte and
 * goes on.
 */
#include <pitstop/base/PrintableText.h>

namespace pitstop {

namespace {

void append_hex(std::string& out, unsigned value)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(value >> 4) & 0xf];
    out += digits[value & 0xf];
}

// The length of the valid UTF-8 sequence starting at `at`, or 0 when it is not one (overlong forms,
// surrogates and code points past U+10FFFF included).
std::size_t utf8_length(std::string_view s, std::size_t at, unsigned& code)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned lead = byte(at);
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    // A continuation byte in first place has length 0; the size check keeps the loop below from
    // reading past the end.
    if (length == 0 || lead > 0xf4 || at + length > s.size())
        return 0;
    // Keeps the lead's payload bits: for C3 A9 the mask is 0x1f, leaving 3, and the loop makes 3
    // << 6 | 0x29 = 0xE9.
    code = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    static constexpr unsigned smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused as overlong.
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        if (static_cast<unsigned char>(text[i]) < 0x80)
            ++i;
        else if (auto length = utf8_length(text, i, code))
            i += length;
        else
            return false;
    }
    return true;
}

std::string printable_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else if (c < 0x20 || c == 0x7f)
                append_hex(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        unsigned code = 0;
        auto length = utf8_length(text, i, code);
        if (length == 0) {
            append_hex(out, c);
            // Only the one byte is passed over, so a valid character right after a broken lead is
            // still kept.
            ++i;
        } else if (code <= 0x9f) {
            append_hex(out, code); // a C1 control
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}
