#pragma once

#include <string>
#include <vector>

namespace vlq::resources {

// Draws every skin image at 96 DPI and as its @192, @288 and @384 variants
// into folder; appends the written files, relative to root, to written.
bool WriteSkinImages(const std::string& root, const std::string& folder, std::vector<std::string>& written);

}  // namespace vlq::resources
