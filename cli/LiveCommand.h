#pragma once
// `pitstop live`: runs a game folder in real time on this machine's real services (the SQLite store, files,
// libcurl, ICMP ping, remote settings from a file, the system's opener), against the addresses its scene
// settings name — for a studio pointing the layer at its own servers. The ad SDKs exist only on phones, so
// their simulated versions stand in (answering "no fill").
//
//   pitstop live --game DIR --scene NAME [--data DIR] [--remote FILE] [--server URL] [--app ID]
//                [--net none|carrier|wifi] [--seconds N]
//
// --data keeps the store and data folder (default: a folder "live-data" in the current directory);
// --server is what ${server} in the scene settings becomes; --seconds stops after that much time (default:
// run until interrupted).

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_live_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
