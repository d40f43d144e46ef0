/*
 * Reads back compile or link status and, on failure, logs the driver's message; both checks go
 * through Check, which takes the matching GL query functions as parameters because shaders and
 * programs have separate ones.
 */
#include "calvora/ui/gl/gl_shader_log.h"

#include <string>

#include "calvora/base/logging.h"

namespace cvr::ui::gl {

namespace {

using GetIv = void (*)(GLuint, GLenum, GLint*);
using GetInfoLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

bool Check(GLuint object, GLenum status_name, GetIv get_iv, GetInfoLog get_log,
           const char* failure, const char* what) {
  GLint status = GL_FALSE;
  get_iv(object, status_name, &status);
  if (status == GL_TRUE) {
    return true;
  }
  GLint length = 0;
  get_iv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminator and is 0 when there is no log, so at least one byte
  // is kept. `written` leaves the terminator out, and the resize cuts it off.
  std::string text(length > 0 ? length : 1, '\0');
  GLsizei written = 0;
  get_log(object, static_cast<GLsizei>(text.size()), &written, text.data());
  text.resize(written);
  LogPrintf(LogLevel::Error, "%s %s: %s", what, failure, text.c_str());
  return false;
}

}  // namespace

bool CheckShaderCompiled(GLuint shader, const char* what) {
  return Check(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
               "failed to compile", what);
}

bool CheckProgramLinked(GLuint program, const char* what) {
  return Check(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "failed to link",
               what);
}

}  // namespace cvr::ui::gl
