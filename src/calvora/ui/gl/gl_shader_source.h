#pragma once

#include <string>

namespace cvr::ui::gl {

// A program's source: the common header (version, extensions, default
// precision and block layouts; `int_precision` adds the line for ints)
// followed by `body`.
std::string ShaderSource(const char* body, bool int_precision);

}  // namespace cvr::ui::gl
