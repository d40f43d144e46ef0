#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "calvora/ui/menu_item.h"
#include "calvora/ui/x11_loop.h"

namespace cvr::ui {

// A window's own-drawn menu: a strip across the top of the window, and for
// the item clicked on it a drop-down (an override-redirect window holding
// the pointer and keyboard) that a click on a row, Escape or a click
// outside closes. Loop thread only.
class X11MenuBar : public XEventHandler {
 public:
  // Reports a chosen row as (drop-down item, child index).
  using CommandHandler = std::function<void(MenuItem* popup, size_t index)>;

  X11MenuBar(X11Loop* loop, ::Window parent, CommandHandler on_command);
  ~X11MenuBar() override;

  ::Window strip() const { return strip_; }
  // The open drop-down's window, 0 when none is open.
  ::Window drop_down() const { return drop_down_; }

  // The left edges of the bar's items on the strip, then the last one's
  // right edge.
  std::vector<int> StripEdges() const;

  // The bar to show; null hides the strip.
  void SetBar(MenuItem* bar);
  void SetVisible(bool visible);
  bool visible() const { return visible_; }
  void SetWidth(int width);
  // The tree changed: redraw, and close a drop-down whose rows moved.
  void Refresh();

  void HandleXEvent(XEvent* event) override;

 private:
  int Measure(const std::wstring& text) const;
  unsigned long Pixel(unsigned rgb);
  void DrawLabel(::Window window, int x, int baseline, const std::wstring& text, bool mnemonics);
  void PaintStrip();
  void PaintDropDown();
  void OpenDropDown(int index);
  void CloseDropDown();
  void HandleDropDownEvent(XEvent* event);

  X11Loop* loop_;
  Display* display_;
  CommandHandler on_command_;
  ::Window strip_ = 0;
  ::Window drop_down_ = 0;
  GC gc_ = nullptr;
  XFontStruct* font_ = nullptr;
  MenuItem* bar_ = nullptr;
  bool visible_ = false;
  int width_ = 1;
  int open_index_ = -1;
  MenuItem* open_popup_ = nullptr;
  int hover_row_ = -1;
  unsigned long background_ = 0, text_ = 0, highlight_ = 0, highlight_text_ = 0, rule_ = 0;
};

}  // namespace cvr::ui
