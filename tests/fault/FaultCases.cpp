/*
 * Turns each row of a fault table into a server route, an address and the error text to expect.
 * Both tables come from one builder and differ only in the name of the damaged row. A test serves
 * what fault_route() returns and points its component at fault_url(); the refused connection
 * depends on the second, because its route is healthy and only its address fails. The picture
 * helpers make small bodies for those routes.
 */
#include "tests/fault/FaultCases.h"

#include <pitstop/base/pictures/PictureEncoder.h>

namespace pitstop::fault {

namespace {

const char* const kReset = "Failure when receiving data from the peer";
const char* const kPartial = "Transferred a partial file";
const char* const kTimeout = "Timeout was reached";

std::vector<FaultCase> faults(std::string damaged_name)
{
    // Built from kMaxBody, so the expected text follows the limit when that changes.
    std::string over_limit = "Response body exceeds " + std::to_string(kMaxBody) + " bytes";
    return {
        { Fault::NotFound, "NotFound", "HTTP/1.1 404 Not Found" },
        { Fault::ServerError, "ServerError", "HTTP/1.1 500 Internal Server Error" },
        { Fault::Refused, "Refused", "Couldn't connect to server" },
        { Fault::ResetMidBody, "ResetMidBody", kReset },
        { Fault::Truncated, "Truncated", kPartial },
        { Fault::TruncatedChunked, "TruncatedChunked", kPartial },
        { Fault::OverLimit, "OverLimit", over_limit },
        { Fault::OverLimitChunked, "OverLimitChunked", over_limit },
        { Fault::Damaged, std::move(damaged_name), "" },
        { Fault::Stalled, "Stalled", kTimeout },
        { Fault::NeverAnswers, "NeverAnswers", kTimeout },
    };
}

// Past the client's limit; white space after a JSON document and bytes after a PNG's end are ignored by
// their readers, so only the limit stands between the client and a usable body.
std::string padded(const std::string& good, bool json)
{
    std::string body = good;
    // Brings the body to kMaxBody + 1 bytes: a 100-byte body gains kMaxBody - 99. The min keeps
    // the unsigned subtraction from wrapping, and a body already past the limit still gains one
    // byte.
    body.append(kMaxBody + 1 - std::min(good.size(), kMaxBody), json ? ' ' : '\0');
    return body;
}

bool is_png(const std::string& bytes) { return bytes.starts_with("\x89PNG"); }

}

const std::vector<FaultCase>& document_faults()
{
    // Built on the first call, so it does not depend on initialisation order between source files,
    // and the returned reference stays valid for the rest of the run.
    static const auto cases = faults("InvalidUtf8");
    return cases;
}

const std::vector<FaultCase>& picture_faults()
{
    static const auto cases = faults("NotAPicture");
    return cases;
}

SimRoute fault_route(const FaultCase& c, const std::string& good, const std::string& damaged)
{
    using Kind = SimRoute::Kind;
    // Rounds down, so 101 bytes are cut at 50 and a body that is not empty always loses something.
    std::size_t half = good.size() / 2;
    switch (c.fault) {
    case Fault::NotFound:
        return SimRoute { .status = 404, .body = good };
    case Fault::ServerError:
        return SimRoute { .status = 500, .body = good };
    case Fault::Refused: // the request never reaches this server
        return SimRoute { .body = good };
    case Fault::ResetMidBody:
        return SimRoute { .kind = Kind::Reset, .body = good, .cut = half };
    case Fault::Truncated:
        return SimRoute { .kind = Kind::Truncate, .body = good, .cut = half };
    case Fault::TruncatedChunked:
        return SimRoute { .kind = Kind::Truncate, .body = good, .cut = half, .chunked = true };
    case Fault::OverLimit:
        // The padding is chosen from the body itself: whatever lacks the PNG signature is padded
        // as JSON.
        return SimRoute { .body = padded(good, !is_png(good)) };
    case Fault::OverLimitChunked:
        return SimRoute { .body = padded(good, !is_png(good)), .chunked = true };
    case Fault::Damaged:
        return SimRoute { .body = damaged };
    case Fault::Stalled:
        return SimRoute { .kind = Kind::Stall, .body = good, .cut = half };
    case Fault::NeverAnswers:
        return SimRoute { .kind = Kind::Hang };
    }
    return {};
}

std::string fault_url(const FaultWorld& world, const FaultCase& c, std::string_view path)
{
    return c.fault == Fault::Refused ? world.refused_url(path) : world.url(path);
}

std::string png(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Picture picture;
    picture.width = 4;
    picture.height = 4;
    // Sixteen opaque pixels of four bytes each fill the 4 by 4 picture with 64 bytes.
    for (int i = 0; i < 16; ++i)
        picture.rgba.insert(picture.rgba.end(), { r, g, b, 255 });
    auto bytes = encode_png(picture);
    return std::string(bytes.begin(), bytes.end());
}

std::string cut_png(const std::string& png) { return png.substr(0, png.size() / 2); }

std::string garbage_bytes()
{
    static const char bytes[] = "\xff\xfe\x00\xc3\x28 not a picture \xa0\xa1";
    // The length comes from sizeof, less the terminator, because the array contains a zero byte;
    // built from the pointer alone, the string would end after two bytes.
    return std::string(bytes, sizeof bytes - 1);
}

}
