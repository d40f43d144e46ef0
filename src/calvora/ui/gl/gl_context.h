#pragma once

#include <GL/glew.h>
#include <GL/glx.h>

#include <memory>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/gl/gl_blitter.h"

namespace cvr::ui::gl {

class GLImmediateDrawer;

// The X window a context draws on.
struct GlxSurface {
  Display* display = nullptr;
  int screen = 0;  // the window's own, filled in when a context is made
  XID drawable = 0;
};

// An OpenGL 4.5 compatibility-profile context on GLX. Every failure to make
// or use one ends the process with the message and advice on drivers.
class GLContext : public GraphicsContext {
 public:
  // A context drawing on the window's client area, sharing objects with
  // `share` (may be null). It is current on the calling thread afterwards.
  static std::unique_ptr<GLContext> Create(GraphicsProvider* provider, Window* target,
                                           GLContext* share);
  // The same on a given X window; `target` may be null.
  static std::unique_ptr<GLContext> CreateOnSurface(GraphicsProvider* provider, Window* target,
                                                    const GlxSurface& surface, GLContext* share);
  // A context sharing `parent`'s objects and drawable, with no drawer; not
  // current afterwards.
  static std::unique_ptr<GLContext> CreateOffscreen(GraphicsProvider* provider, GLContext* parent);

  ~GLContext() override;

  ImmediateDrawer* immediate_drawer() override;
  bool is_current() override;
  bool MakeCurrent() override;
  void ClearCurrent() override;
  void BeginSwap() override;
  void EndSwap() override;

  const GlxSurface& surface() const { return surface_; }
  GLXContext glx_context() const { return glx_context_; }

  // Whether a GL_SHADING_LANGUAGE_VERSION text is the one the shaders are
  // written for (it begins with "4.50").
  static bool IsExpectedGlslVersion(const char* version);

 private:
  GLContext(GraphicsProvider* provider, Window* target, const GlxSurface& surface,
            GLXFBConfig config);

  void Initialize(GLContext* share);
  void AssertExtensionsPresent();
  void SetupDebugging();
  static void GLAPIENTRY DebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                      GLsizei length, const GLchar* message,
                                      const void* user_param);

  GlxSurface surface_;
  GLXFBConfig config_;
  GLXContext glx_context_ = nullptr;
  GLBlitter blitter_;
  std::unique_ptr<GLImmediateDrawer> immediate_drawer_;
};

}  // namespace cvr::ui::gl
