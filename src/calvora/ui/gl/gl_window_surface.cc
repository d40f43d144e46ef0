/*
 * Turns a window's native handles into the display and drawable that GL draws on; a null window
 * yields a default surface.
 */
#include "calvora/ui/gl/gl_window_surface.h"

#include <cstdint>

#include "calvora/ui/window.h"

namespace cvr::ui::gl {

GlxSurface WindowSurface(Window* window) {
  GlxSurface surface;
  if (window) {
    surface.display = static_cast<Display*>(window->native_instance_handle());
    surface.drawable = static_cast<XID>(reinterpret_cast<uintptr_t>(window->native_handle()));
  }
  return surface;
}

}  // namespace cvr::ui::gl
