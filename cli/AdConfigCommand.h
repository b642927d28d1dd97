#pragma once
// `pitstop adconfig`: the configuration server's side of the ad configuration document.
//
//   pitstop adconfig encode --bundle ID --unity GAME_ID --banner UNIT_ID --interstitial UNIT_ID
//                           --rewarded UNIT_ID --app APP_ID
//                           [--static-first admob|unity] [--banner-first admob|unity] [--rewarded-first admob|unity]
//       Prints one entry for the app, as one line of JSON. A --*-first flag imposes that network order on
//       the format; without it the device alternates between the networks.
//   pitstop adconfig document FILE...
//       Prints the document that holds the entries of the files in the order given. A file holds one entry,
//       a JSON array of entries, or entries one per line (what `encode >> FILE` builds).
//   pitstop adconfig decode DOC --bundle ID
//       Prints what a device whose application id is ID stores from the document file DOC, one
//       `KEY VALUE` line per preference key in the order they are written. Reasons for rejected entries go
//       to the error stream.
//   pitstop adconfig constants
//       Prints the six constants of the identifier scheme, one `name value` per line.
//
// Exit status: 0 done; 1 the input cannot be encoded, the document is rejected or nothing would be stored;
// 2 a usage error or an unreadable file.

#include <ostream>
#include <span>
#include <string>

namespace pitstop {

// `args` are the words after "adconfig".
int run_adconfig_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
