#pragma once
// `pitstop inspect`: runs a game with the inspector serving on 127.0.0.1 until interrupted or told to quit.
//
//   InspectorOptions options { .game = "game" };
//   return run_inspector(options, std::cout, std::cerr); // 0 done, 2 bad input or no port
//
// The first line on `out` is "inspector: http://127.0.0.1:PORT/?token=T"; the game's log follows, as
// `pitstop run` prints it, restarts and phases marked.

#include <pitstop/base/Log.h>

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace pitstop {

struct InspectorOptions {
    std::filesystem::path game;                  // the game folder
    std::optional<std::string> scene;            // the scene to start from (default: the first in scenes.json)
    std::optional<std::filesystem::path> scenario; // played first, instead of the set-up
    std::optional<std::filesystem::path> data;   // keep the store and data folder here
    int port = 0;                                 // 0: a free port
    std::size_t log_lines = Log::default_capacity; // the newest log lines held (what the page can be given)
    std::optional<std::string> token;            // default: a fresh random one
    bool real_http = false;
    // The bundled game's own set-up (its servers' documents, every network filling), played before the
    // start scene loads; none for another game.
    std::optional<std::filesystem::path> setup;
};

int run_inspector(const InspectorOptions& options, std::ostream& out, std::ostream& err);

}
