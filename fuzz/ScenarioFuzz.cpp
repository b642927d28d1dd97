// The scenario parser on arbitrary bytes: it either parses or names a line, and never crashes.

#include <pitstop/scenario/Scenario.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto scenario = pitstop::parse_scenario("fuzz.scn", text);
    if (scenario)
        for (const auto& command : scenario->commands)
            if (command.words.empty() || command.line < 1)
                __builtin_trap();
    return 0;
}
