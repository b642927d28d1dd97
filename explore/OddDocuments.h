#pragma once
// Well-formed documents with odd values, made from a session's dice: the ad configuration with one member of
// this app's entry given a value of another kind (null, "3", 3.5, 1e30, -1, true, non-ASCII text), a member
// left out or added, a second entry for this app, or among up to hundreds of other apps' entries; the
// catalogue descriptor with its version as text, a fraction, a huge or negative number, null or missing,
// and apps with null, numeric or extra members and non-ASCII titles; the house promotion document naming this
// app, another, one differing in letter case, or none, with links null, missing, numeric or non-ASCII; the
// promoted games' link document with links null, missing, of other kinds or non-ASCII, and members it does
// not know.
//
//   auto body = odd_document(OddDocument::AdConfig, dice.below(UINT64_MAX)); // "text \"{...}\""
//   run("serve /docs/adconfig.json " + body);
//
// The same pick gives the same document on every machine.

#include <cstdint>
#include <string>

namespace pitstop {

enum class OddDocument { AdConfig, Descriptor, House, Links };

// A `serve` body (`text "..."`) for the document.
std::string odd_document(OddDocument kind, std::uint64_t pick);

}
