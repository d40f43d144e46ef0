/*
 * Turns GL debug enums into log text. The public functions each hand Find their own table and
 * fallback, and Find scans for the first equal value. Results point at string literals, so callers
 * get no null and must not free them.
 */
#include "calvora/ui/gl/gl_debug_names.h"

#include <span>

namespace cvr::ui::gl {

namespace {

struct Name {
  GLenum value;
  const char* text;
};

constexpr Name kSources[] = {
    {GL_DEBUG_SOURCE_API, "OpenGL"},
    {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "Windows"},
    {GL_DEBUG_SOURCE_SHADER_COMPILER, "Shader Compiler"},
    {GL_DEBUG_SOURCE_THIRD_PARTY, "Third Party"},
    {GL_DEBUG_SOURCE_APPLICATION, "Application"},
    {GL_DEBUG_SOURCE_OTHER, "Other"},
};

constexpr Name kTypes[] = {
    {GL_DEBUG_TYPE_ERROR, "error"},
    {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "deprecated behavior"},
    {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "undefined behavior"},
    {GL_DEBUG_TYPE_PORTABILITY, "portability"},
    {GL_DEBUG_TYPE_PERFORMANCE, "performance"},
    {GL_DEBUG_TYPE_OTHER, "message"},
    {GL_DEBUG_TYPE_MARKER, "marker"},
    {GL_DEBUG_TYPE_PUSH_GROUP, "push group"},
    {GL_DEBUG_TYPE_POP_GROUP, "pop group"},
};

constexpr Name kSeverities[] = {
    {GL_DEBUG_SEVERITY_NOTIFICATION, "notification"},
    {GL_DEBUG_SEVERITY_HIGH, "high"},
    {GL_DEBUG_SEVERITY_MEDIUM, "medium"},
    {GL_DEBUG_SEVERITY_LOW, "low"},
};

// Entries are matched by value, so the order of a table is free. For example, GL_DEBUG_TYPE_MARKER
// walks past six entries of kTypes and returns "marker"; a value with no entry runs off the loop
// and returns `unknown`.
const char* Find(std::span<const Name> names, GLenum value, const char* unknown) {
  for (const Name& name : names) {
    if (name.value == value) {
      return name.text;
    }
  }
  return unknown;
}

}  // namespace

const char* DebugSourceName(GLenum source) { return Find(kSources, source, "(unknown source)"); }
const char* DebugTypeName(GLenum type) { return Find(kTypes, type, "(unknown type)"); }
const char* DebugSeverityName(GLenum severity) {
  return Find(kSeverities, severity, "(unknown severity)");
}

}  // namespace cvr::ui::gl
