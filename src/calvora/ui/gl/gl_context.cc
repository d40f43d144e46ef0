/*
 * Makes GLX contexts for X windows and binds them to threads. Create and CreateOnSurface run
 * Initialize, which takes the configuration from the window's visual and sets up GLEW, the blitter
 * and the drawer, then AssertExtensionsPresent, which leaves the context current. CreateOffscreen
 * instead reuses the parent's surface and configuration. MakeCurrent and ClearCurrent share a
 * per-thread pointer and, under thread_safe_gl, one process-wide mutex, so each MakeCurrent then
 * needs a ClearCurrent on the same thread.
 */
#include "calvora/ui/gl/gl_context.h"

#include <gflags/gflags.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/ui/glx_fbconfig.h"
#include "calvora/ui/gl/gl_debug_names.h"
#include "calvora/ui/gl/gl_immediate_drawer.h"
#include "calvora/ui/gl/glew_init.h"
#include "calvora/ui/gl/gl_window_surface.h"
#include "calvora/ui/gl/x_error_trap.h"

DEFINE_bool(thread_safe_gl, false, "Only allow one GL context to be active at a time.");
DEFINE_bool(disable_gl_context_reset, false,
            "Do not aggressively reset the GL context (helps with screen capture programs).");
DEFINE_bool(random_clear_color, false, "Randomizes GL clear color.");
// Requests a debug context at creation; gl_debug_output has no effect without it.
DEFINE_bool(gl_debug, false, "Enable OpenGL debug validation layer.");
DEFINE_bool(gl_debug_output, false, "Dump ARB_debug_output to stderr.");
DEFINE_bool(gl_debug_output_synchronous, true,
            "ARB_debug_output will synchronize to be thread safe.");

namespace cvr::ui::gl {

namespace {

// Where the fatal messages send users for help.
constexpr char kGpuFaqAddress[] = "https://calvora.example/faq";

// Recursive because a thread may call MakeCurrent again before ClearCurrent, as when it uses a
// second context while a newly created one is still current; a plain mutex would deadlock there.
std::recursive_mutex& GLMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Per thread, as GLX's own binding is. With context resets disabled the two differ after
// ClearCurrent: this is null while GLX still holds the context.
thread_local GLContext* current_context = nullptr;
// Levels of the GL mutex this thread holds through MakeCurrent, so that a
// ClearCurrent without a MakeCurrent never unlocks what it does not hold.
thread_local int gl_mutex_depth = 0;

[[noreturn]] void FatalGLError(const char* message) {
  FatalExit(
      "%s\nEnsure you have the latest drivers for your GPU and that it supports OpenGL 4.5. See "
      "%s for more information and a list of supported GPUs.",
      message, kGpuFaqAddress);
}

// Matches whole names in the space-separated list. GLX_ARB_create_context is also the beginning of
// GLX_ARB_create_context_profile, so a hit that fails the boundary test moves the search on by one
// character instead of ending it.
bool HasGlxExtension(Display* display, int screen, const char* name) {
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (!extensions) {
    return false;
  }
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
    // at[-1] is read only past the start of the string, and at[length] is at worst the terminator.
    const bool starts = at == extensions || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) {
      return true;
    }
  }
  return false;
}

// A 4.5 compatibility context, or null; X errors of the request (the
// server's answer to a version it cannot give) are caught, not fatal.
GLXContext CreateContextAttribs(Display* display, GLXFBConfig config, GLXContext share) {
  auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  if (!create) {
    return nullptr;
  }
  const int attributes[] = {
      GLX_CONTEXT_MAJOR_VERSION_ARB, 4,
      GLX_CONTEXT_MINOR_VERSION_ARB, 5,
      GLX_CONTEXT_FLAGS_ARB,         FLAGS_gl_debug ? GLX_CONTEXT_DEBUG_BIT_ARB : 0,
      GLX_CONTEXT_PROFILE_MASK_ARB,  GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
      0,
  };
  XErrorTrap trap(display);
  GLXContext context = create(display, config, share, True, attributes);
  // A handle does not count as success if the trap caught an error, so it is destroyed and callers
  // need to test only for null.
  if (trap.Failed() && context) {
    glXDestroyContext(display, context);
    context = nullptr;
  }
  return context;
}

}  // namespace

GLContext::GLContext(GraphicsProvider* provider, Window* target, const GlxSurface& surface,
                     GLXFBConfig config)
    : GraphicsContext(provider, target), surface_(surface), config_(config) {}

std::unique_ptr<GLContext> GLContext::Create(GraphicsProvider* provider, Window* target,
                                             GLContext* share) {
  return CreateOnSurface(provider, target, WindowSurface(target), share);
}

std::unique_ptr<GLContext> GLContext::CreateOnSurface(GraphicsProvider* provider, Window* target,
                                                      const GlxSurface& surface,
                                                      GLContext* share) {
  // The configuration is null until Initialize finds the one that fits the window.
  std::unique_ptr<GLContext> context(new GLContext(provider, target, surface, nullptr));
  context->Initialize(share);
  // Has to follow Initialize, which loads the GLEW state it tests. Its MakeCurrent has no matching
  // ClearCurrent, so the caller receives the context current and, under thread_safe_gl, one level
  // of the mutex to release.
  context->AssertExtensionsPresent();
  return context;
}

void GLContext::Initialize(GLContext* share) {
  Display* display = surface_.display;
  XWindowAttributes attributes = {};
  bool have_window = false;
  if (display && surface_.drawable) {
    // A stale window ID raises an X error, which Xlib's default handler answers by ending the
    // process; the trap turns it into the fatal message below.
    XErrorTrap trap(display);
    have_window = XGetWindowAttributes(display, surface_.drawable, &attributes) && !trap.Failed();
  }
  if (!have_window) {
    FatalGLError("Unable to set pixel format.");
  }
  // The screen comes from the window itself, because the extension and configuration queries below
  // are made per screen.
  surface_.screen = XScreenNumberOfScreen(attributes.screen);
  // Only tests that the screen has a suitable configuration. The one used is looked up from the
  // window's visual, since GLX refuses to bind a context to a drawable with an incompatible
  // configuration.
  if (!ChooseGlxFBConfig(display, surface_.screen)) {
    FatalGLError("Unable to choose pixel format.");
  }
  // The window's visual was picked from the same configurations.
  config_ = FindGlxFBConfigForVisual(display, surface_.screen,
                                     XVisualIDFromVisual(attributes.visual));
  if (!config_) {
    FatalGLError("Unable to set pixel format.");
  }

  // Checked before the function is looked up, because glXGetProcAddressARB may return a non-null
  // pointer for a function that is not supported.
  if (!HasGlxExtension(display, surface_.screen, "GLX_ARB_create_context")) {
    FatalGLError("GLX_ARB_create_context not supported by GL ICD.");
  }
  glx_context_ = CreateContextAttribs(display, config_, share ? share->glx_context_ : nullptr);
  if (!glx_context_) {
    FatalGLError("Unable to create real GL context.");
  }
  // GLEW and glGetString work on the current context, so everything from here to ClearCurrent
  // depends on this.
  if (!MakeCurrent()) {
    FatalGLError("Could not make real GL context current.");
  }
  if (!InitializeGlew()) {
    FatalGLError("Unable to initialize GLEW.");
  }
  if (!InitializeGlxew()) {
    FatalGLError("Unable to initialize GLXEW.");
  }

  LogPrintf(LogLevel::Info, "Successfully created OpenGL context:");
  LogPrintf(LogLevel::Info, "  GL_VENDOR: %s", glGetString(GL_VENDOR));
  LogPrintf(LogLevel::Info, "  GL_VERSION: %s", glGetString(GL_VERSION));
  LogPrintf(LogLevel::Info, "  GL_RENDERER: %s", glGetString(GL_RENDERER));
  LogPrintf(LogLevel::Info, "  GL_SHADING_LANGUAGE_VERSION: %s",
            glGetString(GL_SHADING_LANGUAGE_VERSION));

  // A lost context answers errors for ever; the bound keeps us out of that.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }

  // Comes before the blitter so that debug messages from building its objects are reported too.
  SetupDebugging();
  if (!blitter_.Initialize()) {
    FatalGLError("Unable to initialize blitter.");
  }
  immediate_drawer_ = std::make_unique<GLImmediateDrawer>(this);
  ClearCurrent();
}

// Compares four characters: "4.50 vendor words" passes, while "4.5" fails at its terminator.
bool GLContext::IsExpectedGlslVersion(const char* version) {
  return version && std::strncmp(version, "4.50", 4) == 0;
}

// Another GLSL version or absent bindless textures only cause a warning; absent fragment
// coordinate conventions are fatal.
void GLContext::AssertExtensionsPresent() {
  if (!MakeCurrent()) {
    FatalGLError("Unable to make GL context current.");
  }
  const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  if (!IsExpectedGlslVersion(glsl)) {
    LogPrintf(LogLevel::Warning, "GLSL version reported as %s; you may have a bad time!",
              glsl ? glsl : "(none)");
  }
  // Required by the design, yet nothing draws with it, and software drivers
  // lack it.
  if (!GLEW_ARB_bindless_texture || !glMakeTextureHandleResidentARB) {
    LogPrintf(LogLevel::Warning,
              "OpenGL extension ARB_bindless_texture is not available; nothing uses it.");
  }
  if (!GLEW_ARB_fragment_coord_conventions) {
    FatalGLError("OpenGL extension ARB_fragment_coord_conventions is required.");
  }
}

// A null parent ends in the same fatal message as a failed creation. Initialize is not used, so
// the steps it would do for GLEW, debugging and the blitter are repeated here.
std::unique_ptr<GLContext> GLContext::CreateOffscreen(GraphicsProvider* provider,
                                                      GLContext* parent) {
  GLXContext glx_context = nullptr;
  if (parent) {
    // This scope ends before the new context is made current, so the two bindings do not overlap.
    GraphicsContextLock parent_lock(parent);
    glx_context = CreateContextAttribs(parent->surface_.display, parent->config_,
                                       parent->glx_context_);
  }
  if (!glx_context) {
    FatalGLError("Could not create shared context.");
  }
  std::unique_ptr<GLContext> context(
      new GLContext(provider, parent->target_window(), parent->surface_, parent->config_));
  context->glx_context_ = glx_context;
  if (!context->MakeCurrent()) {
    FatalGLError("Could not make new GL context current.");
  }
  // Unbinds the context and releases the mutex level before the process ends; FatalGLError does
  // not return.
  auto fail = [&](const char* message) {
    context->ClearCurrent();
    FatalGLError(message);
  };
  // This query is valid because the profile is compatibility; a core context would return null.
  if (!glGetString(GL_EXTENSIONS)) {
    fail("New GL context did not have extensions.");
  }
  if (!InitializeGlew()) {
    fail("Unable to initialize GLEW on shared context.");
  }
  if (!InitializeGlxew()) {
    fail("Unable to initialize GLXEW on shared context.");
  }
  context->SetupDebugging();
  if (!context->blitter_.Initialize()) {
    fail("Unable to initialize blitter on shared context.");
  }
  context->ClearCurrent();
  return context;
}

void GLContext::SetupDebugging() {
  if (!FLAGS_gl_debug || !FLAGS_gl_debug_output) {
    return;
  }
  glEnable(GL_DEBUG_OUTPUT);
  if (FLAGS_gl_debug_output_synchronous) {
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  } else {
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  }
  // The order matters: this enables every message, and coming second it would undo the mute below.
  // GL accepts a list of IDs only with a specific source and type and with severity left open.
  glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
  const GLuint muted[] = {131076};
  glDebugMessageControl(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 1, muted,
                        GL_FALSE);
  glDebugMessageCallback(DebugMessage, this);
}

// Everything is logged as an error, whatever its severity; the severity appears only in the text.
void GLAPIENTRY GLContext::DebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                        GLsizei, const GLchar* message, const void*) {
  LogPrintf(LogLevel::Error, "GL4 %s: %s(%s) %d: %s", DebugSourceName(source),
            DebugTypeName(type), DebugSeverityName(severity), static_cast<int>(id), message);
}

// GL objects can be deleted only while their context, or one sharing with it, is current, hence
// the MakeCurrent first.
GLContext::~GLContext() {
  if (glx_context_) {
    MakeCurrent();
    blitter_.Shutdown();
    // Reset by hand because members are destroyed after this body, when the context is already
    // gone.
    immediate_drawer_.reset();
    ClearCurrent();
    // With context resets disabled it may still be current here.
    if (glXGetCurrentContext() == glx_context_) {
      // GLX puts off destroying a context for as long as it is current to a thread.
      glXMakeCurrent(surface_.display, None, nullptr);
    }
    glXDestroyContext(surface_.display, glx_context_);
  }
}

ImmediateDrawer* GLContext::immediate_drawer() { return immediate_drawer_.get(); }

// Asks this file's pointer, not GLX, so it is false after ClearCurrent even when resets are
// disabled.
bool GLContext::is_current() { return current_context == this; }

// Returns true or not at all, since a failed bind is fatal. Under thread_safe_gl it first waits
// until another thread holding the mutex has released every level.
bool GLContext::MakeCurrent() {
  CVR_PROFILE_SCOPE("gpu", "cvr::ui::gl::GLContext::MakeCurrent");
  if (FLAGS_thread_safe_gl) {
    GLMutex().lock();
    ++gl_mutex_depth;
  }
  if (!glXMakeCurrent(surface_.display, surface_.drawable, glx_context_)) {
    if (FLAGS_thread_safe_gl) {
      --gl_mutex_depth;
      GLMutex().unlock();
    }
    FatalGLError("Unable to make GL context current.");
  }
  current_context = this;
  return true;
}

// Unlocks last, so that GLX has let go of the context before another thread proceeds. It goes by
// the depth and not the flag, so a level taken earlier is released even if the flag has changed
// since. After two MakeCurrent calls, one ClearCurrent leaves no current context but a depth of 1,
// with the mutex still held.
void GLContext::ClearCurrent() {
  if (!FLAGS_disable_gl_context_reset) {
    glXMakeCurrent(surface_.display, None, nullptr);
  }
  current_context = nullptr;
  if (gl_mutex_depth > 0) {
    --gl_mutex_depth;
    GLMutex().unlock();
  }
}

void GLContext::BeginSwap() {
  CVR_PROFILE_SCOPE("gpu", "cvr::ui::gl::GLContext::BeginSwap");
  // 0.93333334 * 255 is 238, or 0xEE. The demo's screenshot program waits for 0xEEEEEE to see that
  // the window is painted, so the two have to change together.
  float color[4] = {0.93333334f, 0.93333334f, 0.93333334f, 1.0f};
  if (FLAGS_random_clear_color) {
    color[0] = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    color[1] = 1.0f;
    color[2] = 0.0f;
  }
  // Clears the window's framebuffer 0 whichever framebuffer is bound, but this context has to be
  // current.
  glClearNamedFramebufferfv(0, GL_COLOR, 0, color);
}

void GLContext::EndSwap() {
  CVR_PROFILE_SCOPE("gpu", "cvr::ui::gl::GLContext::EndSwap");
  // The back buffer's contents are undefined after a swap, so the next frame has to start with a
  // clear.
  glXSwapBuffers(surface_.display, surface_.drawable);
}

}  // namespace cvr::ui::gl
