#pragma once

#include <string>
#include <vector>

namespace vlq::resources {

// Renders the glyph strips of the default bitmap font from a TrueType file
// and writes them with the font's description into folder; appends the
// written files, relative to root, to written.
bool WriteDefaultFont(const std::string& ttf_path, const std::string& root, const std::string& folder,
                      std::vector<std::string>& written);

}  // namespace vlq::resources
