/*
 * Draws a menu bar and its drop-downs with core X calls and turns pointer and key events into menu
 * commands. Handlers first change state_, which holds the open title, levels and rows; Sync then
 * makes the windows, grabs and painting match it, and a chosen command runs last, through Finish.
 * While menus are open the strip grabs pointer and keyboard, so hits are worked out in screen
 * coordinates. The menu tree is not owned here and is read under LockMenuTree.
 */
#include "calvora/ui/x11_menu_bar.h"

#include <X11/Xutil.h>

#include <algorithm>

#include "calvora/ui/menu_layout.h"
#include "calvora/ui/x11_messages.h"

namespace cvr::ui {
namespace {

namespace layout = menu_layout;

// How long the pointer rests on a row before its submenu opens (or another
// row's closes).
constexpr uint64_t kSubmenuDelayMs = 250;

// The core fonts speak Latin-1.
std::string ToLatin1(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

bool IsPopup(const MenuItem& item) { return item.type() == MenuItem::Type::kPopup; }

}  // namespace

// The loop's display must be open already. alive_ points at this bar; delayed hover posts hold it
// weakly and so learn when the bar is gone.
X11MenuBar::X11MenuBar(X11Loop* loop, ::Window parent, CommandHandler on_command,
                       KeyHandler pass_key)
    : loop_(loop),
      display_(loop->display()),
      on_command_(std::move(on_command)),
      pass_key_(std::move(pass_key)),
      alive_(std::make_shared<X11MenuBar*>(this)) {
  background_ = Pixel(0xF0F0F0);
  text_ = Pixel(0x000000);
  highlight_ = Pixel(0x3178C6);
  highlight_text_ = Pixel(0xFFFFFF);
  rule_ = Pixel(0xA0A0A0);
  XSetWindowAttributes attributes = {};
  // Presses suffice here: while menus are open, motion and releases come to the strip through the
  // pointer grab.
  attributes.background_pixel = background_;
  attributes.event_mask = ExposureMask | ButtonPressMask;
  strip_ = XCreateWindow(display_, parent, 0, 0, 1, layout::kStripHeight, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  gc_ = XCreateGC(display_, strip_, 0, nullptr);
  font_ = XLoadQueryFont(display_, "fixed");
  // Without the font the GC keeps its default one, and Measure and the painting fall back to fixed
  // sizes.
  if (font_) XSetFont(display_, gc_, font_->fid);
  loop_->AddHandler(strip_, this);
}

// The menus close first, while the GC and font that Sync paints with still exist. If the strip is
// visible Sync also reads bar_, so the tree must still be alive.
X11MenuBar::~X11MenuBar() {
  CloseMenus(state_);
  Sync();
  if (font_) XFreeFont(display_, font_);
  XFreeGC(display_, gc_);
  if (strip_) {
    loop_->RemoveHandler(strip_);
    XDestroyWindow(display_, strip_);
  }
}

::Window X11MenuBar::drop_down(size_t level) const {
  return level < drop_downs_.size() ? drop_downs_[level].window : 0;
}

// X colours have 16 bits a channel. Multiplying by 0x101 repeats the byte, so 0xFF becomes 0xFFFF
// and 0x78 becomes 0x7878. Gives pixel 0 when the colour cannot be allocated.
unsigned long X11MenuBar::Pixel(unsigned rgb) {
  XColor color = {};
  color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
  color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
  color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  Colormap colormap = DefaultColormap(display_, DefaultScreen(display_));
  return XAllocColor(display_, colormap, &color) ? color.pixel : 0;
}

// Measures the same Latin-1 bytes that DrawLabel draws. Without a font each counts 6 pixels, so
// four characters make 24.
int X11MenuBar::Measure(const std::wstring& text) const {
  std::string bytes = ToLatin1(text);
  if (!font_) return 6 * static_cast<int>(bytes.size());
  return XTextWidth(font_, bytes.data(), static_cast<int>(bytes.size()));
}

// Title i spans edges[i] to edges[i + 1], so there is one edge more than titles, and a lone 0
// without a bar. PaintStrip and OpenWindow call this holding the menu lock, which one thread must
// therefore be able to take twice.
std::vector<int> X11MenuBar::StripEdges() const {
  auto lock = LockMenuTree();
  if (!bar_) return {0};
  return layout::StripEdges(*bar_, [this](const std::wstring& t) { return Measure(t); });
}

void X11MenuBar::SetBar(MenuItem* bar) {
  // The old bar must still exist here: Sync paints the visible strip from it.
  CloseMenus(state_);
  Sync();
  bar_ = bar;
  SetVisible(bar != nullptr);
}

void X11MenuBar::SetVisible(bool visible) {
  if (!bar_ || !strip_) visible = false;
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    XMapRaised(display_, strip_);
  } else {
    // visible_ is already false, so Sync leaves the strip unpainted.
    CloseMenus(state_);
    Sync();
    XUnmapWindow(display_, strip_);
  }
}

void X11MenuBar::SetWidth(int width) {
  // X refuses a window of zero width.
  width_ = width > 0 ? width : 1;
  if (strip_) XResizeWindow(display_, strip_, width_, layout::kStripHeight);
}

// For a strip the server has already destroyed. strip_ becomes 0 before Sync, so no later request
// names the dead window. The drop-downs are children of the root window and still have to be
// closed here.
void X11MenuBar::ForgetDestroyedStrip() {
  if (strip_) loop_->RemoveHandler(strip_);
  strip_ = 0;
  visible_ = false;
  CloseMenus(state_);
  Sync();
}

// Measures the open drop-downs anew and repaints everything. They keep their places, and their
// popups must still be in the tree.
void X11MenuBar::Refresh() {
  {
    auto lock = LockMenuTree();
    auto measure = [this](const std::wstring& t) { return Measure(t); };
    for (DropDown& drop_down : drop_downs_) {
      drop_down.width = layout::DropDownWidth(*drop_down.popup, measure);
      drop_down.height = layout::DropDownHeight(*drop_down.popup);
      XResizeWindow(display_, drop_down.window, drop_down.width, drop_down.height);
    }
  }
  PaintAll();
}

// Draws one text, with a line under its mnemonic if it has one and mnemonics is set. The line runs
// between the widths of the text before and through that character: without a font, index 1 gives
// x + 6 to x + 11.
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
  if (!visible_ || !strip_) return;
  XSetForeground(display_, gc_, background_);
  XFillRectangle(display_, strip_, gc_, 0, 0, width_, layout::kStripHeight);
  auto lock = LockMenuTree();
  auto edges = StripEdges();
  // Centres the font: its top is (height - ascent - descent) / 2, and adding the ascent gives this
  // baseline.
  int baseline = font_ ? (layout::kStripHeight + font_->ascent - font_->descent) / 2 : 14;
  for (size_t i = 0; i < bar_->child_count(); ++i) {
    bool selected = static_cast<int>(i) == state_.title;
    if (selected) {
      XSetForeground(display_, gc_, highlight_);
      XFillRectangle(display_, strip_, gc_, edges[i], 0, edges[i + 1] - edges[i], layout::kStripHeight);
    }
    XSetForeground(display_, gc_, selected ? highlight_text_ : text_);
    DrawLabel(strip_, edges[i] + layout::kPadding, baseline, bar_->child(i)->text(), true);
  }
}

// Paints from back to front: background, rows, frame. A highlighted of -1 lights no row.
void X11MenuBar::PaintDropDown(const DropDown& drop_down, int highlighted) {
  auto lock = LockMenuTree();
  const MenuItem& popup = *drop_down.popup;
  const int width = drop_down.width;
  XSetForeground(display_, gc_, background_);
  XFillRectangle(display_, drop_down.window, gc_, 0, 0, width, drop_down.height);
  int ascent = font_ ? font_->ascent : 10, descent = font_ ? font_->descent : 3;
  for (size_t i = 0; i < popup.child_count(); ++i) {
    const MenuItem& item = *popup.child(i);
    int top = layout::DropDownRowTop(popup, i);
    if (item.type() == MenuItem::Type::kSeparator) {
      XSetForeground(display_, gc_, rule_);
      int y = top + layout::kSeparatorHeight / 2;
      XDrawLine(display_, drop_down.window, gc_, 4, y, width - 5, y);
      continue;
    }
    bool lit = static_cast<int>(i) == highlighted;
    if (lit) {
      XSetForeground(display_, gc_, highlight_);
      XFillRectangle(display_, drop_down.window, gc_, 0, top, width, layout::kRowHeight);
    }
    XSetForeground(display_, gc_, lit ? highlight_text_ : text_);
    int baseline = top + (layout::kRowHeight + ascent - descent) / 2;
    auto [label, hotkey] = layout::SplitMenuText(item);
    DrawLabel(drop_down.window, layout::kPadding, baseline, label, true);
    // The hotkey is aligned to the right padding and drawn as it stands, with no mnemonic looked
    // for.
    if (!hotkey.empty()) {
      DrawLabel(drop_down.window, width - layout::kPadding - Measure(hotkey), baseline, hotkey, false);
    }
    if (IsPopup(item)) {
      // A small arrow: this row opens a submenu.
      const int tip = width - layout::kPadding;
      const int middle = top + layout::kRowHeight / 2;
      XPoint arrow[3] = {{short(tip - 4), short(middle - 4)},
                         {short(tip), short(middle)},
                         {short(tip - 4), short(middle + 4)}};
      XFillPolygon(display_, drop_down.window, gc_, arrow, 3, Convex, CoordModeOrigin);
    }
  }
  // Drawn last, so a lit row does not cover the frame. XDrawRectangle covers one pixel more than
  // the width and height it is given, hence the - 1.
  XSetForeground(display_, gc_, rule_);
  XDrawRectangle(display_, drop_down.window, gc_, 0, 0, width - 1, drop_down.height - 1);
}

void X11MenuBar::PaintAll() {
  PaintStrip();
  for (size_t i = 0; i < drop_downs_.size() && i < state_.levels.size(); ++i) {
    PaintDropDown(drop_downs_[i], state_.levels[i].row);
  }
}

void X11MenuBar::UpdateStripOrigin() {
  if (!strip_) return;
  ::Window child;
  // A round trip that gives the strip's place on the screen. When the parent moves, the two values
  // are stale until the next call.
  XTranslateCoordinates(display_, strip_, DefaultRootWindow(display_), 0, 0, &strip_x_, &strip_y_,
                        &child);
}

void X11MenuBar::Grab() {
  if (grabbed_ || !strip_) return;
  grabbed_ = true;
  // Every pointer event comes to the strip, in its coordinates: HitTest
  // tells which menu window, if any, lies under it.
  XGrabPointer(display_, strip_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XGrabKeyboard(display_, strip_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // A key the window saw go down but not come up was let go of elsewhere
  // unless the server still holds it.
  char held[32];
  XQueryKeymap(display_, held);
  // The server's map has one bit per keycode: 38 is byte 4, bit 6.
  for (size_t code = 0; code < window_presses_.size(); ++code) {
    if (!(held[code / 8] & (1 << (code % 8)))) window_presses_.reset(code);
  }
}

void X11MenuBar::Ungrab() {
  if (!grabbed_) return;
  grabbed_ = false;
  XUngrabPointer(display_, CurrentTime);
  XUngrabKeyboard(display_, CurrentTime);
}

// Appends the window of one level to drop_downs_, so the level above must have its window already;
// Sync opens them in rising order.
void X11MenuBar::OpenWindow(size_t level) {
  DropDown drop_down = {};
  {
    auto lock = LockMenuTree();
    drop_down.popup = state_.levels[level].popup;
    drop_down.width = layout::DropDownWidth(*drop_down.popup, [this](const std::wstring& t) { return Measure(t); });
    drop_down.height = layout::DropDownHeight(*drop_down.popup);
    Screen* screen = DefaultScreenOfDisplay(display_);
    if (level == 0) {
      std::vector<int> edges = StripEdges();
      drop_down.x = strip_x_ + (state_.title >= 0 && size_t(state_.title) < edges.size() ? edges[state_.title] : 0);
      drop_down.y = strip_y_ + layout::kStripHeight;
      drop_down.x = std::min(drop_down.x, WidthOfScreen(screen) - drop_down.width);
    } else {
      // Beside the row that opened it, on the left when the right is full.
      const DropDown& parent = drop_downs_[level - 1];
      // The frames overlap by a pixel: a parent at 100 and 80 wide puts this one at 179. Moved to
      // the left, a drop-down 60 wide lies at 41.
      drop_down.x = parent.x + parent.width - 1;
      drop_down.y = parent.y + layout::DropDownRowTop(*parent.popup, state_.levels[level - 1].row);
      if (drop_down.x + drop_down.width > WidthOfScreen(screen)) drop_down.x = parent.x - drop_down.width + 1;
    }
    // Clamped to 0 last, so a menu larger than the screen shows its top left corner.
    drop_down.x = std::max(drop_down.x, 0);
    drop_down.y = std::max(0, std::min(drop_down.y, HeightOfScreen(screen) - drop_down.height));
  }
  XSetWindowAttributes attributes = {};
  // Keeps the window manager from placing or decorating the menu.
  attributes.override_redirect = True;
  attributes.background_pixel = background_;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask | KeyReleaseMask;
  drop_down.window = XCreateWindow(display_, DefaultRootWindow(display_), drop_down.x, drop_down.y,
                                   drop_down.width, drop_down.height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                   &attributes);
  loop_->AddHandler(drop_down.window, this);
  XMapRaised(display_, drop_down.window);
  drop_downs_.push_back(drop_down);
}

void X11MenuBar::CloseWindowsFrom(size_t level) {
  // Deepest first, so the windows left still match the first levels. Pointers into drop_downs_ to
  // a removed entry, such as the one HandleXEvent holds, are invalid afterwards.
  while (drop_downs_.size() > level) {
    loop_->RemoveHandler(drop_downs_.back().window);
    XDestroyWindow(display_, drop_downs_.back().window);
    drop_downs_.pop_back();
  }
}

// Makes windows and grabs follow state_. It must run after each change to the levels, since other
// methods index drop_downs_ and state_.levels with the same number.
void X11MenuBar::Sync() {
  if (!state_.active()) hover_opened_title_ = -1;
  if (state_.active() && !grabbed_) {
    // Comes before the windows open, because the first drop-down is placed from strip_x_ and
    // strip_y_.
    UpdateStripOrigin();
    Grab();
  }
  // Levels whose drop-down changed go, with everything deeper.
  size_t keep = 0;
  while (keep < drop_downs_.size() && keep < state_.levels.size() &&
         drop_downs_[keep].popup == state_.levels[keep].popup) {
    ++keep;
  }
  // With windows for popups A, B and levels A, C, keep is 1: B's window goes and C's opens.
  CloseWindowsFrom(keep);
  for (size_t level = keep; level < state_.levels.size(); ++level) OpenWindow(level);
  if (!state_.active()) Ungrab();
  PaintAll();
  // A round trip: once the loop goes on, the server knows the new windows,
  // and events other clients send them arrive.
  XSync(display_, False);
}

void X11MenuBar::Finish(const MenuOutcome& outcome) {
  // Menus that closed give up their grabs before the command runs, so a window it opens can get
  // input.
  Sync();
  if (!outcome.popup) return;
  // The command may close the window and with it this bar.
  CommandHandler on_command = on_command_;
  // This bar may be gone once the call returns, so neither this method nor its callers touch a
  // member afterwards.
  on_command(outcome.popup, outcome.index);
}

bool X11MenuBar::HandleKey(uint32_t virtual_key, bool alt, bool down, unsigned keycode) {
  if (!bar_ || !visible_) return false;
  MenuOutcome outcome;
  {
    auto lock = LockMenuTree();
    outcome = keyboard_.Key(*bar_, state_, virtual_key, alt, down);
  }
  // A release clears the mark even when the menus do not take it.
  if (!down) taken_presses_.reset(keycode & 0xFF);
  if (!outcome.taken) return false;  // the menus stayed closed
  if (down) {
    // A system key the window passed on: its press is the menus' after all.
    taken_presses_.set(keycode & 0xFF);
    window_presses_.reset(keycode & 0xFF);
  }
  Finish(outcome);
  return true;
}

void X11MenuBar::Close() {
  if (!state_.active()) return;
  CloseMenus(state_);
  Sync();
}

// Decides who gets a key event: true keeps it here, false has HandleXEvent hand it to pass_key_.
// taken_presses_ and window_presses_ remember by keycode who got each press, so that its release
// goes the same way even if the menus opened or closed in between.
bool X11MenuBar::TakeKeyEvent(XKeyEvent* key) {
  const bool down = key->type == KeyPress;
  const size_t code = key->keycode & 0xFF;
  // A key held since before the menus took the keyboard is released to
  // the window, which saw it go down.
  if (!down && !taken_presses_.test(code)) {
    window_presses_.reset(code);
    return false;
  }
  if (!state_.active()) {
    if (down) {
      // The window gets this press, a repeat of one the menus took
      // included: the release is the window's.
      taken_presses_.reset(code);
      window_presses_.set(code);
      return false;
    }
    // The press was the menus' and may have closed them. The window did not see it, so it does not
    // get the release either.
    taken_presses_.reset(code);
    return true;
  }
  // While such a key stays down the server repeats its press: the repeats
  // are nobody's, and its release stays the window's.
  if (down && window_presses_.test(code)) return true;
  uint32_t vk = VirtualKeyFor(XLookupKeysym(key, 0), XLookupKeysym(key, 1), key->state);
  // The result is dropped: with menus open the window gets no such key, whether or not the menus
  // use it.
  HandleKey(vk, (key->state & Mod1Mask) != 0, down, key->keycode);
  return true;
}

// Takes screen coordinates and relies on the origin from the last UpdateStripOrigin. The index is
// the level of a drop-down or the title on the strip; HandlePointer checks the latter for a
// negative value.
X11MenuBar::Hit X11MenuBar::HitTest(int x, int y) const {
  Hit hit;
  // Deeper drop-downs lie over the ones that opened them.
  for (size_t i = drop_downs_.size(); i-- > 0;) {
    const DropDown& d = drop_downs_[i];
    if (x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height) {
      hit.where = Hit::Where::kDropDown;
      hit.index = static_cast<int>(i);
      auto lock = LockMenuTree();
      hit.row = layout::DropDownRowAt(*d.popup, y - d.y);
      return hit;
    }
  }
  if (visible_ && x >= strip_x_ && x < strip_x_ + width_ && y >= strip_y_ &&
      y < strip_y_ + layout::kStripHeight) {
    hit.where = Hit::Where::kStrip;
    hit.index = layout::StripItemAt(StripEdges(), x - strip_x_);
  }
  return hit;
}

// Serves the strip and the drop-downs, told apart by window. After HandlePointer, or a
// TakeKeyEvent that returned true, drop_down may point at a closed entry and the bar itself may be
// gone, so nothing here uses either.
void X11MenuBar::HandleXEvent(XEvent* event) {
  const ::Window target = event->xany.window;
  const DropDown* drop_down = nullptr;
  for (const DropDown& d : drop_downs_) {
    if (d.window == target) drop_down = &d;
  }
  if (!drop_down && (!strip_ || target != strip_)) return;
  // Where the window lies on the screen: events carry its coordinates.
  int origin_x = drop_down ? drop_down->x : strip_x_;
  int origin_y = drop_down ? drop_down->y : strip_y_;
  switch (event->type) {
    case Expose:
      // More parts of the exposure follow; the whole window is painted once, on the last.
      if (event->xexpose.count != 0) break;
      if (!drop_down) {
        PaintStrip();
      } else {
        size_t level = static_cast<size_t>(drop_down - drop_downs_.data());
        PaintDropDown(*drop_down, level < state_.levels.size() ? state_.levels[level].row : -1);
      }
      break;
    case ButtonPress:
    case ButtonRelease:
      // The strip may have moved since the menus were last open, and Sync refreshes the origin
      // only when they open.
      if (!drop_down && !state_.active()) {
        UpdateStripOrigin();
        origin_x = strip_x_;
        origin_y = strip_y_;
      }
      HandlePointer(event->type, event->xbutton.button, origin_x + event->xbutton.x,
                    origin_y + event->xbutton.y);
      break;
    case MotionNotify:
      HandlePointer(MotionNotify, 0, origin_x + event->xmotion.x, origin_y + event->xmotion.y);
      break;
    case KeyPress:
    case KeyRelease:
      if (!TakeKeyEvent(&event->xkey) && pass_key_) pass_key_(event);
      break;
    default:
      break;
  }
}

// Applies one pointer event to state_ under the lock and lets Finish act on it afterwards. Presses
// open and close menus, and a release on a plain row runs its command, so pressing a title,
// dragging and letting go works. Motion counts only while a drop-down is open.
void X11MenuBar::HandlePointer(int type, unsigned button, int x, int y) {
  if (!bar_) return;
  const Hit hit = HitTest(x, y);
  const MenuState before = state_;
  MenuOutcome outcome;
  {
    auto lock = LockMenuTree();
    const bool on_title = hit.where == Hit::Where::kStrip && hit.index >= 0;
    // Valid only until the levels change. The index fits because Sync keeps one window per level.
    const MenuState::Level* level =
        hit.where == Hit::Where::kDropDown ? &state_.levels[hit.index] : nullptr;
    const bool on_row = level && IsSelectableRow(*level->popup, hit.row);
    const bool on_submenu_row = on_row && IsPopup(*level->popup->child(hit.row));
    if (type == ButtonPress) {
      keyboard_.CancelAltTap();
      if (on_title && button == Button1) {
        // A title that is itself a command runs on the press, with the bar as its popup.
        if (bar_->child(hit.index)->type() == MenuItem::Type::kString) {
          CloseMenus(state_);
          outcome.popup = bar_;
          outcome.index = static_cast<size_t>(hit.index);
        } else if (state_.mode == MenuState::Mode::kOpen && state_.title == hit.index) {
          // A second click on the open title closes it; the first click on
          // a title a hover opened keeps it.
          if (hover_opened_title_ != hit.index) CloseMenus(state_);
        } else {
          OpenTitle(*bar_, state_, hit.index, false);
        }
        hover_opened_title_ = -1;
      } else if (on_submenu_row) {
        state_.levels[hit.index].row = hit.row;
        // A press opens the submenu at once, without the hover delay.
        OpenSubmenu(state_, size_t(hit.index), false);
      } else if (!level && !on_title && state_.active()) {
        CloseMenus(state_);  // a click outside the menus
      }
    } else if (type == ButtonRelease) {
      if (on_row && !on_submenu_row && button == Button1) {
        // Fetched before CloseMenus, because level points into the state that it changes.
        MenuItem* popup = level->popup;
        CloseMenus(state_);
        outcome.popup = popup;
        outcome.index = static_cast<size_t>(hit.row);
      }
    } else if (state_.mode == MenuState::Mode::kOpen) {
      if (on_title && hit.index != state_.title) {
        // Moving along the strip with a drop-down open switches to that title.
        OpenTitle(*bar_, state_, hit.index, false);
        hover_opened_title_ = hit.index;
      } else if (level) {
        // On its way to a submenu the pointer may cross other rows of the parent. Arriving sets
        // the parent's row back, and the new generation voids the post that would have closed the
        // submenu.
        if (RestoreAnchors(size_t(hit.index))) ++hover_generation_;
        HoverRow(size_t(hit.index), on_row ? hit.row : -1);
      } else if (!on_title) {
        // Off the menus: the submenus stay as they are and the last
        // drop-down shows no row.
        RestoreAnchors(state_.levels.size());
        state_.levels.back().row = -1;
        ++hover_generation_;
      }
    }
  }
  // Motion within one row changes nothing; returning here spares the repaint and round trip of
  // Sync.
  if (state_ == before && !outcome.popup) return;
  Finish(outcome);
}

// Sets each level above the given one back to the row whose submenu is open. If level 0 shows row
// 4 while its child 2 is the popup of level 1, a call with 1 sets row 2 and returns true. The last
// open level has no submenu and is left alone.
bool X11MenuBar::RestoreAnchors(size_t level) {
  bool changed = false;
  for (size_t k = 0; k < level && k + 1 < state_.levels.size(); ++k) {
    const MenuItem& popup = *state_.levels[k].popup;
    for (size_t i = 0; i < popup.child_count(); ++i) {
      if (popup.child(i) == state_.levels[k + 1].popup && state_.levels[k].row != int(i)) {
        state_.levels[k].row = int(i);
        changed = true;
      }
    }
  }
  return changed;
}

void X11MenuBar::HoverRow(size_t level, int row) {
  // The same row again leaves the running delay alone rather than restarting it.
  if (state_.levels[level].row == row) return;
  state_.levels[level].row = row;
  // A rest on the row opens its submenu, or closes another row's.
  const uint64_t generation = ++hover_generation_;
  std::weak_ptr<X11MenuBar*> alive = alive_;
  // The post is not cancelled; it carries its generation, and a later hover makes it void. A row
  // of -1 is posted too: resting where no row can be chosen closes the submenu.
  loop_->PostDelayed(
      [alive, generation, level, row] {
        if (auto bar = alive.lock()) (*bar)->OnHoverSettled(generation, level, row);
      },
      kSubmenuDelayMs);
}

void X11MenuBar::OnHoverSettled(uint64_t generation, size_t level, int row) {
  // Acts only if the pointer still rests where it did: same generation, level still open, same
  // row.
  if (generation != hover_generation_ || level >= state_.levels.size() ||
      state_.levels[level].row != row) {
    return;
  }
  {
    auto lock = LockMenuTree();
    const bool opens = row >= 0 && IsPopup(*state_.levels[level].popup->child(row));
    // Already open for this row: nothing to change.
    if (opens && level + 1 < state_.levels.size() &&
        state_.levels[level + 1].popup == state_.levels[level].popup->child(row)) {
      return;
    }
    // Submenus of other rows go first, so that the one opened next lies directly below this level.
    KeepLevels(state_, level + 1);
    if (opens) OpenSubmenu(state_, level, false);
  }
  Sync();
}

}  // namespace cvr::ui
