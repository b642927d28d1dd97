#pragma once
// The page's files (inspector/web/), built into the binary so the page needs nothing from outside it. The
// source that defines these is written at build time from the files themselves (EmbedWeb.cmake), each
// page's <!--#part NAME--> replaced by web/parts/NAME.html, the markup the inspector's page and the run report
// share.

#include <string_view>

namespace pitstop {

struct WebAsset {
    std::string_view path;         // "/index.html", "/app.js"
    std::string_view content_type; // "text/html; charset=utf-8", ...
    std::string_view body;
};

// The asset at a path of the page, or null.
const WebAsset* find_web_asset(std::string_view path);

}
