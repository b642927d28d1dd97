#pragma once
// One request to the inspector's API as the main thread sees it, and its answer. The server's threads make
// these from HTTP requests; only the main thread acts on them.

#include <map>
#include <string>

namespace pitstop {

struct ApiRequest {
    std::string method; // "GET" or "POST"
    std::string path;   // "/api/state"
    std::map<std::string, std::string> params; // the query
    std::string body;
};

struct ApiResponse {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::string cache_control = "no-store"; // the game's state changes every frame
};

}
