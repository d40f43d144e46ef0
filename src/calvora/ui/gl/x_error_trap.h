#pragma once

#include <X11/Xlib.h>

namespace cvr::ui::gl {

// Catches the X errors that the calling thread's requests cause while the
// trap lives. Every X error of the process goes to one handler (installed
// with the first trap) that logs it at '!'; Xlib's own handler would end
// the process before we could say why. Traps nest per thread.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();

  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits until the server has handled every request so far, then answers
  // whether any of them failed since the trap began.
  bool Failed();
  // The first failed request's error code, 0 when none failed.
  int error_code() const { return error_code_; }

 private:
  friend int HandleXError(Display* display, XErrorEvent* event);

  Display* display_;
  XErrorTrap* outer_;
  int error_code_ = 0;
};

}  // namespace cvr::ui::gl
