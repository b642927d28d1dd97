#pragma once
// The bytes of a file of the bundled game's promo folder, for tests of what reads pictures.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pitstop {

inline std::vector<std::uint8_t> promo_bytes(const std::string& name)
{
    std::ifstream in(std::string(PITSTOP_SOURCE_DIR) + "/game/promo/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}
