/*
 * Runs one desktop window on Xlib, as a top-level with a menu strip and a client window for GL
 * below it. Initialize builds the X resources, registers both windows with the loop and maps them.
 * From then on HandleXEvent filters X events, has them translated into window messages and passes
 * each to WndProc, which raises the window's events or falls back to DefaultProc. Sizes flow
 * through Relayout, which places the client and sends a size message. Closing ends in Teardown,
 * after which top_level_ is zero, and many methods test that before touching X. Methods that post
 * themselves to the loop thread can be called from other threads.
 */
#include "calvora/ui/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/base/string_util.h"
#include "calvora/ui/glx_fbconfig.h"
#include "calvora/ui/menu_layout.h"
#include "calvora/ui/x11_clipboard.h"
#include "vlq/screen_metrics.h"
#include "vlq/util/number_text.h"

namespace cvr::ui {
namespace {

constexpr int kWindowedX = 100;
constexpr int kWindowedY = 100;

// One paint at a time across all windows of the process.
std::atomic<bool> g_painting{false};

// Xlib takes format 32 property data as an array of longs, even where a long has 64 bits, so every
// field must stay long-sized and in this order. ApplyDecorations writes the struct as five such
// items.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long input_mode;
  unsigned long status;
};

// Code points from 0x10000 up become a surrogate pair. For U+1F600 the remainder is 0xF600, its
// upper bits give 0xD83D and its low ten bits give 0xDE00.
std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (wchar_t c : Utf8ToWide(text)) {
    auto code = static_cast<uint32_t>(c);
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<Window> Window::Create(Loop* loop, const std::wstring& title) {
  return std::make_unique<X11Window>(loop, title);
}

// The loop must really be an X11Loop, because the cast is unchecked. alive_ holds a plain pointer
// to this window and owns nothing; callbacks keep weak references to it, which expire when the
// window is destroyed.
X11Window::X11Window(Loop* loop, const std::wstring& title)
    : Window(loop, title),
      x11_loop_(static_cast<X11Loop*>(loop)),
      alive_(std::make_shared<X11Window*>(this)) {}

// The X resources and loop registrations are released on the loop thread. From another thread the
// destructor waits for that, since the posted lambda uses this.
X11Window::~X11Window() {
  if (top_level_) {
    if (loop_->is_on_loop_thread()) {
      Teardown();
    } else {
      loop_->PostAndWait([this] { Teardown(); });
    }
  }
  Window::OnDestroy();
}

// Runs at most once per created window, because the first pass zeroes top_level_. The menu
// callback and the loop registrations go first, so that nothing is delivered to a half-released
// window.
void X11Window::Teardown() {
  if (!top_level_) return;
  Window::OnDestroy();
  if (main_menu_) main_menu_->set_on_tree_changed(nullptr);
  x11_loop_->CancelPaint(this);
  x11_loop_->RemoveHandler(top_level_);
  x11_loop_->RemoveHandler(client_);
  // The strip is a child of the top-level, so its owner goes while the parent still exists.
  menu_bar_.reset();
  // The input context belongs to the input method and has to be destroyed before the method is
  // closed.
  if (input_context_) XDestroyIC(input_context_);
  if (input_method_) XCloseIM(input_method_);
  input_context_ = nullptr;
  input_method_ = nullptr;
  // Destroyed by another client, the windows are gone already.
  if (!destroyed_from_outside_) XDestroyWindow(display_, top_level_);
  if (colormap_) XFreeColormap(display_, colormap_);
  if (blank_cursor_) XFreeCursor(display_, blank_cursor_);
  XFlush(display_);
  top_level_ = client_ = 0;
  colormap_ = 0;
  blank_cursor_ = 0;
}

bool X11Window::OnCreate() { return Initialize(); }

Clipboard* X11Window::native_clipboard() { return display_ ? x11_loop_->clipboard() : nullptr; }

// Returns false when there is no display or no top-level window. Everything the event handlers
// rely on, such as the atoms, the translator and the menu bar, is set up before the windows are
// mapped.
bool X11Window::Initialize() {
  display_ = x11_loop_->OpenDisplay();
  if (!display_) {
    LogPrintf(LogLevel::Error, "CreateWindow failed");
    return false;
  }
  // The toolkit picks its skin's DPI variant from this when it starts.
  vlq::SetScreenDpi(static_cast<int>(std::lround(GetDisplayDpi(display_))));
  int screen = DefaultScreen(display_);
  ::Window root = RootWindow(display_, screen);
  // Zero sizes are refused by the server.
  int width = std::max(width_, 1), height = std::max(height_, 1);

  XSetWindowAttributes attributes = {};
  // The top-level listens for structure, focus, key and property changes, while exposure and
  // pointer events are selected on the client window below.
  attributes.event_mask =
      StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | PropertyChangeMask;
  attributes.background_pixel = BlackPixel(display_, screen);
  top_level_ = XCreateWindow(display_, root, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWEventMask | CWBackPixel, &attributes);
  if (!top_level_) {
    LogPrintf(LogLevel::Error, "CreateWindow failed");
    return false;
  }

  // The client window takes the visual GL will draw with.
  XVisualInfo* visual = ChooseGlxVisual(display_, screen);
  Visual* client_visual = visual ? visual->visual : DefaultVisual(display_, screen);
  int client_depth = visual ? visual->depth : DefaultDepth(display_, screen);
  // Only the info record is freed. The Visual it pointed to belongs to the display and stays
  // valid.
  if (visual) XFree(visual);
  colormap_ = XCreateColormap(display_, root, client_visual, AllocNone);
  XSetWindowAttributes client_attributes = {};
  // A window whose visual or depth differs from its parent's needs its own colormap and an
  // explicit border pixel; with the inherited defaults the server answers BadMatch.
  client_attributes.colormap = colormap_;
  client_attributes.border_pixel = 0;
  client_attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                 PointerMotionMask | KeyPressMask | KeyReleaseMask;
  client_ = XCreateWindow(display_, top_level_, 0, 0, width, height, 0, client_depth, InputOutput,
                          client_visual, CWColormap | CWBorderPixel | CWEventMask,
                          &client_attributes);

  net_wm_state_ = XInternAtom(display_, "_NET_WM_STATE", False);
  net_wm_state_hidden_ = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", False);
  wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wm_delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  // With this protocol announced, the window manager sends a message when the user closes the
  // window instead of cutting the connection.
  XSetWMProtocols(display_, top_level_, &wm_delete_window_, 1);
  translator_ = std::make_unique<XMessageTranslator>(wm_protocols_, wm_delete_window_);

  XClassHint class_hint;
  // XClassHint has non-const members, but XSetClassHint only reads the strings.
  class_hint.res_name = const_cast<char*>("calvora-ui-window-gl-demo");
  class_hint.res_class = const_cast<char*>("CalvoraWindowClass");
  XSetClassHint(display_, top_level_, &class_hint);
  // The title was stored before there was a window to show it. It is emptied and set again because
  // the base setter runs first in set_title, and a false from it would skip the X properties.
  std::wstring title = title_;
  title_.clear();
  set_title(title);

  menu_bar_ = std::make_unique<X11MenuBar>(
      x11_loop_, top_level_,
      [this](MenuItem* popup, size_t index) {
        WndProc(top_level_, kMsgMenuCommand, index, static_cast<int64_t>(reinterpret_cast<intptr_t>(popup)));
      },
      [this](XEvent* event) {
        // Events handed on by the menu bar are readdressed to the top-level, so that the target
        // checks in HandleXEvent accept them.
        event->xany.window = top_level_;
        HandleXEvent(event);
      });

  // Without an input method or context the window still works: LookUpKey then falls back to plain
  // XLookupString.
  input_method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (input_method_) {
    input_context_ = XCreateIC(input_method_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                               XNClientWindow, top_level_, XNFocusWindow, top_level_, nullptr);
  }

  x11_loop_->AddHandler(top_level_, this);
  x11_loop_->AddHandler(client_, this);
  top_width_ = width;
  top_height_ = height;
  client_width_ = width;
  client_height_ = height;
  // The client is mapped first and becomes visible together with its parent.
  XMapWindow(display_, client_);
  XMapWindow(display_, top_level_);
  // The cursor may have been hidden before the client window existed. set_cursor_visible ignores
  // an unchanged value, so the flag is flipped back first to make the call take effect.
  if (!is_cursor_visible_) {
    is_cursor_visible_ = true;
    set_cursor_visible(false);
  }
  XFlush(display_);
  return true;
}

bool X11Window::set_title(const std::wstring& title) {
  if (!Window::set_title(title)) return false;
  if (top_level_) {
    std::string utf8 = WideToUtf8(title);
    // XStoreName sets the old WM_NAME property, whose type does not declare UTF-8. _NET_WM_NAME
    // carries the same bytes marked as UTF-8 for window managers that read it.
    XStoreName(display_, top_level_, utf8.c_str());
    XChangeProperty(display_, top_level_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XFlush(display_);
  }
  return true;
}

int X11Window::strip_height() const {
  return menu_bar_ && menu_bar_->visible() ? menu_layout::kStripHeight : 0;
}

void X11Window::AdjustWindowRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  (void)left;
  (void)right;
  (void)bottom;
  if (main_menu_ && !fullscreen_ && menu_bar_ && menu_bar_->visible()) {
    *top -= menu_layout::kStripHeight;
  }
}

// Takes the size of the top-level, strip included. The position hints ask the window manager to
// keep x and y instead of placing the window itself.
void X11Window::MoveResize(int x, int y, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  XSizeHints hints = {};
  hints.flags = USPosition | PPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display_, top_level_, &hints);
  XMoveResizeWindow(display_, top_level_, x, y, width, height);
  // Lay out at once; the ConfigureNotify that follows finds nothing new.
  top_width_ = width;
  top_height_ = height;
  Relayout();
  XFlush(display_);
}

// Width and height are those of the client area. A call for 800 by 600 with a visible strip makes
// the top-level 600 plus kStripHeight high, and Relayout takes the strip off again, leaving 600
// for the client.
void X11Window::Resize(int32_t width, int32_t height) {
  if (!loop_->is_on_loop_thread()) {
    loop_->PostAndWait([=, this] { Resize(width, height); });
    return;
  }
  if (!top_level_) return;
  int32_t left = 0, top = 0, right = width, bottom = height;
  AdjustWindowRect(&left, &top, &right, &bottom);
  MoveResize(kWindowedX, kWindowedY, right - left, bottom - top);
}

void X11Window::Resize(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!loop_->is_on_loop_thread()) {
    loop_->PostAndWait([=, this] { Resize(left, top, right, bottom); });
    return;
  }
  if (!top_level_) return;
  AdjustWindowRect(&left, &top, &right, &bottom);
  MoveResize(left, top, right - left, bottom - top);
}

// Splits the top-level between strip and client and reports the client's size with a message,
// which arrives in OnResize before this call returns. The height is kept at 1 or more even when
// the strip is taller than the window.
void X11Window::Relayout() {
  if (!top_level_) return;
  int strip = strip_height();
  if (menu_bar_) menu_bar_->SetWidth(top_width_);
  int width = std::max(top_width_, 1);
  int height = std::max(top_height_ - strip, 1);
  XMoveResizeWindow(display_, client_, 0, strip, width, height);
  client_width_ = width;
  client_height_ = height;
  WndProc(top_level_, kMsgSize, 0, PackPoint(width, height));
}

// Layout runs only when the client's size differs from the one last stored, but the base handler
// runs each time. Relayout must have updated client_width_ and client_height_ before.
void X11Window::OnResize(UIEvent* event) {
  if (client_width_ != width_ || client_height_ != height_) {
    width_ = client_width_;
    height_ = client_height_;
    UIEvent layout(this);
    OnLayout(&layout);
  }
  Window::OnResize(event);
}

void X11Window::set_main_menu(MenuItemPtr menu) {
  if (top_level_ && !loop_->is_on_loop_thread()) {
    // A captured value is const inside the lambda; the shared holder lets the menu be moved out on
    // the loop thread.
    auto handed = std::make_shared<MenuItemPtr>(std::move(menu));
    loop_->PostAndWait([this, handed] { set_main_menu(std::move(*handed)); });
    return;
  }
  // The old menu's callback and the strip's raw pointer to it are dropped before the base class
  // replaces the menu, since that may free the old tree.
  if (main_menu_) main_menu_->set_on_tree_changed(nullptr);
  if (menu_bar_) {
    bool shown = menu_bar_->visible();
    menu_bar_->SetBar(nullptr);  // it must not keep the bar that goes
    if (shown) Relayout();
  }
  Window::set_main_menu(std::move(menu));
}

void X11Window::OnMenuBarChanged() {
  if (!loop_->is_on_loop_thread()) {
    loop_->PostAndWait([this] { OnMenuBarChanged(); });
    return;
  }
  // The strip stays away in fullscreen. A menu set meanwhile is attached when set_fullscreen
  // leaves that mode.
  if (fullscreen_) return;
  AttachMenu();
  Relayout();
  if (menu_bar_) menu_bar_->Refresh();
}

// The change callback captures no this, because a menu can outlive the window. It posts to the
// loop, so the refresh runs there, and it tests menu_bar_ as well because Teardown can drop the
// bar while the window object still lives.
void X11Window::AttachMenu() {
  if (!main_menu_ || !menu_bar_) return;
  std::weak_ptr<X11Window*> alive = alive_;
  Loop* loop = loop_;
  main_menu_->set_on_tree_changed([alive, loop] {
    loop->Post([alive] {
      if (auto window = alive.lock()) {
        if ((*window)->menu_bar_) (*window)->menu_bar_->Refresh();
      }
    });
  });
  menu_bar_->SetBar(main_menu_.get());
}

void X11Window::ApplyDecorations(bool decorated) {
  MotifHints hints = {};
  hints.flags = 2;  // decorations
  hints.decorations = decorated ? 1 : 0;
  Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display_, top_level_, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&hints), 5);
}

void X11Window::set_bordered(bool bordered) {
  if (fullscreen_) return;
  bordered_ = bordered;
  if (top_level_) {
    ApplyDecorations(bordered);
    XFlush(display_);
  }
}

void X11Window::set_fullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_ || !top_level_) return;
  // Set before the Resize below, so that AdjustWindowRect adds no strip to the screen's size.
  fullscreen_ = fullscreen;
  if (fullscreen) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, top_level_, &attributes);
    ::Window child;
    // The attributes give a position relative to the parent, which under most window managers is a
    // frame. Translating the origin to the root gives the screen position, and it must be read
    // before the decorations and the size change.
    XTranslateCoordinates(display_, top_level_, DefaultRootWindow(display_), 0, 0, &saved_x_,
                          &saved_y_, &child);
    saved_width_ = attributes.width;
    saved_height_ = attributes.height;
    ApplyDecorations(false);
    if (menu_bar_) menu_bar_->SetVisible(false);
    Screen* screen = DefaultScreenOfDisplay(display_);
    Resize(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
    XRaiseWindow(display_, top_level_);
  } else {
    ApplyDecorations(bordered_);
    AttachMenu();
    // The saved size is the top-level's and already includes the strip. Going through Resize would
    // add the strip a second time.
    MoveResize(saved_x_, saved_y_, saved_width_, saved_height_);
    if (menu_bar_) menu_bar_->Refresh();
  }
  XFlush(display_);
}

// On a mapped window this only asks the server. has_focus_ changes when the focus message arrives
// in WndProc, so it keeps telling who really has the focus.
void X11Window::set_focus(bool value) {
  if (value == has_focus_) return;
  // The server refuses focus for a window that is not viewable, so the wish is only remembered.
  if (!top_level_ || !mapped_) {
    has_focus_ = value;  // given on MapNotify
    return;
  }
  if (value) {
    XSetInputFocus(display_, top_level_, RevertToParent, CurrentTime);
  } else {
    XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
  }
  XFlush(display_);
}

void X11Window::set_cursor_visible(bool value) {
  if (value == is_cursor_visible_) return;
  is_cursor_visible_ = value;
  if (!client_) return;
  if (value) {
    XUndefineCursor(display_, client_);
  } else {
    // The blank cursor is made on first use and kept until Teardown. Its bitmap serves as both
    // shape and mask, and a mask without set bits draws nothing. The pixmap can be freed at once,
    // as the cursor does not depend on it.
    if (!blank_cursor_) {
      char empty[8] = {};
      Pixmap pixmap = XCreateBitmapFromData(display_, client_, empty, 8, 8);
      XColor black = {};
      blank_cursor_ = XCreatePixmapCursor(display_, pixmap, pixmap, &black, &black, 0, 0);
      XFreePixmap(display_, pixmap);
    }
    XDefineCursor(display_, client_, blank_cursor_);
  }
  XFlush(display_);
}

void X11Window::Invalidate() {
  if (!loop_->is_on_loop_thread()) {
    // The posted call may run after the window is gone, so it carries a weak reference and does
    // nothing once that has expired.
    std::weak_ptr<X11Window*> alive = alive_;
    loop_->Post([alive] {
      if (auto window = alive.lock()) (*window)->Invalidate();
    });
    return;
  }
  if (!top_level_) return;
  // Nothing is painted that nobody can see; showing the window paints it.
  if (shown()) x11_loop_->Invalidate(this);
}

// Acts only when visibility as a whole changes. A window that is already iconified and is then
// unmapped was not shown before either, so nothing is closed or cancelled twice.
void X11Window::SetShown(bool mapped, bool hidden) {
  const bool was_shown = shown();
  mapped_ = mapped;
  hidden_ = hidden;
  if (shown() == was_shown) return;
  // Menus of a window nobody sees close with it.
  if (!shown() && menu_bar_) menu_bar_->Close();
  if (shown()) {
    x11_loop_->Invalidate(this);
  } else {
    x11_loop_->CancelPaint(this);
  }
}

bool X11Window::ReadHiddenState() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool hidden = false;
  // Reads up to 64 atoms. A failed call, a missing property or another type counts as not hidden.
  // Xlib returns format 32 items as longs, hence the cast to unsigned long.
  if (XGetWindowProperty(display_, top_level_, net_wm_state_, 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < count; ++i) hidden |= atoms[i] == net_wm_state_hidden_;
    }
    XFree(data);
  }
  return hidden;
}

void X11Window::OnDestroyedFromOutside() {
  // Set before the close message, because that message leads to Teardown, which must then not
  // destroy the window again.
  destroyed_from_outside_ = true;
  // The strip was a child: it went too.
  if (menu_bar_) menu_bar_->ForgetDestroyedStrip();
  x11_loop_->CancelPaint(this);
  mapped_ = false;
  // As if the user had closed the window: the listeners run, then it goes.
  WndProc(top_level_, kMsgClose, 0, 0);
}

void X11Window::PaintNow() { WndProc(client_, kMsgPaint, 0, 0); }

void X11Window::Close() {
  // Listeners of OnClose may call Close again; the flag makes the nested call return at once.
  if (closing_) return;
  closing_ = true;
  OnClose();
  Destroy();
}

void X11Window::Destroy() {
  if (!top_level_) return;
  // The destroy message goes out while the window handles are still valid. After Teardown they are
  // zero and WndProc would no longer recognise the target.
  WndProc(top_level_, kMsgDestroy, 0, 0);
  Teardown();
}

// Collects the keysyms without and with Shift for both directions of a key, but text only for a
// press, as input contexts define no text for releases.
KeyLookup X11Window::LookUpKey(XKeyEvent* key) {
  KeyLookup lookup;
  lookup.base = XLookupKeysym(key, 0);
  lookup.second = XLookupKeysym(key, 1);
  if (key->type != KeyPress) return lookup;
  char buffer[64];
  KeySym keysym;
  int length;
  if (input_context_) {
    Status status;
    length = Xutf8LookupString(input_context_, key, buffer, sizeof(buffer), &keysym, &status);
    // With any other status the buffer holds no usable characters, for example when the text did
    // not fit, so the press yields no text.
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    lookup.text = Utf8ToUtf16(std::string(buffer, std::max(length, 0)));
  } else {
    length = XLookupString(key, buffer, sizeof(buffer), &keysym, nullptr);
    std::u16string text;
    // XLookupString gives Latin-1, whose byte values equal the code points. The unsigned cast
    // keeps 0xE9 from being sign-extended to 0xFFE9.
    for (int i = 0; i < length; ++i) text.push_back(static_cast<unsigned char>(buffer[i]));
    lookup.text = text;
  }
  return lookup;
}

void X11Window::HandleXEvent(XEvent* event) {
  ::Window target = event->xany.window;
  switch (event->type) {
    case Expose:
      // The server sends exposures in runs and counts down; one repaint at the last of them covers
      // the whole run.
      if (target == client_ && event->xexpose.count == 0) Invalidate();
      return;
    case ConfigureNotify:
      if (target != top_level_) return;
      if (event->xconfigure.width == top_width_ && event->xconfigure.height == top_height_) return;
      top_width_ = event->xconfigure.width;
      top_height_ = event->xconfigure.height;
      Relayout();
      return;
    case MapNotify:
      if (target != top_level_) return;
      if (has_focus_) XSetInputFocus(display_, top_level_, RevertToParent, CurrentTime);
      SetShown(true, hidden_);
      break;
    case UnmapNotify:
      if (target != top_level_) return;
      SetShown(false, hidden_);
      break;
    case PropertyNotify:
      // A window manager marks an iconified window that it keeps mapped.
      if (target == top_level_ && event->xproperty.atom == net_wm_state_) {
        SetShown(mapped_, ReadHiddenState());
      }
      return;
    case DestroyNotify:
      // Our own destroys unregister the window first: this one someone
      // else made.
      if (target == top_level_ && event->xdestroywindow.window == top_level_) {
        OnDestroyedFromOutside();
      }
      return;
    case ButtonPress:
      // A click on either window between pressing and releasing Alt means the key was not tapped
      // alone, so this comes before the target check.
      if (menu_bar_) menu_bar_->CancelAltTap();
      [[fallthrough]];
    case ButtonRelease:
    case MotionNotify:
      if (target != client_) return;
      break;
    case KeyPress:
    case KeyRelease:
      // While the menus are active every key is theirs.
      if (menu_bar_ && menu_bar_->TakeKeyEvent(&event->xkey)) return;
      // The input method sees the key before it is translated. When it takes the event, for
      // instance as part of a composition, no key message may follow.
      if (input_context_ && XFilterEvent(event, None)) return;
      break;
    default:
      break;
  }
  KeyLookup key;
  if (event->type == KeyPress || event->type == KeyRelease) key = LookUpKey(&event->xkey);
  for (const Message& message : translator_->Translate(*event, key)) {
    WndProc(target, message.message, message.wparam, message.lparam);
    if (!top_level_) return;  // the message closed the window
  }
}

// Mouse and key messages reach DefaultProc only when their handlers return false, while most
// others go there after their event has run. The zero check matters after Teardown, when both
// handles are zero and a zero target would match them.
int64_t X11Window::WndProc(::Window target, uint32_t message, uint64_t wparam, int64_t lparam) {
  if (!target || (target != top_level_ && target != client_)) {
    return DefaultProc(target, message, wparam, lparam);
  }
  // The range checks here and for keys rely on the message constants being numbered without
  // strangers in between.
  if (message >= kMsgMouseMove && message <= kMsgMouseHorizontalWheel) {
    return HandleMouse(message, wparam, lparam) ? 0 : DefaultProc(target, message, wparam, lparam);
  }
  if (message >= kMsgKeyDown && message <= kMsgLastKey) {
    return HandleKeyboard(message, wparam, lparam) ? 0 : DefaultProc(target, message, wparam, lparam);
  }
  UIEvent event(this);
  switch (message) {
    case kMsgDestroy:
      OnDestroy();
      break;
    case kMsgSize:
      OnResize(&event);
      break;
    case kMsgSetFocus:
      has_focus_ = true;
      OnGotFocus(&event);
      break;
    case kMsgKillFocus:
      has_focus_ = false;
      if (menu_bar_) menu_bar_->CancelAltTap();
      OnLostFocus(&event);
      break;
    case kMsgPaint:
      // A paint that arrives while another is running, nested or from a second thread, is dropped
      // instead of waiting, so a paint handler that triggers painting cannot recurse.
      if (!g_painting.exchange(true)) {
        OnPaint(&event);
        g_painting = false;
      }
      return 0;
    case kMsgClose:
      // With closing_ already set, X11Window::Close returns at once. OnClose therefore runs once
      // from here, and the DefaultProc call after the switch destroys the window.
      closing_ = true;
      Close();
      OnClose();
      break;
    case kMsgEraseBackground:
      return 0;
    case kMsgShowWindow:
    case kMsgActivateApp:
      if (wparam == 1) {
        OnVisible(&event);
      } else {
        OnHidden(&event);
      }
      break;
    case kMsgMenuCommand: {
      auto* popup = reinterpret_cast<MenuItem*>(static_cast<intptr_t>(lparam));
      MenuItem* item = nullptr;
      {
        // The lock covers only the lookup, and the handler runs after its release, so it can take
        // the lock itself. The index is checked because the popup may have lost items since the
        // choice was made.
        auto lock = LockMenuTree();
        if (popup && wparam < popup->child_count()) item = popup->child(wparam);
      }
      if (item) item->OnSelected(&event);
      break;
    }
    case kMsgTabletGestureQuery:
      return kTabletGestureFlags;
    default:
      break;
  }
  return DefaultProc(target, message, wparam, lparam);
}

int64_t X11Window::DefaultProc(::Window target, uint32_t message, uint64_t wparam,
                               int64_t lparam) {
  // Another window's messages are that window's business.
  if (!target || (target != top_level_ && target != client_)) return 0;
  switch (message) {
    case kMsgSysKeyDown:
    case kMsgSysKeyUp: {
      // The system keys open the menus (F10, Alt, Alt and a mnemonic).
      const bool alt = (lparam & kKeyAltDown) != 0;
      const bool down = message == kMsgSysKeyDown;
      // Bits 16 to 23 of lparam hold the scan code, and X keycodes lie 8 above it. A scan code of
      // 62 gives keycode 70.
      const auto keycode = static_cast<unsigned>(((lparam >> 16) & 0xFF) + 8);
      if (menu_bar_ && menu_bar_->HandleKey(static_cast<uint32_t>(wparam), alt, down, keycode)) return 0;
      // No window manager need be there to close on Alt+F4.
      if (down && wparam == kVkF4 && alt && top_level_) {
        return WndProc(top_level_, kMsgClose, 0, 0);
      }
      return 0;
    }
    case kMsgClose:
      Destroy();
      return 0;
    default:
      return 0;
  }
}

// The result tells WndProc whether the message is finished: true skips the default handling. An
// extra button other than 1 or 2 gives false.
bool X11Window::HandleMouse(uint32_t message, uint64_t wparam, int64_t lparam) {
  int32_t x = PointX(lparam), y = PointY(lparam);
  if (message == kMsgMouseWheel && client_) {
    // Screen coordinates, as the wheel message carries them.
    ::Window child;
    // Mouse events carry client coordinates, so the wheel's position is converted from the root
    // window to match the other messages.
    XTranslateCoordinates(display_, DefaultRootWindow(display_), client_, x, y, &x, &y, &child);
  }
  MouseButton button = MouseButton::kNone;
  int32_t dy = 0;
  switch (message) {
    case kMsgMouseMove:
      break;
    case kMsgLeftButtonDown:
    case kMsgLeftButtonUp:
      button = MouseButton::kLeft;
      break;
    case kMsgRightButtonDown:
    case kMsgRightButtonUp:
      button = MouseButton::kRight;
      break;
    case kMsgMiddleButtonDown:
    case kMsgMiddleButtonUp:
      button = MouseButton::kMiddle;
      break;
    case kMsgMouseWheel:
      dy = HighWord(wparam);
      break;
    case kMsgExtraButtonDown:
    case kMsgExtraButtonUp:
      switch (HighWord(wparam)) {
        case 1: button = MouseButton::kX1; break;
        case 2: button = MouseButton::kX2; break;
        default: return false;
      }
      break;
    default:
      return true;  // double clicks and the horizontal wheel: no event
  }
  MouseEvent event(this, button, x, y, 0, dy);
  switch (message) {
    case kMsgMouseMove:
      OnMouseMove(&event);
      break;
    case kMsgLeftButtonDown:
    case kMsgRightButtonDown:
    case kMsgMiddleButtonDown:
    case kMsgExtraButtonDown:
      OnMouseDown(&event);
      break;
    case kMsgMouseWheel:
      OnMouseWheel(&event);
      break;
    // Only button releases are left here, because the first switch has already returned for
    // messages that raise no event.
    default:
      OnMouseUp(&event);
      break;
  }
  return event.is_handled();
}

// For system keys the false result matters: it sends them on to DefaultProc, where they open menus
// or close the window. For the others the listener decides by marking the event handled.
bool X11Window::HandleKeyboard(uint32_t message, uint64_t wparam, int64_t lparam) {
  (void)lparam;
  KeyEvent event(this, static_cast<int32_t>(wparam));
  switch (message) {
    case kMsgKeyDown:
      OnKeyDown(&event);
      break;
    case kMsgKeyUp:
      OnKeyUp(&event);
      break;
    case kMsgChar:
      OnKeyChar(&event);
      break;
    default:
      return false;  // system keys and dead characters
  }
  return event.is_handled();
}

// A finite positive setting wins over the measured size. Otherwise a screen 1920 pixels and 508 mm
// wide gives 1920 * 25.4 / 508 = 96. Displays can report a width of 0 mm, and the check avoids
// dividing by it.
double DpiFrom(const char* xft_dpi, int width_pixels, int width_mm) {
  // A decimal reading only: "inf", "nan" and hexadecimal are no DPI, and the
  // locale must not change what the resource means.
  double dpi = vlq::util::ParseDouble(xft_dpi);
  if (std::isfinite(dpi) && dpi > 0) return dpi;
  if (width_pixels > 0 && width_mm > 0) return width_pixels * 25.4 / width_mm;
  return 96.0;
}

double GetDisplayDpi(Display* display) {
  int screen = DefaultScreen(display);
  return DpiFrom(XGetDefault(display, "Xft", "dpi"), DisplayWidth(display, screen),
                 DisplayWidthMM(display, screen));
}

}  // namespace cvr::ui
