// The data folder of a simulation that deletes it afterwards (the explorer's, a scenario's) never syncs;
// one the user keeps (--data) is durable.

#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;

TEST(SimulationFiles, AThrowawayDataFolderNeverSyncs)
{
    Simulation sim(SimulationOptions { .memory_store = true });
    ASSERT_TRUE(sim.files().write_text("cache.json", "{}"));
    EXPECT_EQ(sim.files().syncs(), 0u);
}

TEST(SimulationFiles, AKeptDataFolderIsDurable)
{
    auto dir = fs::temp_directory_path() / ("pitstop-kept-" + std::to_string(::getpid()));
    {
        Simulation sim(SimulationOptions { .data_dir = dir, .memory_store = true });
        ASSERT_TRUE(sim.files().write_text("cache.json", "{}"));
        EXPECT_GT(sim.files().syncs(), 0u);
    }
    fs::remove_all(dir);
}

}
