// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gflags/gflags.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calvora/ui/gl/gl_context.h"

#include <cstdlib>
#include <ostream>
#include <string>

#include "calvora/ui/gl/gl_debug_names.h"
#include "calvora/ui/gl/gl_test_fixture.h"
#include "calvora/ui/immediate_drawer.h"

// Defined in gl_context.cc. Tests set them before CreateContext, because creation already reads
// them, and a FlagSaver restores them afterwards.
DECLARE_bool(thread_safe_gl);
DECLARE_bool(disable_gl_context_reset);
DECLARE_bool(random_clear_color);
DECLARE_bool(gl_debug);
DECLARE_bool(gl_debug_output);

namespace cvr::ui::gl {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

using GLContextTest = GLWindowTest;

TEST_F(GLContextTest, CreationLogsTheDriverAndLeavesTheContextCurrent) {
  ::testing::internal::CaptureStderr();
  auto context = CreateContext();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The five lines have to follow one another, but other output may surround them.
  EXPECT_THAT(log, ContainsRegex("i> [0-9A-F]{8} Successfully created OpenGL context:\n"
                                 "i> [0-9A-F]{8}   GL_VENDOR: .+\n"
                                 "i> [0-9A-F]{8}   GL_VERSION: 4\\.5.*\n"
                                 "i> [0-9A-F]{8}   GL_RENDERER: .+\n"
                                 "i> [0-9A-F]{8}   GL_SHADING_LANGUAGE_VERSION: .+\n"));
  // Depends on the driver, so the warning is expected only where the extension is absent. The GLEW
  // variable is valid here because creating the context has initialized GLEW.
  if (!GLEW_ARB_bindless_texture) {
    EXPECT_THAT(log, HasSubstr("w> "));
    EXPECT_THAT(log, HasSubstr(
        "OpenGL extension ARB_bindless_texture is not available; nothing uses it.\n"));
  }
  EXPECT_TRUE(context->is_current());
  // is_current reads only the class's own pointer, so GLX is asked separately.
  EXPECT_EQ(glXGetCurrentContext(), context->glx_context());
  EXPECT_NE(context->immediate_drawer(), nullptr);
}

// One combination of the two flags; the name also becomes the suffix of the test's name.
struct ClearCase {
  const char* name;
  bool disable_reset;
  bool thread_safe;
};

// gtest prints a case without a printer byte by byte, padding included.
void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }

class GLContextClearTest : public GLWindowTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(GLContextClearTest, ClearCurrentForgetsTheContextAndResetsGlxUnlessDisabled) {
  // Declared before the context, so it is destroyed after it and the context's destructor still
  // runs under the case's flags.
  gflags::FlagSaver saver;
  FLAGS_disable_gl_context_reset = GetParam().disable_reset;
  FLAGS_thread_safe_gl = GetParam().thread_safe;
  auto context = CreateContext();
  ASSERT_TRUE(context->is_current());
  context->ClearCurrent();
  EXPECT_FALSE(context->is_current());
  // With resets disabled, GLX keeps the binding although is_current has just answered false.
  EXPECT_EQ(glXGetCurrentContext(), GetParam().disable_reset ? context->glx_context() : nullptr);
  // The next MakeCurrent binds again, and another thread may take the GL
  // mutex once this one has let it go.
  EXPECT_TRUE(context->MakeCurrent());
  EXPECT_TRUE(context->is_current());
  EXPECT_EQ(glXGetCurrentContext(), context->glx_context());
  // Balances the MakeCurrent above; in the locked cases this gives back the mutex level it took.
  context->ClearCurrent();
}

// Covers all four combinations of the flags. GoogleTest requires the generated names to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Flags, GLContextClearTest,
                         ::testing::Values(ClearCase{"Reset", false, false},
                                           ClearCase{"NoReset", true, false},
                                           ClearCase{"ResetLocked", false, true},
                                           ClearCase{"NoResetLocked", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLContextTest, BeginSwapClearsToLightGrey) {
  auto context = CreateContext();
  context->BeginSwap();
  // 0.93333334 * 255 is 238. The pixel is read before any EndSwap, which would leave the back
  // buffer undefined.
  EXPECT_EQ(ReadPixel(5, 5), (std::vector<uint8_t>{238, 238, 238, 255}));
}

TEST_F(GLContextTest, RandomClearColourVariesRed) {
  gflags::FlagSaver saver;
  FLAGS_random_clear_color = true;
  auto context = CreateContext();
  // glibc's first value after seed 1 is 1804289383, 0.84 of RAND_MAX.
  std::srand(1);
  // Takes exactly one value from std::rand, for red. Seeding after the context is made keeps
  // anything during creation from using up that first value.
  context->BeginSwap();
  // 0.8402 * 255 is 214.2, stored as 214; green and blue are fixed at 1 and 0.
  EXPECT_EQ(ReadPixel(5, 5), (std::vector<uint8_t>{214, 255, 0, 255}));
}

TEST_F(GLContextTest, OffscreenContextSharesObjectsAndIsNotLeftCurrent) {
  auto context = CreateContext();
  auto texture = context->immediate_drawer()->CreateTexture(2, 2, TextureFilter::kNearest, false,
                                                            nullptr);
  // Starts from no current context, so the checks below show that CreateOffscreen leaves none
  // behind.
  context->ClearCurrent();
  auto offscreen = GLContext::CreateOffscreen(nullptr, context.get());
  EXPECT_FALSE(offscreen->is_current());
  EXPECT_FALSE(context->is_current());
  EXPECT_EQ(offscreen->immediate_drawer(), nullptr);
  offscreen->MakeCurrent();
  // The texture was made in the window's context, so its name is known here only if the two
  // contexts share objects.
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture->handle)));
  offscreen->ClearCurrent();
  GraphicsContextLock lock(context.get());
  // Released by hand while the lock is held: at the end of the test the lock, declared last, would
  // be destroyed before the texture.
  texture.reset();
}

// The two flags and whether a GL error should then reach the log.
struct DebugCase {
  const char* name;
  bool gl_debug;
  bool gl_debug_output;
  bool logged;
};

void PrintTo(const DebugCase& c, std::ostream* out) { *out << c.name; }

class GLContextDebugTest : public GLWindowTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(GLContextDebugTest, DebugOutputIsLoggedOnlyWithBothFlags) {
  gflags::FlagSaver saver;
  // Set before creation, because the debug bit is part of the request for the context and
  // SetupDebugging runs only then.
  FLAGS_gl_debug = GetParam().gl_debug;
  FLAGS_gl_debug_output = GetParam().gl_debug_output;
  auto context = CreateContext();
  ::testing::internal::CaptureStderr();
  // 0xFFFF is not a capability, so GL raises an invalid enum error, which a debug context also
  // reports as a message.
  glEnable(0xFFFF);
  glFinish();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Asks for type error and severity high, so unrelated driver messages cannot satisfy or spoil a
  // case.
  const auto line = ContainsRegex("!> [0-9A-F]{8} GL4 OpenGL: error\\(high\\) [0-9]+: .+");
  if (GetParam().logged) {
    EXPECT_THAT(log, line);
  } else {
    EXPECT_THAT(log, Not(line));
  }
  // The bad call sets GL's error flag whether or not it was logged; it is drained so that it does
  // not outlast the check.
  while (glGetError() != GL_NO_ERROR) {
  }
}

// SetupDebugging returns early if either flag is off, and each negative case turns off one of
// them.
INSTANTIATE_TEST_SUITE_P(Flags, GLContextDebugTest,
                         ::testing::Values(DebugCase{"Both", true, true, true},
                                           DebugCase{"OutputWithoutDebug", false, true, false},
                                           DebugCase{"DebugWithoutOutput", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using GLContextDeathTest = GLWindowTest;

TEST_F(GLContextDeathTest, AnOlderDriverEndsTheProcessWithAdvice) {
  // This style runs the test binary again for the child instead of only forking, so no driver
  // state loaded by this process carries over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child starts afresh with this environment, so the driver it loads
  // offers 4.3 at most.
  setenv("MESA_GL_VERSION_OVERRIDE", "4.3COMPAT", 1);
  // The refused 4.5 request leaves CreateContextAttribs with null, which Initialize turns into
  // this message. The pattern is matched against the child's stderr.
  EXPECT_EXIT(CreateContext(), ::testing::ExitedWithCode(1),
              "X> [0-9A-F]{8} Unable to create real GL context\\.\n"
              "Ensure you have the latest drivers for your GPU and that it supports OpenGL 4\\.5\\. "
              "See .+ for more information and a list of supported GPUs\\.");
  // Later tests in this process, and children they start, would otherwise inherit the override.
  unsetenv("MESA_GL_VERSION_OVERRIDE");
}

struct VersionCase {
  const char* text;
  bool expected;
};

// The function only looks at text, so this needs no window or context.
TEST(GLContextVersionTest, OnlyVersionTextsBeginningWith450AreExpected) {
  // "4.5 " and "4.5" both differ from "4.50" at the fourth character, and "4.60" at the third.
  // Null stands for a failed glGetString.
  const VersionCase cases[] = {
      {"4.50", true},  {"4.50 vendor words", true}, {"4.60", false}, {"4.5 ", false},
      {"4.5", false},  {"", false},           {nullptr, false},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(GLContext::IsExpectedGlslVersion(c.text), c.expected)
        << (c.text ? c.text : "(null)");
  }
}

// The function pointer lets one table drive all three lookup functions.
struct NameCase {
  const char* (*name_of)(GLenum);
  GLenum value;
  const char* name;
};

// Values of the wrong kind, such as a type passed to DebugSourceName, check the fallback texts.
TEST(GLDebugNamesTest, NamesSourcesTypesAndSeverities) {
  const NameCase cases[] = {
      {DebugSourceName, GL_DEBUG_SOURCE_API, "OpenGL"},
      {DebugSourceName, GL_DEBUG_SOURCE_WINDOW_SYSTEM, "Windows"},
      {DebugSourceName, GL_DEBUG_SOURCE_SHADER_COMPILER, "Shader Compiler"},
      {DebugSourceName, GL_DEBUG_SOURCE_THIRD_PARTY, "Third Party"},
      {DebugSourceName, GL_DEBUG_SOURCE_APPLICATION, "Application"},
      {DebugSourceName, GL_DEBUG_SOURCE_OTHER, "Other"},
      {DebugSourceName, GL_DEBUG_TYPE_ERROR, "(unknown source)"},
      {DebugTypeName, GL_DEBUG_TYPE_ERROR, "error"},
      {DebugTypeName, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "deprecated behavior"},
      {DebugTypeName, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "undefined behavior"},
      {DebugTypeName, GL_DEBUG_TYPE_PORTABILITY, "portability"},
      {DebugTypeName, GL_DEBUG_TYPE_PERFORMANCE, "performance"},
      {DebugTypeName, GL_DEBUG_TYPE_OTHER, "message"},
      {DebugTypeName, GL_DEBUG_TYPE_MARKER, "marker"},
      {DebugTypeName, GL_DEBUG_TYPE_PUSH_GROUP, "push group"},
      {DebugTypeName, GL_DEBUG_TYPE_POP_GROUP, "pop group"},
      {DebugTypeName, GL_DEBUG_SOURCE_API, "(unknown type)"},
      {DebugSeverityName, GL_DEBUG_SEVERITY_NOTIFICATION, "notification"},
      {DebugSeverityName, GL_DEBUG_SEVERITY_HIGH, "high"},
      {DebugSeverityName, GL_DEBUG_SEVERITY_MEDIUM, "medium"},
      {DebugSeverityName, GL_DEBUG_SEVERITY_LOW, "low"},
      {DebugSeverityName, 0, "(unknown severity)"},
  };
  for (const NameCase& c : cases) {
    // Compares the text and not the pointers; a failure prints the enum in hex, as the GL headers
    // write it.
    EXPECT_STREQ(c.name_of(c.value), c.name) << std::hex << c.value;
  }
}

}  // namespace
}  // namespace cvr::ui::gl
