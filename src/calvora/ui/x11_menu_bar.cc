#include "calvora/ui/x11_menu_bar.h"

#include <X11/keysym.h>

#include "calvora/ui/menu_layout.h"

namespace cvr::ui {
namespace {

namespace layout = menu_layout;

// The core fonts speak Latin-1.
std::string ToLatin1(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

X11MenuBar::X11MenuBar(X11Loop* loop, ::Window parent, CommandHandler on_command)
    : loop_(loop), display_(loop->display()), on_command_(std::move(on_command)) {
  background_ = Pixel(0xF0F0F0);
  text_ = Pixel(0x000000);
  highlight_ = Pixel(0x3178C6);
  highlight_text_ = Pixel(0xFFFFFF);
  rule_ = Pixel(0xA0A0A0);
  XSetWindowAttributes attributes = {};
  attributes.background_pixel = background_;
  attributes.event_mask = ExposureMask | ButtonPressMask;
  strip_ = XCreateWindow(display_, parent, 0, 0, 1, layout::kStripHeight, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  gc_ = XCreateGC(display_, strip_, 0, nullptr);
  font_ = XLoadQueryFont(display_, "fixed");
  if (font_) XSetFont(display_, gc_, font_->fid);
  loop_->AddHandler(strip_, this);
}

X11MenuBar::~X11MenuBar() {
  CloseDropDown();
  loop_->RemoveHandler(strip_);
  if (font_) XFreeFont(display_, font_);
  XFreeGC(display_, gc_);
  XDestroyWindow(display_, strip_);
}

unsigned long X11MenuBar::Pixel(unsigned rgb) {
  XColor color = {};
  color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
  color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
  color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  Colormap colormap = DefaultColormap(display_, DefaultScreen(display_));
  return XAllocColor(display_, colormap, &color) ? color.pixel : 0;
}

int X11MenuBar::Measure(const std::wstring& text) const {
  std::string bytes = ToLatin1(text);
  if (!font_) return 6 * static_cast<int>(bytes.size());
  return XTextWidth(font_, bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<int> X11MenuBar::StripEdges() const {
  auto lock = LockMenuTree();
  if (!bar_) return {0};
  return layout::StripEdges(*bar_, [this](const std::wstring& t) { return Measure(t); });
}

void X11MenuBar::SetBar(MenuItem* bar) {
  CloseDropDown();
  bar_ = bar;
  SetVisible(bar != nullptr);
}

void X11MenuBar::SetVisible(bool visible) {
  if (!bar_) visible = false;
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    XMapRaised(display_, strip_);
  } else {
    CloseDropDown();
    XUnmapWindow(display_, strip_);
  }
}

void X11MenuBar::SetWidth(int width) {
  width_ = width > 0 ? width : 1;
  XResizeWindow(display_, strip_, width_, layout::kStripHeight);
}

void X11MenuBar::Refresh() {
  if (drop_down_) {
    auto lock = LockMenuTree();
    int height = layout::DropDownHeight(*open_popup_);
    int width = layout::DropDownWidth(*open_popup_, [this](const std::wstring& t) { return Measure(t); });
    XResizeWindow(display_, drop_down_, width, height);
  }
  PaintStrip();
  PaintDropDown();
}

void X11MenuBar::DrawLabel(::Window window, int x, int baseline, const std::wstring& text,
                           bool mnemonics) {
  MenuLabel label = mnemonics ? ParseMenuLabel(text) : MenuLabel{text, -1};
  std::string bytes = ToLatin1(label.text);
  XDrawString(display_, window, gc_, x, baseline, bytes.data(), static_cast<int>(bytes.size()));
  if (label.underline >= 0) {
    int left = x + Measure(label.text.substr(0, label.underline));
    int right = x + Measure(label.text.substr(0, label.underline + 1));
    XDrawLine(display_, window, gc_, left, baseline + 2, right - 1, baseline + 2);
  }
}

void X11MenuBar::PaintStrip() {
  if (!visible_) return;
  XSetForeground(display_, gc_, background_);
  XFillRectangle(display_, strip_, gc_, 0, 0, width_, layout::kStripHeight);
  auto lock = LockMenuTree();
  auto edges = StripEdges();
  int baseline = font_ ? (layout::kStripHeight + font_->ascent - font_->descent) / 2 : 14;
  for (size_t i = 0; i < bar_->child_count(); ++i) {
    bool open = static_cast<int>(i) == open_index_;
    if (open) {
      XSetForeground(display_, gc_, highlight_);
      XFillRectangle(display_, strip_, gc_, edges[i], 0, edges[i + 1] - edges[i], layout::kStripHeight);
    }
    XSetForeground(display_, gc_, open ? highlight_text_ : text_);
    DrawLabel(strip_, edges[i] + layout::kPadding, baseline, bar_->child(i)->text(), true);
  }
}

void X11MenuBar::PaintDropDown() {
  if (!drop_down_) return;
  auto lock = LockMenuTree();
  auto measure = [this](const std::wstring& t) { return Measure(t); };
  int width = layout::DropDownWidth(*open_popup_, measure);
  XSetForeground(display_, gc_, background_);
  XFillRectangle(display_, drop_down_, gc_, 0, 0, width, layout::DropDownHeight(*open_popup_));
  int ascent = font_ ? font_->ascent : 10, descent = font_ ? font_->descent : 3;
  for (size_t i = 0; i < open_popup_->child_count(); ++i) {
    const MenuItem& item = *open_popup_->child(i);
    int top = layout::DropDownRowTop(*open_popup_, i);
    if (item.type() == MenuItem::Type::kSeparator) {
      XSetForeground(display_, gc_, rule_);
      int y = top + layout::kSeparatorHeight / 2;
      XDrawLine(display_, drop_down_, gc_, 4, y, width - 5, y);
      continue;
    }
    bool hovered = static_cast<int>(i) == hover_row_;
    if (hovered) {
      XSetForeground(display_, gc_, highlight_);
      XFillRectangle(display_, drop_down_, gc_, 0, top, width, layout::kRowHeight);
    }
    XSetForeground(display_, gc_, hovered ? highlight_text_ : text_);
    int baseline = top + (layout::kRowHeight + ascent - descent) / 2;
    auto [label, hotkey] = layout::SplitMenuText(item);
    DrawLabel(drop_down_, layout::kPadding, baseline, label, true);
    if (!hotkey.empty()) {
      DrawLabel(drop_down_, width - layout::kPadding - Measure(hotkey), baseline, hotkey, false);
    }
  }
  XSetForeground(display_, gc_, rule_);
  XDrawRectangle(display_, drop_down_, gc_, 0, 0, width - 1, layout::DropDownHeight(*open_popup_) - 1);
}

void X11MenuBar::OpenDropDown(int index) {
  CloseDropDown();
  int left, width, height;
  {
    auto lock = LockMenuTree();
    if (!bar_ || index < 0 || static_cast<size_t>(index) >= bar_->child_count()) return;
    MenuItem* popup = bar_->child(index);
    if (popup->type() != MenuItem::Type::kPopup) return;
    auto measure = [this](const std::wstring& t) { return Measure(t); };
    left = StripEdges()[index];
    width = layout::DropDownWidth(*popup, measure);
    height = layout::DropDownHeight(*popup);
    open_popup_ = popup;
  }
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(display_, strip_, DefaultRootWindow(display_), left, layout::kStripHeight,
                        &x, &y, &child);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = background_;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask | LeaveWindowMask;
  drop_down_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  loop_->AddHandler(drop_down_, this);
  open_index_ = index;
  hover_row_ = -1;
  XMapRaised(display_, drop_down_);
  XGrabPointer(display_, drop_down_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XGrabKeyboard(display_, drop_down_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  PaintStrip();
}

void X11MenuBar::CloseDropDown() {
  if (!drop_down_) return;
  XUngrabPointer(display_, CurrentTime);
  XUngrabKeyboard(display_, CurrentTime);
  loop_->RemoveHandler(drop_down_);
  XDestroyWindow(display_, drop_down_);
  drop_down_ = 0;
  open_index_ = -1;
  open_popup_ = nullptr;
  hover_row_ = -1;
  PaintStrip();
}

void X11MenuBar::HandleXEvent(XEvent* event) {
  if (drop_down_ && event->xany.window == drop_down_) {
    HandleDropDownEvent(event);
    return;
  }
  if (event->xany.window != strip_) return;
  if (event->type == Expose && event->xexpose.count == 0) {
    PaintStrip();
  } else if (event->type == ButtonPress && event->xbutton.button == 1) {
    int index;
    {
      auto lock = LockMenuTree();
      if (!bar_) return;
      index = layout::StripItemAt(StripEdges(), event->xbutton.x);
    }
    if (index >= 0 && index != open_index_) {
      OpenDropDown(index);
    } else {
      CloseDropDown();
    }
  }
}

void X11MenuBar::HandleDropDownEvent(XEvent* event) {
  auto row_at = [this](int x, int y) {
    auto lock = LockMenuTree();
    int width = layout::DropDownWidth(*open_popup_, [this](const std::wstring& t) { return Measure(t); });
    if (x < 0 || x >= width) return -2;  // outside
    if (y < 0 || y >= layout::DropDownHeight(*open_popup_)) return -2;
    return layout::DropDownRowAt(*open_popup_, y);
  };
  switch (event->type) {
    case Expose:
      if (event->xexpose.count == 0) PaintDropDown();
      break;
    case MotionNotify: {
      int row = row_at(event->xmotion.x, event->xmotion.y);
      if (row != hover_row_) {
        hover_row_ = row;
        PaintDropDown();
      }
      break;
    }
    case LeaveNotify:
      hover_row_ = -1;
      PaintDropDown();
      break;
    case ButtonPress:
      if (row_at(event->xbutton.x, event->xbutton.y) == -2) CloseDropDown();
      break;
    case ButtonRelease: {
      int row = row_at(event->xbutton.x, event->xbutton.y);
      if (row < 0) break;
      MenuItem* popup = open_popup_;
      CloseDropDown();
      // The command may close the window and with it this bar.
      CommandHandler on_command = on_command_;
      on_command(popup, static_cast<size_t>(row));
      break;
    }
    case KeyPress:
      if (XLookupKeysym(&event->xkey, 0) == XK_Escape) CloseDropDown();
      break;
    default:
      break;
  }
}

}  // namespace cvr::ui
