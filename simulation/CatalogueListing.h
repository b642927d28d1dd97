#pragma once
// The catalogue descriptor as the rules read it, for the rule models: its version (a whole 32-bit number,
// as a number or as text with white space and a sign, anything else 0) and its Android list (app objects
// whose members are strings or null; a missing or null member reads as no text). Nothing here calls or
// shares the game's own reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct CatalogueApp {
    std::string icon_url;
    std::string id;
};

struct CatalogueListing {
    std::int32_t version = 0;
    std::vector<CatalogueApp> apps; // in index order
};

// nullopt when the rules refuse the text (not a JSON object, a list that is not an array of app objects,
// a member of another kind).
std::optional<CatalogueListing> read_catalogue_listing(std::string_view text);

// A decimal whole number written with digits only after an optional '-', as 64 bits; nullopt otherwise.
std::optional<std::int64_t> decimal_whole(std::string_view text);

inline constexpr const char* catalogue_descriptor_file = "Tarnwick_SelfCrossPromo.json";

}
