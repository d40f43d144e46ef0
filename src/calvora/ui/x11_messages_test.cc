// GoogleTest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include "calvora/ui/x11_messages.h"

#include <X11/keysym.h>

namespace cvr::ui {
namespace {

// Arbitrary numbers will do for the atoms, because the translator only compares them and no
// display is opened.
constexpr Atom kProtocols = 301;
constexpr Atom kDelete = 302;
constexpr unsigned kKeycode = 40;
// The lparam expected for a press of kKeycode without Alt: 40 - 8 = 32, shifted by 16 and joined
// with the repeat count, is 0x200001.
constexpr int64_t kPress = 1 | (int64_t{kKeycode - 8} << 16);
// 3 << 30 sets bits 30 and 31 together, the pair that marks a release, which makes 0xC0200001. The
// 64-bit type keeps bit 31 from becoming a sign.
constexpr int64_t kRelease = kPress | (int64_t{3} << 30);

// XEvent is a union whose members all start with the type, so setting it through xkey also sets
// the event.type that Translate switches on. The zeroed rest keeps the events repeatable.
XEvent KeyEventOf(int type, unsigned state) {
  XEvent event = {};
  event.xkey.type = type;
  event.xkey.keycode = kKeycode;
  event.xkey.state = state;
  return event;
}

// One event together with the lookup result the window would have supplied for it. An empty
// expected list means that the event must give no message at all.
struct KeyCase {
  const char* name;
  int type;
  unsigned state;
  KeyLookup key;
  std::vector<Message> expected;
};

// By name: a byte dump would show the padding, which valgrind reports.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTranslationTest : public testing::TestWithParam<KeyCase> {};

// Each case gets a new translator, so the release cases run with no remembered press and take
// their code from the lookup. Comparing whole vectors checks the order too: the key-down has to
// come before its characters.
TEST_P(KeyTranslationTest, GivesTheMessages) {
  const KeyCase& c = GetParam();
  XMessageTranslator translator(kProtocols, kDelete);
  EXPECT_EQ(translator.Translate(KeyEventOf(c.type, c.state), c.key), c.expected);
}

// The expected codes follow from the ranges and the table: F24 is 0x70 + 23 = 0x87, and x is 0x41
// + 23 = 0x58. U+1F600 splits into the surrogates 0xD83D and 0xDE00, both sent although the key
// itself has no code. The names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTest,
    testing::Values(
        KeyCase{"letter_with_text", KeyPress, 0, {XK_a, XK_A, u"a"},
                {{kMsgKeyDown, 0x41, kPress}, {kMsgChar, 'a', kPress}}},
        KeyCase{"shifted_digit_keeps_its_key", KeyPress, ShiftMask, {XK_1, XK_exclam, u"!"},
                {{kMsgKeyDown, 0x31, kPress}, {kMsgChar, '!', kPress}}},
        KeyCase{"keypad_with_numlock", KeyPress, Mod2Mask, {XK_KP_Home, XK_KP_7, u"7"},
                {{kMsgKeyDown, 0x67, kPress}, {kMsgChar, '7', kPress}}},
        KeyCase{"keypad_without_numlock", KeyPress, 0, {XK_KP_Home, XK_KP_7, u""},
                {{kMsgKeyDown, 0x24, kPress}}},
        KeyCase{"keypad_operator", KeyPress, 0, {XK_KP_Add, XK_KP_Add, u"+"},
                {{kMsgKeyDown, 0x6B, kPress}, {kMsgChar, '+', kPress}}},
        KeyCase{"shift_tab", KeyPress, ShiftMask, {XK_Tab, XK_ISO_Left_Tab, u""},
                {{kMsgKeyDown, 0x09, kPress}}},
        KeyCase{"iso_left_tab_alone", KeyPress, ShiftMask, {XK_ISO_Left_Tab, NoSymbol, u""},
                {{kMsgKeyDown, 0x09, kPress}}},
        KeyCase{"grave", KeyPress, 0, {XK_grave, XK_asciitilde, u"`"},
                {{kMsgKeyDown, 0xC0, kPress}, {kMsgChar, '`', kPress}}},
        KeyCase{"f24", KeyPress, 0, {XK_F24, NoSymbol, u""}, {{kMsgKeyDown, 0x87, kPress}}},
        KeyCase{"super_and_menu", KeyPress, 0, {XK_Super_L, NoSymbol, u""},
                {{kMsgKeyDown, 0x5B, kPress}}},
        KeyCase{"delete_types_nothing", KeyPress, 0, {XK_Delete, NoSymbol, u"\x7f"},
                {{kMsgKeyDown, 0x2E, kPress}}},
        KeyCase{"character_beyond_the_plane", KeyPress, 0, {NoSymbol, NoSymbol, u"\U0001F600"},
                {{kMsgChar, 0xD83D, kPress}, {kMsgChar, 0xDE00, kPress}}},
        KeyCase{"alt_letter_is_a_system_key", KeyPress, Mod1Mask, {XK_f, XK_F, u"f"},
                {{kMsgSysKeyDown, 0x46, kPress | kKeyAltDown},
                 {kMsgSysChar, 'f', kPress | kKeyAltDown}}},
        KeyCase{"alt_itself", KeyPress, 0, {XK_Alt_L, XK_Meta_L, u""},
                {{kMsgSysKeyDown, 0x12, kPress}}},
        KeyCase{"f10_is_a_system_key", KeyPress, 0, {XK_F10, NoSymbol, u""},
                {{kMsgSysKeyDown, 0x79, kPress}}},
        KeyCase{"alt_f4", KeyPress, Mod1Mask, {XK_F4, NoSymbol, u""},
                {{kMsgSysKeyDown, 0x73, kPress | kKeyAltDown}}},
        KeyCase{"release", KeyRelease, 0, {XK_a, XK_A, u"a"}, {{kMsgKeyUp, 0x41, kRelease}}},
        KeyCase{"alt_release", KeyRelease, Mod1Mask, {XK_x, XK_X, u""},
                {{kMsgSysKeyUp, 0x58, kRelease | kKeyAltDown}}},
        KeyCase{"unknown_key", KeyPress, 0, {XK_Hyper_L, NoSymbol, u""}, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Needs one translator across several events, which the table of single events can't express.
TEST(KeyTranslationTest, AReleaseGetsItsPressKeyWhenNumLockChanged) {
  XMessageTranslator translator(kProtocols, kDelete);
  KeyLookup keypad{XK_KP_Home, XK_KP_7, u""};
  // The result is dropped because only the side effect matters: with NumLock on, 0x67 is stored
  // under the keycode. The first release below finds it there although its own state has no Mod2,
  // and clears it. The second then falls back to XK_KP_Home, 0x24.
  translator.Translate(KeyEventOf(KeyPress, Mod2Mask), keypad);
  EXPECT_EQ(translator.Translate(KeyEventOf(KeyRelease, 0), keypad),
            (std::vector<Message>{{kMsgKeyUp, 0x67, kRelease}}));
  // Once released, the key is looked up afresh.
  EXPECT_EQ(translator.Translate(KeyEventOf(KeyRelease, 0), keypad),
            (std::vector<Message>{{kMsgKeyUp, 0x24, kRelease}}));
}

struct ButtonCase {
  const char* name;
  int type;
  unsigned button;
  std::vector<Message> expected;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonTranslationTest : public testing::TestWithParam<ButtonCase> {};

// The window and root positions differ, so the expected point shows which pair was used: buttons
// report the first, wheels the second. The negative y checks that a point above the window's top
// edge survives packing.
TEST_P(ButtonTranslationTest, GivesTheMessages) {
  const ButtonCase& c = GetParam();
  XEvent event = {};
  event.xbutton.type = c.type;
  event.xbutton.button = c.button;
  event.xbutton.x = 10;
  event.xbutton.y = -3;
  event.xbutton.x_root = 110;
  event.xbutton.y_root = 97;
  XMessageTranslator translator(kProtocols, kDelete);
  EXPECT_EQ(translator.Translate(event), c.expected);
}

constexpr int64_t kAt = PackPoint(10, -3);
constexpr int64_t kScreenAt = PackPoint(110, 97);

// A wheel step down is -120, which in 16 bits is 65536 - 120 = 0xFF88. Wheel releases expect
// nothing, or each notch would count twice. Button 12 is neither in the button table nor in the
// wheel range from 4 to 7.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTranslationTest,
    testing::Values(
        ButtonCase{"left_down", ButtonPress, 1, {{kMsgLeftButtonDown, 0, kAt}}},
        ButtonCase{"left_up", ButtonRelease, 1, {{kMsgLeftButtonUp, 0, kAt}}},
        ButtonCase{"middle_down", ButtonPress, 2, {{kMsgMiddleButtonDown, 0, kAt}}},
        ButtonCase{"right_up", ButtonRelease, 3, {{kMsgRightButtonUp, 0, kAt}}},
        ButtonCase{"wheel_up", ButtonPress, 4, {{kMsgMouseWheel, uint64_t{120} << 16, kScreenAt}}},
        ButtonCase{"wheel_down", ButtonPress, 5,
                   {{kMsgMouseWheel, uint64_t{0xFF88} << 16, kScreenAt}}},
        ButtonCase{"wheel_release", ButtonRelease, 4, {}},
        ButtonCase{"horizontal_wheel", ButtonPress, 7,
                   {{kMsgMouseHorizontalWheel, uint64_t{120} << 16, kScreenAt}}},
        ButtonCase{"horizontal_wheel_release", ButtonRelease, 6, {}},
        ButtonCase{"x1_down", ButtonPress, 8, {{kMsgExtraButtonDown, uint64_t{1} << 16, kAt}}},
        ButtonCase{"x2_up", ButtonRelease, 9, {{kMsgExtraButtonUp, uint64_t{2} << 16, kAt}}},
        ButtonCase{"unknown_button", ButtonPress, 12, {}}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// The translator doesn't merge presses into a double click, however close they are. The second
// pair here comes 50 milliseconds after the first, and it must give the same two messages again.
TEST(WindowEventTranslationTest, TwoQuickClicksAreTwoPressReleasePairs) {
  XMessageTranslator translator(kProtocols, kDelete);
  XEvent press = {};
  press.xbutton.type = ButtonPress;
  press.xbutton.button = 1;
  press.xbutton.time = 1000;
  XEvent release = press;
  release.xbutton.type = ButtonRelease;
  std::vector<uint32_t> messages;
  for (int click = 0; click < 2; ++click) {
    for (XEvent* event : {&press, &release}) {
      // Only the message numbers are collected, as this test is about their sequence and not their
      // parameters.
      for (const Message& m : translator.Translate(*event)) messages.push_back(m.message);
      event->xbutton.time += 50;
    }
  }
  EXPECT_EQ(messages, (std::vector<uint32_t>{kMsgLeftButtonDown, kMsgLeftButtonUp,
                                             kMsgLeftButtonDown, kMsgLeftButtonUp}));
}

// One translator can serve all these events because none of them touches the remembered keys.
TEST(WindowEventTranslationTest, WindowEvents) {
  XMessageTranslator translator(kProtocols, kDelete);
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.message_type = kProtocols;
  close.xclient.format = 32;
  close.xclient.data.l[0] = kDelete;
  EXPECT_EQ(translator.Translate(close), (std::vector<Message>{{kMsgClose, 0, 0}}));
  // The same protocol message with another atom in its data isn't a request to close, so it must
  // be ignored.
  close.xclient.data.l[0] = kDelete + 1;
  EXPECT_TRUE(translator.Translate(close).empty());

  XEvent configure = {};
  configure.xconfigure.type = ConfigureNotify;
  configure.xconfigure.width = 640;
  configure.xconfigure.height = 480;
  EXPECT_EQ(translator.Translate(configure),
            (std::vector<Message>{{kMsgSize, 0, PackPoint(640, 480)}}));

  // The event is reused and changed one field at a time, so each expectation depends on just that
  // change.
  XEvent focus = {};
  focus.xfocus.type = FocusIn;
  focus.xfocus.mode = NotifyNormal;
  focus.xfocus.detail = NotifyNonlinear;
  EXPECT_EQ(translator.Translate(focus), (std::vector<Message>{{kMsgSetFocus, 0, 0}}));
  focus.xfocus.type = FocusOut;
  EXPECT_EQ(translator.Translate(focus), (std::vector<Message>{{kMsgKillFocus, 0, 0}}));
  // A drop-down's keyboard grab does not take the focus away.
  focus.xfocus.mode = NotifyGrab;
  // The event is still a FocusOut with the detail that gave a message above, so the grab mode
  // alone suppresses it.
  EXPECT_TRUE(translator.Translate(focus).empty());

  // Setting the type is enough, since the translator reads nothing else from map and unmap events.
  // The first parameter tells them apart: 1 for shown, 0 for hidden.
  XEvent map = {};
  map.type = MapNotify;
  EXPECT_EQ(translator.Translate(map), (std::vector<Message>{{kMsgShowWindow, 1, 0}}));
  map.type = UnmapNotify;
  EXPECT_EQ(translator.Translate(map), (std::vector<Message>{{kMsgShowWindow, 0, 0}}));
}

}  // namespace
}  // namespace cvr::ui
