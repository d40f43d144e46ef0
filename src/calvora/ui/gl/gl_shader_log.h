#pragma once

#include <GL/glew.h>

namespace cvr::ui::gl {

// Whether the shader compiled (program: linked); when not, its info log goes
// to the log at '!' under `what`. Drawing goes on either way: a broken
// program draws nothing, which the log then explains.
bool CheckShaderCompiled(GLuint shader, const char* what);
bool CheckProgramLinked(GLuint program, const char* what);

}  // namespace cvr::ui::gl
