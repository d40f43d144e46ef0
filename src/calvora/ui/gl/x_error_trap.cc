/*
 * Assigns X errors to the innermost live trap of the thread. Xlib reports errors late, when it
 * reads from the server, so the constructor, Failed and the destructor each call XSync to bring
 * pending ones in while the right trap is current.
 */
#include "calvora/ui/gl/x_error_trap.h"

#include <mutex>

#include "calvora/base/logging.h"

namespace cvr::ui::gl {

namespace {
thread_local XErrorTrap* current_trap = nullptr;
std::once_flag handler_installed;
}  // namespace

int HandleXError(Display* display, XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof(text));
  LogPrintf(LogLevel::Error, "X error %d (%s): request %d.%d, resource 0x%lX", event->error_code,
            text, event->request_code, event->minor_code, event->resourceid);
  if (current_trap && current_trap->error_code_ == 0) {
    current_trap->error_code_ = event->error_code;
  }
  return 0;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(current_trap) {
  std::call_once(handler_installed, [] { XSetErrorHandler(HandleXError); });
  // Errors of earlier requests belong to whoever made them.
  XSync(display_, False);
  current_trap = this;
}

XErrorTrap::~XErrorTrap() {
  // Must precede the switch back, or this trap's late errors would count against the outer one.
  XSync(display_, False);
  current_trap = outer_;
}

bool XErrorTrap::Failed() {
  XSync(display_, False);
  return error_code_ != 0;
}

}  // namespace cvr::ui::gl
