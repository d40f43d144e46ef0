/*
 * Turns one X event at a time into zero or more window messages, in the order the caller should
 * deliver them. Key events pass through keysym ranges and a table, and the code found for a press
 * is kept per keycode so that the release can reuse it. Mouse buttons have a table of their own,
 * wheel steps are computed, and focus and client events are filtered before they become a message.
 * The kept key codes are the one thing that changes between calls, so a single translator has to
 * see a window's key events in the order they came.
 */
#include "calvora/ui/x11_messages.h"

#include <X11/keysym.h>

namespace cvr::ui {
namespace {

struct KeyName {
  KeySym keysym;
  uint32_t vk;
};

// Holds the keysyms that LookUp can't compute from a range. Several keysyms may share a code:
// XK_ISO_Left_Tab, which X layouts commonly give for Shift+Tab, is still the Tab key, 0x09.
constexpr KeyName kKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},        {XK_ISO_Left_Tab, 0x09},  {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},  {XK_Pause, 0x13},      {XK_Caps_Lock, 0x14},     {XK_Escape, 0x1B},
    {XK_space, 0x20},     {XK_Prior, 0x21},      {XK_Next, 0x22},          {XK_End, 0x23},
    {XK_Home, 0x24},      {XK_Left, 0x25},       {XK_Up, 0x26},            {XK_Right, 0x27},
    {XK_Down, 0x28},      {XK_Print, 0x2C},      {XK_Insert, 0x2D},        {XK_Delete, 0x2E},
    {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10},    {XK_Control_L, 0x11},     {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},      {XK_Super_L, 0x5B},       {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},      {XK_Num_Lock, 0x90},   {XK_Scroll_Lock, 0x91},   {XK_grave, 0xC0},
    {XK_minus, 0xBD},     {XK_equal, 0xBB},      {XK_bracketleft, 0xDB},   {XK_bracketright, 0xDD},
    {XK_backslash, 0xDC}, {XK_semicolon, 0xBA},  {XK_apostrophe, 0xDE},    {XK_comma, 0xBC},
    {XK_period, 0xBE},    {XK_slash, 0xBF},
    // The keypad without NumLock.
    {XK_KP_Home, 0x24},   {XK_KP_Up, 0x26},      {XK_KP_Prior, 0x21},      {XK_KP_Left, 0x25},
    {XK_KP_Begin, 0x0C},  {XK_KP_Right, 0x27},   {XK_KP_End, 0x23},        {XK_KP_Down, 0x28},
    {XK_KP_Next, 0x22},   {XK_KP_Insert, 0x2D},  {XK_KP_Delete, 0x2E},
    // The keypad's operators, with or without NumLock.
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},   {XK_KP_Separator, 0x6C},  {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},  {XK_KP_Divide, 0x6F},
};

struct ButtonMessages {
  unsigned button;
  uint32_t down;
  uint32_t up;
  uint64_t wparam;  // which extra button
};

constexpr ButtonMessages kButtons[] = {
    {1, kMsgLeftButtonDown, kMsgLeftButtonUp, 0},
    {2, kMsgMiddleButtonDown, kMsgMiddleButtonUp, 0},
    {3, kMsgRightButtonDown, kMsgRightButtonUp, 0},
    {8, kMsgExtraButtonDown, kMsgExtraButtonUp, uint64_t{1} << 16},
    {9, kMsgExtraButtonDown, kMsgExtraButtonUp, uint64_t{2} << 16},
};

bool IsKeypad(KeySym keysym) { return keysym >= XK_KP_Space && keysym <= XK_KP_9; }

// Letters of both cases map to one code, so XK_c and XK_C each give 0x41 + 2 = 0x43. The range
// tests rely on X numbering these keysyms consecutively.
uint32_t LookUp(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return 0x41 + static_cast<uint32_t>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return 0x41 + static_cast<uint32_t>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return 0x30 + static_cast<uint32_t>(keysym - XK_0);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return 0x60 + static_cast<uint32_t>(keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F24) return 0x70 + static_cast<uint32_t>(keysym - XK_F1);
  for (const KeyName& key : kKeys) {
    if (key.keysym == keysym) return key.vk;
  }
  return 0;
}

// Alt keys and F10 are the desktop's system keys: listeners never see them.
bool IsSystemKey(KeySym base, unsigned int state) {
  // X reports the modifiers as they were just before the event, so a press of Alt itself comes
  // without Mod1 and has to be recognised by its keysym.
  return (state & Mod1Mask) || base == XK_F10 || base == XK_Alt_L || base == XK_Alt_R;
}

int64_t KeyParam(const XKeyEvent& key, bool alt, bool release) {
  // Bit 0 is a repeat count of one, and bits 16 to 23 hold the keycode less 8, the lowest X
  // keycode. Keycode 40 gives 32 << 16 | 1 = 0x200001.
  int64_t lparam = 1 | (static_cast<int64_t>((key.keycode - 8) & 0xFF) << 16);
  if (alt) lparam |= kKeyAltDown;
  if (release) lparam |= (int64_t{1} << 30) | (int64_t{1} << 31);
  return lparam;
}

}  // namespace

uint32_t VirtualKeyFor(KeySym base, KeySym second, unsigned int state) {
  if (IsKeypad(base) && (state & Mod2Mask) && IsKeypad(second)) return LookUp(second);
  return LookUp(base);
}

std::vector<Message> XMessageTranslator::Translate(const XEvent& event, const KeyLookup& key) {
  std::vector<Message> out;
  switch (event.type) {
    case KeyPress: {
      const XKeyEvent& k = event.xkey;
      bool system = IsSystemKey(key.base, k.state);
      bool alt = (k.state & Mod1Mask) != 0;
      int64_t lparam = KeyParam(k, alt, false);
      uint32_t vk = VirtualKeyFor(key.base, key.second, k.state);
      // Stored even when it is 0, so that an unknown key doesn't leave an older code behind for
      // its release.
      pressed_[k.keycode & 0xFF] = vk;
      if (vk) out.push_back({system ? kMsgSysKeyDown : kMsgKeyDown, vk, lparam});
      // Independent of vk: a key without a code can still type. A character outside the basic
      // plane gives two messages, one for each surrogate.
      for (char16_t unit : key.text) {
        if (unit == 0x7F) continue;  // Delete types nothing
        out.push_back({system ? kMsgSysChar : kMsgChar, unit, lparam});
      }
      break;
    }
    case KeyRelease: {
      const XKeyEvent& k = event.xkey;
      uint32_t& pressed = pressed_[k.keycode & 0xFF];
      uint32_t vk = pressed ? pressed : VirtualKeyFor(key.base, key.second, k.state);
      pressed = 0;
      // Judged by the modifiers at the release: if Alt was let go first, the letter's release is
      // an ordinary key-up.
      bool system = IsSystemKey(key.base, k.state);
      if (vk) {
        out.push_back({system ? kMsgSysKeyUp : kMsgKeyUp, vk,
                       KeyParam(k, (k.state & Mod1Mask) != 0, true)});
      }
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      bool press = event.type == ButtonPress;
      for (const ButtonMessages& button : kButtons) {
        if (button.button == b.button) {
          out.push_back({press ? button.down : button.up, button.wparam, PackPoint(b.x, b.y)});
        }
      }
      // The wheels only press, and their messages carry screen coordinates.
      if (press && b.button >= 4 && b.button <= 7) {
        bool positive = b.button == 4 || b.button == 7;
        // The cast keeps a negative step within 16 bits: -120 becomes 0xFF88, and the shift leaves
        // nothing above bit 31.
        uint64_t delta = static_cast<uint16_t>(positive ? 120 : -120);
        out.push_back({b.button <= 5 ? kMsgMouseWheel : kMsgMouseHorizontalWheel, delta << 16,
                       PackPoint(b.x_root, b.y_root)});
      }
      break;
    }
    case MotionNotify:
      out.push_back({kMsgMouseMove, 0, PackPoint(event.xmotion.x, event.xmotion.y)});
      break;
    case FocusIn:
    case FocusOut: {
      const XFocusChangeEvent& f = event.xfocus;
      // Grabs (our own drop-downs) and moves inside the window change nothing.
      if (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) break;
      // NotifyPointer only says that the pointer is inside the window while the focus is
      // elsewhere.
      if (f.detail == NotifyInferior || f.detail == NotifyPointer) break;
      out.push_back({event.type == FocusIn ? kMsgSetFocus : kMsgKillFocus, 0, 0});
      break;
    }
    case MapNotify:
      out.push_back({kMsgShowWindow, 1, 0});
      break;
    case UnmapNotify:
      out.push_back({kMsgShowWindow, 0, 0});
      break;
    case ConfigureNotify:
      out.push_back({kMsgSize, 0, PackPoint(event.xconfigure.width, event.xconfigure.height)});
      break;
    case ClientMessage:
      // The data is a union, so the format is checked before it is read as longs.
      if (event.xclient.message_type == wm_protocols_ && event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window_) {
        out.push_back({kMsgClose, 0, 0});
      }
      break;
    case DestroyNotify:
      out.push_back({kMsgDestroy, 0, 0});
      break;
    default:
      break;
  }
  return out;
}

}  // namespace cvr::ui
