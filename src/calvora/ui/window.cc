/*
 * Gives windows their default event handling: the handlers fire the listeners, and some also
 * update the window's state or the toolkit root.
 */
#include "calvora/ui/window.h"

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/velloq_drawer.h"

namespace cvr::ui {

Window::Window(Loop* loop, const std::wstring& title) : loop_(loop), title_(title) {}

// The derived part has already gone, so a subclass's OnDestroy override does not run from here.
Window::~Window() {
  // Root, renderer and context, in that order.
  Window::OnDestroy();
  main_menu_.reset();
}

bool Window::set_title(const std::wstring& title) {
  if (title == title_) return false;
  title_ = title;
  return true;
}

void Window::OnClose() {
  UIEvent event(this);
  on_closing.FireEvent(&event);
  on_closed.FireEvent(&event);
}

void Window::OnResize(UIEvent* event) { on_resize.FireEvent(event); }

void Window::OnLayout(UIEvent* event) {
  on_layout.FireEvent(event);
  // Set after the listeners have run, so the root gets the size as they leave it.
  if (root_element_) root_element_->SetRect(vlq::Rect(0, 0, width_, height_));
}

void Window::OnVisible(UIEvent* event) { on_visible.FireEvent(event); }
void Window::OnHidden(UIEvent* event) { on_hidden.FireEvent(event); }
void Window::OnGotFocus(UIEvent* event) { on_got_focus.FireEvent(event); }

void Window::OnLostFocus(UIEvent* event) {
  modifier_shift_ = modifier_ctrl_ = modifier_alt_ = modifier_super_ = false;
  // Keeps a click from before the loss from pairing with a later one.
  last_click_time_ = 0;
  on_lost_focus.FireEvent(event);
}

}  // namespace cvr::ui
