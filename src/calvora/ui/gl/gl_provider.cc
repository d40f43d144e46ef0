/*
 * Creates GL contexts for windows and for offscreen use, passing GLContext the provider window's
 * own context to share objects with.
 */
#include "calvora/ui/gl/gl_provider.h"

#include "calvora/ui/gl/gl_context.h"
#include "calvora/ui/window.h"

namespace cvr::ui::gl {

namespace {

// Null when there is no window, it has no context, or its context is not a GLContext.
GLContext* WindowContext(Window* window) {
  return window ? dynamic_cast<GLContext*>(window->context()) : nullptr;
}

}  // namespace

std::unique_ptr<GraphicsProvider> GLProvider::Create(Window* main_window) {
  return std::unique_ptr<GraphicsProvider>(new GLProvider(main_window));
}

std::unique_ptr<GraphicsContext> GLProvider::CreateContext(Window* target) {
  return GLContext::Create(this, target, WindowContext(window()));
}

std::unique_ptr<GraphicsContext> GLProvider::CreateOffscreenContext() {
  return GLContext::CreateOffscreen(this, WindowContext(window()));
}

}  // namespace cvr::ui::gl
