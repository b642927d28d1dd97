#pragma once
// Where one entry of the ad configuration document stands in the downloaded text: the positions of its
// opening and closing braces (byte offsets). The end stays 0 until the scanner pairs a closing brace with it.

#include <cstdint>

namespace pitstop {

class JsonStringInitialAndFinalIndex {
public:
    JsonStringInitialAndFinalIndex(std::int32_t start, std::int32_t end) : startIndex(start), finalIndex(end) {}

    void SetStartIndex(std::int32_t start) { startIndex = start; }
    void SetEndIndex(std::int32_t end) { finalIndex = end; }
    std::int32_t GetStartIndex() const { return startIndex; }
    std::int32_t GetEndIndex() const { return finalIndex; }

    std::int32_t startIndex = 0;
    std::int32_t finalIndex = 0;
};

}
