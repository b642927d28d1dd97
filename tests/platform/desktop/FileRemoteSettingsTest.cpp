#include <pitstop/platform/desktop/FileRemoteSettings.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// The remote-settings file is an outside document: only a whole, valid JSON object loads.
TEST(FileRemoteSettings, JsonFixturesHaveTheirVerdicts)
{
    for (const auto& f : test::json_fixtures()) {
        FileRemoteSettings remote(test::json_fixture_path(f));
        std::string why;
        EXPECT_EQ(remote.load(&why), f.valid) << f.file << ": " << why;
    }
}

}
}
