// The window of newest records: numbers that stay with a record, the oldest pushed out and counted.

#include <pitstop/base/RecentWindow.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using pitstop::RecentWindow;

TEST(RecentWindow, KeepsTheNewestAndCountsTheRest)
{
    // With room for three, five pushes drop 0 and 10. The remaining records keep the numbers 2 to
    // 4 they got when pushed, and end_index is one past the newest.
    RecentWindow<int> window(3);
    std::vector<int> left;
    for (int i = 0; i < 5; ++i)
        window.push(i * 10, [&](int gone) { left.push_back(gone); });
    EXPECT_EQ(left, (std::vector<int> { 0, 10 }));
    EXPECT_EQ(window.first_index(), 2u);
    EXPECT_EQ(window.end_index(), 5u);
    EXPECT_EQ(window.dropped(), 2u);
    EXPECT_FALSE(window.holds(1));
    EXPECT_TRUE(window.holds(4));
    // at() takes a record's lasting number, operator[] its place in the window, so at(2) and [0]
    // are the same record.
    EXPECT_EQ(window.at(2), 20);
    EXPECT_EQ(window[0], 20);
    EXPECT_EQ(window.size(), 3u);
    EXPECT_EQ(std::vector<int>(window.begin(), window.end()), (std::vector<int> { 20, 30, 40 }));
}

TEST(RecentWindow, ACursorReadsOnlyWhatIsNew)
{
    RecentWindow<int> window(2);
    std::uint64_t cursor = 0;
    std::vector<int> read;
    auto catch_up = [&] {
        // Raising the cursor to first_index first avoids asking for records already pushed out. At
        // the second call the cursor is 1 and the window holds numbers 2 and 3, so record 1, the
        // value 2, is skipped.
        for (cursor = std::max(cursor, window.first_index()); cursor < window.end_index(); ++cursor)
            read.push_back(window.at(cursor));
    };
    window.push(1);
    catch_up();
    window.push(2);
    window.push(3);
    window.push(4); // 2 left unread: the reader skips it
    catch_up();
    EXPECT_EQ(read, (std::vector<int> { 1, 3, 4 }));
}

TEST(RecentWindow, ShrinkingPushesOutTheOldest)
{
    RecentWindow<int> window;
    for (int i = 0; i < 4; ++i)
        window.push(i);
    int left = 0;
    // Shrinking hands each dropped record to the callback, as push does.
    window.set_capacity(1, [&](int) { ++left; });
    EXPECT_EQ(left, 3);
    EXPECT_EQ(window.at(3), 3);
    EXPECT_EQ(window.first_index(), 3u);
}

}
