#pragma once
// A word as a scenario line writes it: bare when it can be, else in double quotes with `\"` and `\\`.

#include <string>

namespace pitstop {

inline std::string scenario_word(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\"\\#") == std::string::npos)
        return word;
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}
