/*
 * Replaces each placeholder in a copy of the text, scanning left to right.
 */
#include <pitstop/scene/ServerTemplate.h>

namespace pitstop {

std::string expand_server_template(std::string_view text, std::string_view server)
{
    static constexpr std::string_view key = "${server}";
    std::string out(text);
    // Searching resumes after the inserted text, so a server containing the key cannot loop
    // forever.
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + server.size()))
        out.replace(at, key.size(), server);
    return out;
}

}
