#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calvora/ui/listener_list.h"
#include "calvora/ui/menu_item.h"
#include "calvora/ui/ui_event.h"

namespace cvr::ui {

class GraphicsContext;
class Loop;

// A top-level window of a UI loop: title, client size, focus and cursor
// flags, main menu, graphics context and one listener list per event. It is
// created, driven and destroyed on its loop's thread.
class Window {
 public:
  // No native window yet: OnCreate, on the loop thread, makes it.
  static std::unique_ptr<Window> Create(Loop* loop, const std::wstring& title);

  virtual ~Window();

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Loop* loop() const { return loop_; }
  const std::wstring& title() const { return title_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool has_focus() const { return has_focus_; }
  bool is_cursor_visible() const { return is_cursor_visible_; }
  GraphicsContext* context() const { return context_.get(); }
  MenuItem* main_menu() const { return main_menu_.get(); }
  // Takes the bar; OnMenuBarChanged attaches it.
  virtual void set_main_menu(MenuItemPtr menu) { main_menu_ = std::move(menu); }

  // On X11: the Display, and the X window GL draws on (as an integer).
  virtual void* native_instance_handle() = 0;
  virtual void* native_handle() = 0;

  // False when the title is unchanged.
  virtual bool set_title(const std::wstring& title);
  virtual bool is_fullscreen() { return false; }
  virtual void set_fullscreen(bool fullscreen) { (void)fullscreen; }
  virtual bool is_bordered() { return false; }
  virtual void set_bordered(bool bordered) { (void)bordered; }
  virtual void set_focus(bool value) { has_focus_ = value; }
  virtual void set_cursor_visible(bool value) { is_cursor_visible_ = value; }
  virtual void Resize(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void Resize(int32_t width, int32_t height) = 0;
  virtual bool OnCreate() { return true; }
  virtual void Invalidate() {}
  virtual void Close() = 0;

  // Toolkit hosting: the window keeps the context; the toolkit is not
  // hosted yet, so the root is never attached.
  void SetContext(std::unique_ptr<GraphicsContext> context);
  virtual bool AttachToolkitRoot();
  virtual bool InitializeToolkit(Loop* loop, void* renderer);

  virtual bool Initialize() { return true; }
  virtual void OnMenuBarChanged() {}
  // Fires on_closing, then on_closed.
  virtual void OnClose();
  // Drops the context.
  virtual void OnDestroy();
  virtual void OnResize(UIEvent* event);
  virtual void OnLayout(UIEvent* event);
  // One frame: the context current, BeginSwap, on_painting, on_paint,
  // on_painted, EndSwap. Nothing without a context.
  virtual void OnPaint(UIEvent* event);
  virtual void OnVisible(UIEvent* event);
  virtual void OnHidden(UIEvent* event);
  virtual void OnGotFocus(UIEvent* event);
  // Forgets the held modifiers and the last click first.
  virtual void OnLostFocus(UIEvent* event);
  virtual void OnKeyDown(KeyEvent* event);
  virtual void OnKeyUp(KeyEvent* event);
  virtual void OnKeyChar(KeyEvent* event);
  virtual void OnMouseDown(MouseEvent* event);
  virtual void OnMouseMove(MouseEvent* event);
  virtual void OnMouseUp(MouseEvent* event);
  virtual void OnMouseWheel(MouseEvent* event);

  ListenerList<UIEvent> on_closing;
  ListenerList<UIEvent> on_closed;
  ListenerList<UIEvent> on_resize;
  ListenerList<UIEvent> on_layout;
  ListenerList<UIEvent> on_painting;
  ListenerList<UIEvent> on_paint;
  ListenerList<UIEvent> on_painted;
  ListenerList<UIEvent> on_visible;
  ListenerList<UIEvent> on_hidden;
  ListenerList<UIEvent> on_got_focus;
  ListenerList<UIEvent> on_lost_focus;
  ListenerList<KeyEvent> on_key_down;
  ListenerList<KeyEvent> on_key_up;
  ListenerList<KeyEvent> on_key_char;
  ListenerList<MouseEvent> on_mouse_down;
  ListenerList<MouseEvent> on_mouse_move;
  ListenerList<MouseEvent> on_mouse_up;
  ListenerList<MouseEvent> on_mouse_wheel;

 protected:
  Window(Loop* loop, const std::wstring& title);

  Loop* loop_;
  MenuItemPtr main_menu_{nullptr, DeleteMenuItem};
  std::wstring title_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool has_focus_ = true;
  bool is_cursor_visible_ = true;
  std::unique_ptr<GraphicsContext> context_;
  // Held keys and the last click, for the toolkit.
  bool modifier_shift_ = false;
  bool modifier_ctrl_ = false;
  bool modifier_alt_ = false;
  bool modifier_super_ = false;
  uint64_t last_click_time_ = 0;
  int32_t last_click_x_ = 0;
  int32_t last_click_y_ = 0;
  int32_t click_count_ = 0;
};

}  // namespace cvr::ui
