/*
 * Joins a fixed GLSL 4.50 header to a caller's body, so a body must not bring its own #version,
 * which GLSL accepts only ahead of other code.
 */
#include "calvora/ui/gl/gl_shader_source.h"

namespace cvr::ui::gl {

std::string ShaderSource(const char* body, bool int_precision) {
  std::string source =
      "\n"
      "#version 450\n"
      "#extension GL_ARB_explicit_uniform_location : require\n"
      "#extension GL_ARB_shading_language_420pack : require\n"
      "precision highp float;\n";
  if (int_precision) {
    source += "precision highp int;\n";
  }
  source +=
      "layout(std140, column_major) uniform;\n"
      "layout(std430, column_major) buffer;\n";
  return source + body;
}

}  // namespace cvr::ui::gl
