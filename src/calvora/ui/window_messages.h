#pragma once

#include <cstdint>
#include <ostream>

namespace cvr::ui {

// The window messages a window procedure handles, numbered as the desktop
// API the window layer was designed after numbers them.
enum WindowMessage : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgSize = 0x0005,
  kMsgSetFocus = 0x0007,
  kMsgKillFocus = 0x0008,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgEraseBackground = 0x0014,
  kMsgShowWindow = 0x0018,
  kMsgActivateApp = 0x001C,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,
  kMsgDeadChar = 0x0103,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgSysChar = 0x0106,
  kMsgLastKey = 0x0109,
  kMsgMenuCommand = 0x0126,
  kMsgMouseMove = 0x0200,
  kMsgLeftButtonDown = 0x0201,
  kMsgLeftButtonUp = 0x0202,
  kMsgLeftButtonDoubleClick = 0x0203,
  kMsgRightButtonDown = 0x0204,
  kMsgRightButtonUp = 0x0205,
  kMsgRightButtonDoubleClick = 0x0206,
  kMsgMiddleButtonDown = 0x0207,
  kMsgMiddleButtonUp = 0x0208,
  kMsgMiddleButtonDoubleClick = 0x0209,
  kMsgMouseWheel = 0x020A,
  kMsgExtraButtonDown = 0x020B,
  kMsgExtraButtonUp = 0x020C,
  kMsgExtraButtonDoubleClick = 0x020D,
  kMsgMouseHorizontalWheel = 0x020E,
  kMsgTabletGestureQuery = 0x02CC,
};

// The answer to the tablet gesture query: press-and-hold, pen feedback,
// flicks and the like turned off, multi-touch data on.
constexpr int64_t kTabletGestureFlags = 0x01098119;

// Virtual-key codes the window layer itself looks at.
enum VirtualKey : uint32_t {
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkLeftSuper = 0x5B,
  kVkApplications = 0x5D,
  kVkF1 = 0x70,
  kVkF4 = 0x73,
  kVkF10 = 0x79,
  kVkF12 = 0x7B,
};

struct Message {
  uint32_t message = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;

  bool operator==(const Message&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Message& m) {
  return os << "{0x" << std::hex << m.message << ", 0x" << m.wparam << ", 0x" << m.lparam
            << std::dec << "}";
}

// The position word of mouse messages: x in the low 16 bits, y above.
constexpr int64_t PackPoint(int32_t x, int32_t y) {
  return static_cast<int64_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                              (static_cast<uint32_t>(x) & 0xFFFF));
}
constexpr int32_t PointX(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
constexpr int32_t PointY(int64_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }
constexpr int32_t HighWord(uint64_t wparam) { return static_cast<int16_t>((wparam >> 16) & 0xFFFF); }

// Bit 29 of a key message's lParam: Alt was held.
constexpr int64_t kKeyAltDown = int64_t{1} << 29;

}  // namespace cvr::ui
