/*
 * Checks that PITSTOP_TRY yields the value of a successful Result and otherwise leaves the calling
 * function with the same error. The helpers succeed or fail on request, and a counter shows how
 * far the function that chains them got.
 */
#include <pitstop/base/Result.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pitstop {
namespace {

Result<std::unique_ptr<int>> make(bool ok)
{
    if (!ok)
        return Error{"no value"};
    return std::make_unique<int>(3);
}

Result<void> check(bool ok)
{
    if (!ok)
        return Error{"check failed"};
    return {};
}

// Counts the calls that both() got past: 0 when the first fails, 1 when the second does, 2 when
// neither does.
int steps = 0;

// The value moves out of the first call; a failure returns at once, into a Result of another type.
Result<std::string> both(bool first, bool second)
{
    steps = 0;
    // The unique_ptr cannot be copied, so this compiles only if the macro moves the value out.
    auto value = PITSTOP_TRY(make(first));
    ++steps;
    PITSTOP_TRY(check(second));
    ++steps;
    return std::to_string(*value);
}

TEST(ResultTry, YieldsTheValueOrReturnsTheFirstError)
{
    auto fine = both(true, true);
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(*fine, "3");
    EXPECT_EQ(steps, 2);

    auto no_value = both(false, true);
    ASSERT_FALSE(no_value.ok());
    EXPECT_EQ(no_value.error(), "no value");
    EXPECT_EQ(steps, 0);

    auto failed_check = both(true, false);
    ASSERT_FALSE(failed_check.ok());
    EXPECT_EQ(failed_check.error(), "check failed");
    EXPECT_EQ(steps, 1);
}

}
}
