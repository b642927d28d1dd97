#pragma once
// `pitstop live`: runs a game folder in real time on this machine's real services (the SQLite store, files,
// libcurl, ICMP ping, remote settings from a file, the system's opener), against the addresses its scene
// settings name — for a studio pointing the layer at its own servers. The ad SDKs exist only on phones, so
// their simulated versions stand in: they answer "no fill" unless `--sdk FILE` says otherwise.
//
//   pitstop live --game DIR --scene NAME [--data DIR] [--remote FILE] [--server URL | --serve DIR]
//                [--sdk FILE] [--app ID] [--net none|carrier|wifi] [--seconds N] [--trace FILE]
//
// --data keeps the store and data folder (default: the folder "live-data" in the current directory);
// --server is what ${server} in the scene settings becomes; --serve DIR serves that folder from a loopback
// server instead (its text files expanded as scenario templates) and ${server} becomes its address;
// --seconds stops after that much time, a finite positive number (default: run until interrupted).

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_live_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
