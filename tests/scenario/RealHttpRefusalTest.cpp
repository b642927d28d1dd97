// A fault that only the simulated client can produce is refused on the real one, before anything runs.
#include <pitstop/scenario/ScenarioRunner.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

TEST(RealHttp, AnErrorOnlyTheSimulationHasIsRefused)
{
    // The process id in the name keeps test runs going on at the same time from sharing a file.
    auto file = std::filesystem::temp_directory_path() / ("pitstop-sim-only-" + std::to_string(::getpid()) + ".scn");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the runner reads it.
    std::ofstream(file) << "serve /ok text fine\nserve /down error \"Cannot reach the moon\"\nwait 1\n";
    // The simulated pass shows that the file itself is valid, so the status 2 of the other pass
    // comes from real_http alone.
    for (bool real : { false, true }) {
        SCOPED_TRACE(real ? "real" : "simulated");
        std::ostringstream out, err;
        RunnerOptions options;
        options.real_http = real;
        std::vector<std::string> files { file.string() };
        int status = run_scenario_files(files, options, out, err);
        if (real) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err.str(), file.string()
                    + ":2: serve PATH error TEXT exists only on the simulated client; it cannot run with --real-http\n");
        } else {
            EXPECT_EQ(status, 0) << err.str();
        }
    }
    std::filesystem::remove(file);
}

}
}
