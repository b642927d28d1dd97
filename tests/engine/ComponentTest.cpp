#include <pitstop/engine/Component.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

class Loose : public Component {};

// A component made on its own has no engine yet: using it says so instead of following a null pointer.
TEST(ComponentDeathTest, UsedBeforeItIsAddedSaysSo)
{
    Loose loose;
    EXPECT_DEATH(loose.log_info("hello"), "used before it was added to an object");
}

}
}
