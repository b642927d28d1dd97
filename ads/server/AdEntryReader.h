#pragma once
// Reads one entry text of the ad configuration document straight into its record, with no tree in between:
//
//   AdEntryReader reader;                         // keep it for the whole document: it reuses its buffers
//   AdIdsFromServer record;
//   if (auto read = reader.read(text, record); !read) report(read.error());   // record left as it was
//
// The entry is read as parse_json_text and read_record would read it: the text must be exactly one JSON
// object; the last of duplicate members counts; null counts as missing; the first member in declaration
// order that holds the wrong kind refuses the entry ("BundleId: expected a string"); anything that is not
// valid JSON, nested values of members no record holds included, refuses it as "not valid JSON".
//
// A document can hold hundreds of thousands of entries, so each is read with simdjson's On-Demand parser,
// every value asked for (On Demand checks only what it is asked). An entry that parser refuses is read again
// by nlohmann's, whose verdict stands: so the refusals, and what is accepted beyond simdjson's own limits
// (nesting deeper than it goes), are those of the project's other JSON readers.

#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/base/Result.h>

#include <memory>
#include <string_view>

namespace pitstop {

class AdEntryReader {
public:
    AdEntryReader();
    ~AdEntryReader();
    AdEntryReader(const AdEntryReader&) = delete;
    AdEntryReader& operator=(const AdEntryReader&) = delete;

    // `readable_after` is how many bytes after the text belong to the same buffer (the rest of the document
    // the text was cut from), which lets the parser read the entry where it lies; they are never interpreted.
    Result<void> read(std::string_view text, AdIdsFromServer& record, std::size_t readable_after = 0);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}
