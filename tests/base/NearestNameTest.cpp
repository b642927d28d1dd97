// The "did you mean" choice: close names are found, far ones are not offered.

#include <pitstop/base/NearestName.h>

#include <gtest/gtest.h>

#include <vector>

namespace pitstop {
namespace {

struct NearCase {
    const char* word;
    const char* found; // nullptr: none offered
};

TEST(NearestName, OffersOnlyWhatIsClose)
{
    const std::vector<std::string> names { "Canvas", "Camera", "Open", "AdsCallerGT", "components" };
    const NearCase cases[] = {
        { "Canvs", "Canvas" },         // a letter left out
        { "canvas", "Canvas" },        // case alone
        { "Cnavas", "Canvas" },        // neighbours swapped
        { "Opn", "Open" },             // short words allow one edit
        { "AdsCalerGt", "AdsCallerGT" },
        { "Zebra", nullptr },
        { "Op", nullptr },             // "Open" is two edits away from a two-letter word
        { "component", "components" },
    };
    for (const auto& c : cases) {
        auto found = nearest_name(c.word, names);
        if (c.found)
            EXPECT_EQ(found, std::optional<std::string>(c.found)) << c.word;
        else
            EXPECT_FALSE(found) << c.word << " -> " << *found;
    }
    EXPECT_FALSE(nearest_name("x", {}));
}

}
}
