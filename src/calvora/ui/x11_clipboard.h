#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

#include "calvora/ui/clipboard.h"
#include "calvora/ui/x11_loop.h"

namespace cvr::ui {

// The most bytes of format 8 one ChangeProperty request to `display` holds.
size_t MaxPropertyBytes(Display* display);

// CLIPBOARD of one X connection, owned through an unmapped window of ours.
// The loop's pump hands it the selection events of that window, and while
// we own the selection it serves TARGETS, UTF8_STRING and STRING. Runs on
// the loop thread.
class X11Clipboard : public Clipboard, public XEventHandler {
 public:
  explicit X11Clipboard(Display* display);
  ~X11Clipboard() override;

  ::Window window() const { return window_; }

  bool HasText() override;
  // From another owner: asks for UTF8_STRING (STRING when refused) and
  // waits about a second for the answer, leaving other events queued. An
  // owner that would send the text incrementally (INCR) gives no text.
  std::string GetText() override;
  bool SetText(const std::string& text) override;

  void HandleXEvent(XEvent* event) override;

 private:
  // The owner's conversion of CLIPBOARD to `target`, or false when it gave
  // none in time.
  bool Convert(Atom target, Atom* type, std::string* data);
  void Answer(const XSelectionRequestEvent& request);

  Display* display_;
  ::Window window_;
  Atom clipboard_;
  Atom targets_;
  Atom utf8_string_;
  Atom property_;
  Atom incr_;
  bool owned_ = false;
  std::string text_;
};

}  // namespace cvr::ui
