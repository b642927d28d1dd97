#pragma once
// The ways a download goes wrong, as one table that every document's and picture's test runs through.
//
//   for (const auto& c : document_faults()) ...   // or testing::ValuesIn(document_faults())
//   world.server.serve("/doc.json", fault_route(c, good, bad));
//   component.url = fault_url(world, c, "/doc.json");
//
// Every fault starts from the body a healthy server would send (`good`), so a client that ignored the
// fault would take that body: an error status still carries it, a cut or stalled transfer sends the first
// half of it, an oversized one is it padded past the client's limit. The one fault that arrives whole is
// the damaged body (`damaged`): invalid UTF-8 inside a document, bytes that are no picture for a picture.

#include <pitstop/platform/sim/SimRoute.h>
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop::fault {

enum class Fault {
    NotFound,
    ServerError,
    Refused,
    ResetMidBody,
    Truncated,
    TruncatedChunked,
    OverLimit,
    OverLimitChunked,
    Damaged,
    Stalled,
    NeverAnswers,
};

struct FaultCase {
    Fault fault;
    std::string name;  // the test's name
    std::string error; // the client's error text; empty for the damaged body, which arrives as a success
};

// Damaged is named InvalidUtf8 in the first list and NotAPicture in the second.
const std::vector<FaultCase>& document_faults();
const std::vector<FaultCase>& picture_faults();

SimRoute fault_route(const FaultCase& c, const std::string& good, const std::string& damaged);
// The server's address of `path`, or a refused address for the refused connection.
std::string fault_url(const FaultWorld& world, const FaultCase& c, std::string_view path);

// A PNG of a few pixels of one colour.
std::string png(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Bytes that are neither UTF-8 nor a picture.
std::string garbage_bytes();
// The first half of a PNG: its signature and header are whole, so the decoder itself has to refuse it.
std::string cut_png(const std::string& png);

inline std::string case_name(const testing::TestParamInfo<FaultCase>& info) { return info.param.name; }
inline void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

}
