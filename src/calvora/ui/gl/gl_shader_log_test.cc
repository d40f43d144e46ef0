// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calvora/ui/gl/gl_shader_log.h"

#include <string>

#include "calvora/ui/gl/gl_test_fixture.h"

namespace cvr::ui::gl {
namespace {

using GLShaderLogTest = GLWindowTest;

// One undeclared identifier provokes both failures, since a program cannot link with a shader that
// did not compile.
TEST_F(GLShaderLogTest, FailuresAreLoggedWithTheDriversReason) {
  auto context = CreateContext();
  const char* broken = "#version 450\nvoid main() { undeclared = 1.0; }\n";
  GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  // A null length array means the source is null-terminated.
  glShaderSource(shader, 1, &broken, nullptr);
  glCompileShader(shader);
  GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckShaderCompiled(shader, "Test shader"));
  EXPECT_FALSE(CheckProgramLinked(program, "Test program"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Requires the identifier's name, which can come only from the driver's log, not from the fixed
  // message. The link reason varies by driver, so the next pattern accepts any text.
  EXPECT_THAT(log, ::testing::ContainsRegex("!> [0-9A-F]{8} Test shader failed to compile: .*undeclared"));
  EXPECT_THAT(log, ::testing::ContainsRegex("!> [0-9A-F]{8} Test program failed to link: .+"));
  glDeleteProgram(program);
  glDeleteShader(shader);
}

}  // namespace
}  // namespace cvr::ui::gl
