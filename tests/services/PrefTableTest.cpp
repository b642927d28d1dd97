#include <pitstop/services/PrefTable.h>

#include <gtest/gtest.h>

#include <map>

namespace pitstop {
namespace {

// Random sets, overwrites and erases against a std::map: every key the model holds is found with its value,
// every other key is absent, through growth of the table and the moves that adding and erasing make.
TEST(PrefTable, AgreesWithAnOrderedMapThroughGrowthAndErases)
{
    PrefTable table;
    std::map<std::string, std::int32_t> model;
    std::uint32_t random = 1;
    auto next = [&](std::uint32_t n) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % n;
    };
    for (int step = 0; step < 60'000; ++step) {
        // Few enough distinct keys that erases hit often; the long ones leave the small-string buffer.
        std::uint32_t k = next(3000);
        std::string key = (k % 7 == 0 ? std::string(40, 'x') : std::string("Key")) + std::to_string(k);
        if (next(3) == 0) {
            table.erase(key);
            model.erase(key);
        } else {
            auto v = std::int32_t(next(1'000'000));
            table.assign(key, PrefValue(v));
            model[key] = v;
        }
        if (step % 5000 == 4999 || step < 50) {
            ASSERT_EQ(table.size(), model.size()) << step;
            for (std::uint32_t probe = 0; probe < 3000; ++probe) {
                std::string name = (probe % 7 == 0 ? std::string(40, 'x') : std::string("Key")) + std::to_string(probe);
                auto it = model.find(name);
                const PrefValue* got = table.find(name);
                if (it == model.end()) {
                    ASSERT_EQ(got, nullptr) << name;
                } else {
                    ASSERT_NE(got, nullptr) << name;
                    ASSERT_EQ(std::get<std::int32_t>(*got), it->second) << name;
                }
            }
            std::size_t seen = 0;
            table.for_each([&](const std::string& key, const PrefValue& value) {
                ++seen;
                EXPECT_EQ(std::get<std::int32_t>(value), model.at(key));
            });
            ASSERT_EQ(seen, model.size());
        }
    }
    // A copy holds the same keys and lives on when the original is emptied.
    PrefTable copy = table;
    table.clear();
    ASSERT_EQ(copy.size(), model.size());
    for (const auto& [key, value] : model)
        ASSERT_EQ(std::get<std::int32_t>(*copy.find(key)), value) << key;
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find("Key1"), nullptr);
    table.prefetch("Key1"); // harmless on an empty table
}

}
}
