#pragma once
// The JSON fixtures under tests/base/fixtures/json, with the verdict of a standard reader: every reader of
// outside documents runs them and must agree. `{}` is a valid document for each of those readers.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pitstop::test {

struct JsonFixture {
    const char* file;
    bool valid;
};

inline const std::vector<JsonFixture>& json_fixtures()
{
    static const std::vector<JsonFixture> fixtures = {
        { "object.json", true },
        { "object_whitespace.json", true },
        { "object_nul.json", false },
        { "object_nul_junk.json", false },
        { "object_junk.json", false },
        { "nul_in_object.json", false },
        { "nul_in_string.json", false },
        { "two_objects.json", false },
    };
    return fixtures;
}

inline std::string json_fixture_path(const JsonFixture& f)
{
    return std::string(PITSTOP_SOURCE_DIR) + "/tests/base/fixtures/json/" + f.file;
}

inline std::string json_fixture_text(const JsonFixture& f)
{
    std::ifstream in(json_fixture_path(f), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}
