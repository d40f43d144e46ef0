#include "calvora/ui/window.h"

#include "calvora/ui/graphics_context.h"

namespace cvr::ui {

Window::Window(Loop* loop, const std::wstring& title) : loop_(loop), title_(title) {}

Window::~Window() {
  context_.reset();
  main_menu_.reset();
}

bool Window::set_title(const std::wstring& title) {
  if (title == title_) return false;
  title_ = title;
  return true;
}

void Window::SetContext(std::unique_ptr<GraphicsContext> context) {
  context_ = std::move(context);
  if (context_) AttachToolkitRoot();
}

bool Window::AttachToolkitRoot() { return false; }

bool Window::InitializeToolkit(Loop* loop, void* renderer) {
  (void)loop;
  (void)renderer;
  return false;
}

void Window::OnClose() {
  UIEvent event(this);
  on_closing.FireEvent(&event);
  on_closed.FireEvent(&event);
}

void Window::OnDestroy() { context_.reset(); }

void Window::OnResize(UIEvent* event) { on_resize.FireEvent(event); }

void Window::OnLayout(UIEvent* event) { on_layout.FireEvent(event); }

void Window::OnPaint(UIEvent* event) {
  if (!context_) return;
  GraphicsContextLock lock(context_.get());
  context_->BeginSwap();
  on_painting.FireEvent(event);
  on_paint.FireEvent(event);
  on_painted.FireEvent(event);
  context_->EndSwap();
}

void Window::OnVisible(UIEvent* event) { on_visible.FireEvent(event); }
void Window::OnHidden(UIEvent* event) { on_hidden.FireEvent(event); }
void Window::OnGotFocus(UIEvent* event) { on_got_focus.FireEvent(event); }

void Window::OnLostFocus(UIEvent* event) {
  modifier_shift_ = modifier_ctrl_ = modifier_alt_ = modifier_super_ = false;
  last_click_time_ = 0;
  on_lost_focus.FireEvent(event);
}

void Window::OnKeyDown(KeyEvent* event) { on_key_down.FireEvent(event); }
void Window::OnKeyUp(KeyEvent* event) { on_key_up.FireEvent(event); }
void Window::OnKeyChar(KeyEvent* event) { on_key_char.FireEvent(event); }
void Window::OnMouseDown(MouseEvent* event) { on_mouse_down.FireEvent(event); }
void Window::OnMouseMove(MouseEvent* event) { on_mouse_move.FireEvent(event); }
void Window::OnMouseUp(MouseEvent* event) { on_mouse_up.FireEvent(event); }
void Window::OnMouseWheel(MouseEvent* event) { on_mouse_wheel.FireEvent(event); }

}  // namespace cvr::ui
