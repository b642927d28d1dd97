#include <pitstop/inspector/Recorder.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// The newest lines a page asks for, from a line's start: never before `from`, never inside a line.
TEST(RecorderTest, TheLastLinesBeginAtALineStartAndNeverBeforeFrom)
{
    Recorder recorder;
    for (const char* line : { "load StartUp", "press A", "press B", "pref set coins int 5" })
        recorder.command(line);
    const auto& text = recorder.recorded(); // "load StartUp\npress A\npress B\npref set coins int 5\n"
    const std::size_t a = text.find("press A"), b = text.find("press B"), coins = text.find("pref set");
    struct Case {
        std::size_t from, n, want;
    };
    for (auto [from, n, want] : { Case { 0, 1, coins }, Case { 0, 2, b }, Case { 0, 3, a }, Case { 0, 4, 0 },
             Case { 0, 99, 0 }, Case { b, 99, b }, Case { b, 1, coins }, Case { text.size(), 5, text.size() } })
        EXPECT_EQ(recorder.last_lines_from(from, n), want) << "from " << from << ", last " << n;
    EXPECT_EQ(Recorder().last_lines_from(0, 3), 0u) << "nothing recorded yet";
}

}
}
