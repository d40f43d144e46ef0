#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calvora/ui/listener_list.h"
#include "calvora/ui/menu_item.h"
#include "calvora/ui/ui_event.h"

namespace vlq {
// Declared only: Xlib's macros clash with the enumerators.
enum class SpecialKey : int32_t;
}  // namespace vlq

namespace cvr::ui {

class Clipboard;
class GraphicsContext;
class Loop;
class RootElement;
class VelloqDrawer;

// A top-level window of a UI loop: title, client size, focus and cursor
// flags, main menu, graphics context, the widget toolkit's renderer and root
// element, and one listener list per event. It is created, driven and
// destroyed on its loop's thread.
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
  VelloqDrawer* renderer() const { return renderer_.get(); }
  RootElement* root_element() const { return root_element_.get(); }
  MenuItem* main_menu() const { return main_menu_.get(); }
  // Takes the bar; OnMenuBarChanged attaches it.
  virtual void set_main_menu(MenuItemPtr menu) { main_menu_ = std::move(menu); }

  // On X11: the Display, and the X window GL draws on (as an integer).
  virtual void* native_instance_handle() = 0;
  virtual void* native_handle() = 0;
  // The desktop's clipboard as the loop reaches it; null when there is none.
  virtual Clipboard* native_clipboard() { return nullptr; }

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

  // Toolkit hosting. A window with a context hosts the toolkit: SetContext
  // drops what the previous context held, then attaches the root.
  void SetContext(std::unique_ptr<GraphicsContext> context);
  // A renderer, the toolkit started once per process, and a root over the
  // whole client; false (logged) leaves the window without a root.
  virtual bool AttachToolkitRoot();
  virtual bool InitializeToolkit(Loop* loop, VelloqDrawer* renderer);
  bool LoadSkin(const char* path);
  // The held modifiers as the toolkit's ModifierKeys bits.
  uint32_t GetModifierKeys() const;

  virtual bool Initialize() { return true; }
  virtual void OnMenuBarChanged() {}
  // Fires on_closing, then on_closed.
  virtual void OnClose();
  // Drops the root (context current, so its textures can go), stops the
  // toolkit with the last host, then drops the renderer and the context.
  virtual void OnDestroy();
  virtual void OnResize(UIEvent* event);
  virtual void OnLayout(UIEvent* event);
  // One frame: toolkit animations and passes, the context current,
  // BeginSwap, on_painting, the toolkit tree, on_paint, the renderer's end,
  // on_painted, EndSwap. Nothing without a renderer.
  virtual void OnPaint(UIEvent* event);
  virtual void OnVisible(UIEvent* event);
  virtual void OnHidden(UIEvent* event);
  virtual void OnGotFocus(UIEvent* event);
  // Forgets the held modifiers and the last click first.
  virtual void OnLostFocus(UIEvent* event);
  // Each fires its list, then feeds the toolkit root unless a listener
  // handled the event.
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

  // Follows shift, ctrl and super from a key event.
  void TrackModifier(int32_t virtual_key, bool down);
  // Feeds a key or character to the root, after the shortcuts.
  void FeedKey(KeyEvent* event, bool down, bool character);
  // Ctrl shortcuts of the focused element; true when it took one.
  bool CheckShortcut(KeyEvent* event, vlq::SpecialKey special, bool down, bool character);
  // Milliseconds of the host counter, for telling double clicks.
  virtual uint32_t ClickTimeMs();

  Loop* loop_;
  MenuItemPtr main_menu_{nullptr, DeleteMenuItem};
  std::wstring title_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool has_focus_ = true;
  bool is_cursor_visible_ = true;
  std::unique_ptr<GraphicsContext> context_;
  std::unique_ptr<VelloqDrawer> renderer_;
  std::unique_ptr<RootElement> root_element_;
  // Whether this window is counted among the toolkit's hosts.
  bool toolkit_user_ = false;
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
