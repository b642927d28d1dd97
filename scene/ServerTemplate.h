#pragma once
// The `${server}` template of scene settings and served documents: each occurrence becomes the address of
// the server that answers the game (the scenario's simulated or loopback server, or live's --server / --serve).
//
//   expand_server_template("${server}/docs/adconfig.json", "http://127.0.0.1:8080")
//       // "http://127.0.0.1:8080/docs/adconfig.json"

#include <string>
#include <string_view>

namespace pitstop {

std::string expand_server_template(std::string_view text, std::string_view server);

}
