#pragma once

#include <GL/glew.h>

namespace cvr::ui::gl {

// Names of a GL debug message's source, type and severity as the log shows
// them; values outside the tables get "(unknown ...)".
const char* DebugSourceName(GLenum source);
const char* DebugTypeName(GLenum type);
const char* DebugSeverityName(GLenum severity);

}  // namespace cvr::ui::gl
