// A session whose store kept changes in memory that it still cannot write when the session ends has lost
// them: the runner says so with the count and the run does not pass.
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/tools/vfs/RecordingVfs.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

TEST(StoreClose, ChangesLostAtTheEndFailTheRun)
{
    auto dir = fs::temp_directory_path() / ("pitstop-store-close-" + std::to_string(::getpid()));
    RecordingVfs vfs;
    vfs.set_default(true);
    {
        Simulation sim(SimulationOptions { .data_dir = dir });
        ASSERT_FALSE(sim.setup_error()) << *sim.setup_error();
        vfs.fail_writes(SQLITE_FULL);
        Scenario scenario;
        auto error = parse_scenario("full.scn", "pref set coins int 40\npref set Name string Ada\nexpect pref coins 40\n",
            scenario);
        ASSERT_FALSE(error) << *error;
        std::ostringstream out, err;
        auto outcome = ScenarioRunner(out, err).run(scenario, sim, dir, RunnerOptions { .quiet = true });
        EXPECT_EQ(out.str().find("full.scn:3:"), std::string::npos) << out.str() << "the session reads what it kept";
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(err.str(), "full.scn: the preference store " + (dir / "prefs.sqlite").string()
                + " cannot be written (database or disk is full); 2 changes kept in memory are lost\n");
    }
    vfs.set_default(false);
    fs::remove_all(dir);
}

}
}
