#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlq::testing {

// The PNG file of width x height pixels (bytes red, green, blue, alpha).
std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace vlq::testing
