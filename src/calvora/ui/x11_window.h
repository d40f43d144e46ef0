#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "calvora/ui/window.h"
#include "calvora/ui/window_messages.h"
#include "calvora/ui/x11_loop.h"
#include "calvora/ui/x11_menu_bar.h"
#include "calvora/ui/x11_messages.h"

namespace cvr::ui {

// A window on X11: a top-level holding the menu strip and, below it, the
// client window GL draws on. X events become window messages, and a window
// procedure turns those into the window's events.
class X11Window : public Window, public XEventHandler, public PaintTarget {
 public:
  X11Window(Loop* loop, const std::wstring& title);
  ~X11Window() override;

  void* native_instance_handle() override { return display_; }
  void* native_handle() override { return reinterpret_cast<void*>(client_); }
  Clipboard* native_clipboard() override;
  Display* x_display() const { return display_; }
  ::Window top_level() const { return top_level_; }
  ::Window client() const { return client_; }
  X11MenuBar* menu_bar() const { return menu_bar_.get(); }

  // Detaches the bar shown before, which goes with it.
  void set_main_menu(MenuItemPtr menu) override;
  bool set_title(const std::wstring& title) override;
  bool is_fullscreen() override { return fullscreen_; }
  void set_fullscreen(bool fullscreen) override;
  bool is_bordered() override { return bordered_; }
  void set_bordered(bool bordered) override;
  void set_focus(bool value) override;
  void set_cursor_visible(bool value) override;
  // The window always goes to (100, 100) of the screen.
  void Resize(int32_t width, int32_t height) override;
  void Resize(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  bool OnCreate() override;
  void Invalidate() override;
  void Close() override;
  bool Initialize() override;
  void OnMenuBarChanged() override;
  void OnResize(UIEvent* event) override;

  // Grows a client rectangle to the top-level's: the strip goes above when
  // a menu is attached and the window is not fullscreen.
  void AdjustWindowRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;

  // Handles one message for one of the window's X windows; a message for
  // any other window gets only the default handling.
  virtual int64_t WndProc(::Window target, uint32_t message, uint64_t wparam, int64_t lparam);

  void HandleXEvent(XEvent* event) override;
  void PaintNow() override;

 private:
  bool HandleMouse(uint32_t message, uint64_t wparam, int64_t lparam);
  bool HandleKeyboard(uint32_t message, uint64_t wparam, int64_t lparam);
  // What the desktop does with a message nobody handled: Alt+F4 closes,
  // a close destroys.
  int64_t DefaultProc(::Window target, uint32_t message, uint64_t wparam, int64_t lparam);
  // Shows the main menu on the strip and repaints it on changes.
  void AttachMenu();
  void Destroy();
  void Teardown();
  // Painting is for a window that is mapped and not iconified.
  bool shown() const { return mapped_ && !hidden_; }
  void SetShown(bool mapped, bool hidden);
  // Whether the window manager's state names the window hidden.
  bool ReadHiddenState();
  void OnDestroyedFromOutside();
  void Relayout();
  int strip_height() const;
  void ApplyDecorations(bool decorated);
  void MoveResize(int x, int y, int width, int height);
  KeyLookup LookUpKey(XKeyEvent* key);

  X11Loop* x11_loop_;
  Display* display_ = nullptr;
  ::Window top_level_ = 0;
  ::Window client_ = 0;
  Colormap colormap_ = 0;
  Cursor blank_cursor_ = 0;
  XIM input_method_ = nullptr;
  XIC input_context_ = nullptr;
  Atom net_wm_state_ = 0;
  Atom net_wm_state_hidden_ = 0;
  Atom wm_protocols_ = 0;
  Atom wm_delete_window_ = 0;
  std::unique_ptr<XMessageTranslator> translator_;
  std::unique_ptr<X11MenuBar> menu_bar_;
  bool closing_ = false;
  bool fullscreen_ = false;
  bool bordered_ = true;
  bool mapped_ = false;
  bool hidden_ = false;
  bool destroyed_from_outside_ = false;
  int top_width_ = 0;
  int top_height_ = 0;
  int client_width_ = 0;
  int client_height_ = 0;
  // The windowed geometry, kept while fullscreen.
  int saved_x_ = 0, saved_y_ = 0, saved_width_ = 0, saved_height_ = 0;
  // Lets posted repaints find out that the window is gone.
  std::shared_ptr<X11Window*> alive_;
};

// Dots per inch of the display: Xft.dpi when set, else the screen's size in
// millimetres, else 96.
double GetDisplayDpi(Display* display);
double DpiFrom(const char* xft_dpi, int width_pixels, int width_mm);

}  // namespace cvr::ui
