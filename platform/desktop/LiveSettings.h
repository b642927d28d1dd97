#pragma once
// The desktop settings of `pitstop live`: the device's reachability and the real services' set-up.
//
//   LiveSettings live;
//   live.http.stall_timeout = 5;
//   CurlHttp http(live.http);

#include <pitstop/services/Services.h>
#include <pitstop/platform/desktop/CurlHttp.h>

#include <string>

namespace pitstop {

struct LiveSettings {
    Reachability reachability = Reachability::LocalNetwork;
    CurlHttpSettings http;                 // connect and stall time-outs, body limit
    std::string remote_settings_file;      // FileRemoteSettings' JSON file; empty: no remote values
    std::string data_folder;               // DiskDataFolder's folder; the preference file lives in it too
    std::string pref_file = "prefs.sqlite"; // file name inside data_folder
};

}
