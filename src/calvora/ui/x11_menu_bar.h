#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calvora/ui/menu_item.h"
#include "calvora/ui/menu_navigation.h"
#include "calvora/ui/x11_loop.h"

namespace cvr::ui {

// A window's own-drawn menu: a strip across the top of the window and, for
// the title chosen on it, a drop-down (an override-redirect window), with
// one more beside it for each submenu opened. While the menus are active
// (a title selected or a drop-down open) the strip holds the pointer and
// the keyboard: the keys go to the menus alone, and a click outside them
// closes them all. Loop thread only.
class X11MenuBar : public XEventHandler {
 public:
  // Reports a chosen row as (drop-down item, child index).
  using CommandHandler = std::function<void(MenuItem* popup, size_t index)>;
  // Gets the key events the menus' grab brought them that are not theirs:
  // releases of keys held down before the menus took the keyboard.
  using KeyHandler = std::function<void(XEvent* event)>;

  X11MenuBar(X11Loop* loop, ::Window parent, CommandHandler on_command, KeyHandler pass_key);
  ~X11MenuBar() override;

  ::Window strip() const { return strip_; }
  // The window of an open drop-down, the bar's own first; 0 when that one
  // is not open.
  ::Window drop_down(size_t level = 0) const;
  size_t open_levels() const { return drop_downs_.size(); }
  const MenuState& state() const { return state_; }

  // The left edges of the bar's items on the strip, then the last one's
  // right edge.
  std::vector<int> StripEdges() const;

  // The bar to show; null hides the strip.
  void SetBar(MenuItem* bar);
  void SetVisible(bool visible);
  bool visible() const { return visible_; }
  void SetWidth(int width);
  // The tree changed: redraw and resize.
  void Refresh();

  // A key of the window as a virtual-key code: its system keys (Alt, Alt
  // combinations, F10) whatever the state, any key while the menus are
  // active. True when the menus took it.
  bool HandleKey(uint32_t virtual_key, bool alt, bool down, unsigned keycode);
  // A key event the window received: true when it belongs to the menus
  // (a press while they are active, or the release of a press they took).
  bool TakeKeyEvent(XKeyEvent* key);
  // Closes every drop-down and gives the keyboard back.
  void Close();
  // A click or a focus change between an Alt press and its release.
  void CancelAltTap() { keyboard_.CancelAltTap(); }
  // The strip went with its parent, destroyed by another client.
  void ForgetDestroyedStrip();

  void HandleXEvent(XEvent* event) override;

 private:
  struct DropDown {
    MenuItem* popup;
    ::Window window;
    int x, y, width, height;  // on the screen
  };
  struct Hit {
    enum class Where { kOutside, kStrip, kDropDown } where = Where::kOutside;
    int index = -1;  // the title, or the drop-down's level
    int row = -1;    // the drop-down's child
  };

  int Measure(const std::wstring& text) const;
  unsigned long Pixel(unsigned rgb);
  void DrawLabel(::Window window, int x, int baseline, const std::wstring& text, bool mnemonics);
  void PaintStrip();
  void PaintDropDown(const DropDown& drop_down, int highlighted);
  void PaintAll();

  // Makes the windows and grabs follow the state.
  void Sync();
  void OpenWindow(size_t level);
  void CloseWindowsFrom(size_t level);
  void Grab();
  void Ungrab();
  void UpdateStripOrigin();
  // Closes the menus and runs the outcome's command, if any.
  void Finish(const MenuOutcome& outcome);

  Hit HitTest(int x, int y) const;
  void HandlePointer(int type, unsigned button, int x, int y);
  // Lights again the rows that opened the submenus open now, above
  // `level`; true when one had moved.
  bool RestoreAnchors(size_t level);
  void HoverRow(size_t level, int row);
  void OnHoverSettled(uint64_t generation, size_t level, int row);

  X11Loop* loop_;
  Display* display_;
  CommandHandler on_command_;
  KeyHandler pass_key_;
  ::Window strip_ = 0;
  GC gc_ = nullptr;
  XFontStruct* font_ = nullptr;
  MenuItem* bar_ = nullptr;
  bool visible_ = false;
  int width_ = 1;
  int strip_x_ = 0, strip_y_ = 0;  // on the screen
  bool grabbed_ = false;
  MenuState state_;
  MenuKeyboard keyboard_;
  std::vector<DropDown> drop_downs_;
  // A title whose drop-down a hover opened: a click on it keeps it open.
  int hover_opened_title_ = -1;
  uint64_t hover_generation_ = 0;
  // Keys whose press the menus took: their releases are the menus' too.
  std::bitset<256> taken_presses_;
  // Keys whose press went to the window and whose release has not come.
  std::bitset<256> window_presses_;
  // Lets delayed hovers find out that the bar is gone.
  std::shared_ptr<X11MenuBar*> alive_;
  unsigned long background_ = 0, text_ = 0, highlight_ = 0, highlight_text_ = 0, rule_ = 0;
};

}  // namespace cvr::ui
