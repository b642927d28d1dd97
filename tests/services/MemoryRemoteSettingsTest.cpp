/*
 * Checks that numbers and booleans read as each other, with true as 1 and any default used only
 * for missing names.
 */
#include <pitstop/services/MemoryRemoteSettings.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

TEST(RemoteSettings, KindsReadAcross)
{
    MemoryRemoteSettings remote;
    remote.set_int("AdPriority0", 3);
    remote.set_int("zero", 0);
    remote.set_bool("CB_promotion", true);
    remote.set_bool("off", false);
    // Defaults for stored names differ from the expected answers, so a wrong fallback would show.
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 3);
    EXPECT_EQ(remote.get_int("CB_promotion", -1), 1);
    EXPECT_EQ(remote.get_int("off", -1), 0);
    EXPECT_TRUE(remote.get_bool("AdPriority0", false));
    EXPECT_FALSE(remote.get_bool("zero", true));
    EXPECT_EQ(remote.get_int("missing", 7), 7);
    EXPECT_TRUE(remote.get_bool("missing", true));
    remote.set_bool("AdPriority0", false); // a later value replaces the kind too
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 0);
}

}
}
