// The window's side of toolkit hosting, over a root with one recording
// element that covers it. The toolkit itself is not started.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calvora/ui/hosting_test_support.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/velloq_drawer.h"
#include "calvora/ui/window_messages.h"
#include "vlq/animation.h"
#include "vlq/event.h"
#include "vlq/testing/fake_clock.h"

namespace cvr::ui {
namespace {

using testing::HostedWindow;
using testing::HostWindow;
using testing::RecordingContext;
using vlq::EventType;
using vlq::SpecialKey;

// Hand-made key, mouse, paint and layout events go straight into the window's handlers, and the
// tests check what comes out on the toolkit side. Input lands in the recording element's
// `received` list, which `Of` filters by event type, while `log_` keeps the order of context and
// tree calls. Focus is a static of the toolkit, so a test that needs it sets it first. Modifier
// and click state live in the window and carry over between the cases of a loop, which is why the
// loops release keys, clear `received` or move the time on.
constexpr int32_t kVkShift = int32_t(ui::kVkShift), kVkControl = int32_t(ui::kVkControl),
                  kVkApplications = int32_t(ui::kVkApplications);

class WindowHostingTest : public ::testing::Test {
 protected:
  // The focus pointer is shared by the whole process. This body runs before the members are
  // destroyed, so the pointer is cleared while the element is still alive and no later test starts
  // with a dangling focus.
  ~WindowHostingTest() override {
    vlq::Element::focused_element = nullptr;
  }

  // Each call builds its own event, so a press marked handled does not make the following release
  // look handled too.
  void Key(int32_t code, bool down) {
    KeyEvent event(&window_, code);
    down ? window_.OnKeyDown(&event) : window_.OnKeyUp(&event);
  }
  void Press(int32_t code) {
    Key(code, true);
    Key(code, false);
  }

  std::vector<std::string> log_;
  // Declared after `log_`, whose address it takes: members are destroyed in reverse order, so
  // whatever the window logs on its way out still finds the vector alive.
  HostedWindow window_{&log_};
};

TEST_F(WindowHostingTest, CtrlShortcutsGoToTheFocusedElement) {
  struct {
    bool shift;
    // A character code when `character` is set, a virtual-key code otherwise. The same number can
    // mean both: 115 is 's' as a character and F4 as a key.
    int32_t code;
    bool character;
    const char* command;  // null: no shortcut
  } cases[] = {
      {true, 'Z', false, "redo"},     {false, 'Z', false, "undo"},   {false, 'Y', false, "redo"},
      {true, 'Y', false, "undo"},     {false, 'X', false, "cut"},    {false, 'C', false, "copy"},
      {false, 45, false, "copy"},     {false, 'V', false, "paste"},  {false, 'A', false, "selectall"},
      {false, 'N', false, "new"},     {false, 'O', false, "open"},   {false, 'S', false, "save"},
      {false, 'W', false, "close"},   {false, 33, false, "prev_doc"}, {false, 34, false, "next_doc"},
      {false, 's', true, "save"},     {false, 'Q', false, nullptr},
      // Virtual keys in the lower-case range are keypad and function keys.
      {false, 115, false, nullptr},  // F4
      {false, 118, false, nullptr},  // F7
      {false, 97, false, nullptr},   // keypad 1
  };
  vlq::Element::focused_element = window_.element;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.shift ? " with shift" : ""));
    window_.element->received.clear();
    Key(kVkControl, true);
    if (c.shift) Key(kVkShift, true);
    // Built here and not through Key, because the handled flag is read afterwards.
    KeyEvent event(&window_, c.code);
    c.character ? window_.OnKeyChar(&event) : window_.OnKeyDown(&event);
    auto shortcuts = window_.element->Of(EventType::Shortcut);
    if (c.command) {
      // Must stop the test on failure, since the next lines index the first shortcut.
      ASSERT_EQ(shortcuts.size(), 1u);
      EXPECT_EQ(shortcuts[0].ref_id, vlq::NameId(c.command).id());
      EXPECT_EQ(shortcuts[0].count, 1);
      EXPECT_EQ(shortcuts[0].modifiers, uint32_t(vlq::kModifierCtrl) | (c.shift ? uint32_t(vlq::kModifierShift) : 0u));
      EXPECT_TRUE(event.is_handled());
      // Ctrl alone gives 1 press and Ctrl with Shift gives 2; a letter that slipped past the
      // shortcut would add one more. The release half of the 's' character is fed as a KeyUp and
      // does not count here.
      EXPECT_TRUE(window_.element->Of(EventType::KeyDown).size() == (c.shift ? 2u : 1u))
          << "only the modifiers reach the element as keys";
    } else {
      EXPECT_TRUE(shortcuts.empty());
    }
    // The window remembers held modifiers, so without these releases the next case would start
    // with Shift or Ctrl down.
    if (c.shift) Key(kVkShift, false);
    Key(kVkControl, false);
  }
}

TEST_F(WindowHostingTest, AShortcutNobodyTakesOrWithoutFocusIsAKey) {
  vlq::Element::focused_element = window_.element;
  // The element now refuses shortcuts, so CheckShortcut returns false and the same press goes on
  // as an ordinary key.
  window_.element->take_shortcuts = false;
  Key(kVkControl, true);
  // Drops the press of Ctrl itself, which would otherwise be counted as a second KeyDown below.
  window_.element->received.clear();
  Key('C', true);
  EXPECT_EQ(window_.element->Of(EventType::Shortcut).size(), 1u);
  EXPECT_EQ(window_.element->Of(EventType::KeyDown).size(), 1u);

  vlq::Element::focused_element = nullptr;
  window_.element->received.clear();
  // Ctrl is still held from above, which leaves the missing focus as the only reason for
  // CheckShortcut to refuse.
  KeyEvent event(&window_, 'C');
  EXPECT_FALSE(window_.CheckShortcut(&event, SpecialKey::None, true, false));
  window_.OnKeyDown(&event);
  EXPECT_TRUE(window_.element->received.empty());
  EXPECT_FALSE(event.is_handled());
}

TEST_F(WindowHostingTest, AHandledCtrlReleaseStillLetsCtrlGo) {
  // Taking the release here keeps it from FeedKey. The modifier is tracked before the listeners
  // run, so Ctrl must be cleared all the same.
  window_.on_key_up.AddListener([](KeyEvent* e) {
    if (e->key_code() == kVkControl) e->set_handled(true);
  });
  vlq::Element::focused_element = window_.element;
  Key(kVkControl, true);
  EXPECT_EQ(window_.GetModifierKeys(), vlq::kModifierCtrl);
  Key(kVkControl, false);
  EXPECT_EQ(window_.GetModifierKeys(), 0u);
  window_.element->received.clear();
  // Were Ctrl still thought to be held, this would send "save".
  Press('S');
  EXPECT_TRUE(window_.element->Of(EventType::Shortcut).empty());
}

TEST_F(WindowHostingTest, KeysAndCharactersReachTheFocusedElement) {
  vlq::Element::focused_element = window_.element;
  struct {
    int32_t code;
    bool character;
    // Text is carried only by characters, and control codes become 0: 9 and 127 give 0, while 160,
    // the first code past the control range, is kept. Key events give 0 here even for 'A', and
    // name themselves through `special` if they are mapped.
    int32_t key;
    SpecialKey special;
  } cases[] = {
      {9, true, 0, SpecialKey::None},     {'a', true, 'a', SpecialKey::None}, {127, true, 0, SpecialKey::None},
      {160, true, 160, SpecialKey::None}, {9, false, 0, SpecialKey::Tab},     {46, false, 0, SpecialKey::Delete},
      {112, false, 0, SpecialKey::F1},    {123, false, 0, SpecialKey::F12},   {'A', false, 0, SpecialKey::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.character ? " character" : " key"));
    window_.element->received.clear();
    KeyEvent event(&window_, c.code);
    c.character ? window_.OnKeyChar(&event) : window_.OnKeyDown(&event);
    const auto& got = window_.element->received;
    ASSERT_EQ(got.size(), c.character ? 2u : 1u) << "a character is a press and a release";
    EXPECT_EQ(got[0].type, EventType::KeyDown);
    if (c.character) {
      EXPECT_EQ(got[1].type, EventType::KeyUp);
    }
    EXPECT_EQ(got[0].key, c.key);
    EXPECT_EQ(got[0].special, c.special);
  }
}

TEST_F(WindowHostingTest, TheApplicationsKeyOpensAContextMenuOnRelease) {
  Press(kVkApplications);
  EXPECT_TRUE(window_.element->Of(EventType::ContextMenu).empty()) << "nothing focused";
  vlq::Element::focused_element = window_.element;
  // The press is fed as an unmapped key; the menu waits for the release.
  Key(kVkApplications, true);
  EXPECT_TRUE(window_.element->Of(EventType::ContextMenu).empty());
  KeyEvent release(&window_, kVkApplications);
  window_.OnKeyUp(&release);
  EXPECT_EQ(window_.element->Of(EventType::ContextMenu).size(), 1u);
  EXPECT_TRUE(release.is_handled());
}

TEST_F(WindowHostingTest, ClickCountsByTimeAndDistance) {
  struct {
    uint32_t after_ms;
    int32_t dx, dy;
    int32_t second_count;
  } cases[] = {
      {599, 4, 0, 2}, {600, 0, 0, 1}, {599, 5, 0, 1}, {0, 3, 4, 1}, {10, 3, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.after_ms) + " ms, " + std::to_string(c.dx) + "," + std::to_string(c.dy));
    window_.element->received.clear();
    // Ten seconds separate the cases, so the first click of one never continues the last click of
    // the one before.
    window_.now_ms += 10'000;
    MouseEvent first(&window_, MouseButton::kLeft, 100, 100);
    window_.OnMouseDown(&first);
    window_.OnMouseUp(&first);
    window_.now_ms += c.after_ms;
    MouseEvent second(&window_, MouseButton::kLeft, 100 + c.dx, 100 + c.dy);
    window_.OnMouseDown(&second);
    window_.OnMouseUp(&second);
    auto downs = window_.element->Of(EventType::PointerDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].count, 1);
    EXPECT_EQ(downs[1].count, c.second_count);
    EXPECT_TRUE(second.is_handled());
  }
}

TEST_F(WindowHostingTest, TheWheelScrollsALineANotchTheOtherWay) {
  struct {
    // The wheel value is divided by -120 in whole numbers: 120 gives -1, -240 gives 2, and half a
    // notch, 60, is cut to 0 but still arrives as an event.
    int32_t wheel, delta;
  } cases[] = {{120, -1}, {60, 0}, {-240, 2}};
  for (const auto& c : cases) {
    window_.element->received.clear();
    MouseEvent wheel(&window_, MouseButton::kNone, 10, 10, 0, c.wheel);
    window_.OnMouseWheel(&wheel);
    auto got = window_.element->Of(EventType::Wheel);
    ASSERT_EQ(got.size(), 1u) << c.wheel;
    EXPECT_EQ(got[0].delta_y, c.delta) << c.wheel;
  }
}

TEST_F(WindowHostingTest, ARightReleaseOpensAContextMenuAtTheElementsPoint) {
  // Moved off the origin so that local and root coordinates differ: (25, 37) less (20, 30) is (5,
  // 7).
  window_.element->SetRect(vlq::Rect(20, 30, 100, 100));
  MouseEvent up(&window_, MouseButton::kRight, 25, 37);
  window_.OnMouseUp(&up);
  auto menus = window_.element->Of(EventType::ContextMenu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].x, 5);
  EXPECT_EQ(menus[0].y, 7);
  EXPECT_TRUE(up.is_handled());

  // Left of and above the element, so the menu count must stay at 1.
  MouseEvent outside(&window_, MouseButton::kRight, 5, 5);
  window_.OnMouseUp(&outside);
  EXPECT_EQ(window_.element->Of(EventType::ContextMenu).size(), 1u);
  EXPECT_TRUE(outside.is_handled()) << "handled even with nothing under the pointer";
}

TEST_F(WindowHostingTest, AHandledMouseEventStaysWithTheWindow) {
  // Once a listener has handled the press, OnMouseDown returns before it counts the click or feeds
  // the root.
  window_.on_mouse_down.AddListener([](MouseEvent* e) { e->set_handled(true); });
  MouseEvent down(&window_, MouseButton::kLeft, 10, 10);
  window_.OnMouseDown(&down);
  EXPECT_TRUE(window_.element->received.empty());
}

TEST_F(WindowHostingTest, AFramePaintsTheTreeBetweenTheListeners) {
  auto& drawer_log = window_.context->drawer.log;
  // Makes a listener that logs its name and the length of the drawer's log at the moment it fires.
  // `name` is captured by value because the parameter is gone by then.
  auto mark = [&](const char* name) {
    return [&, name](UIEvent*) { log_.push_back(std::string(name) + " " + std::to_string(drawer_log.size())); };
  };
  window_.on_painting.AddListener(mark("painting"));
  window_.on_paint.AddListener(mark("paint"));
  window_.on_painted.AddListener(mark("painted"));
  UIEvent event(&window_);
  window_.OnPaint(&event);
  // The numbers count what the immediate drawer had been told by then.
  EXPECT_EQ(log_, (std::vector<std::string>{"make current", "begin swap", "painting 0", "tree", "paint 1",
                                            "painted 2", "end swap", "clear current"}));
  // The begin entry falls between "painting 0" and "paint 1", the end entry between "paint 1" and
  // "painted 2".
  EXPECT_EQ(drawer_log, (std::vector<std::string>{"begin 640x480", "end"}));
}

class ProbeAnimation : public vlq::Animation {
 public:
  // The flag belongs to the test, so it can be read without touching the animation, which may be
  // gone once it has stopped.
  explicit ProbeAnimation(bool* stopped) : stopped_(stopped) {}
  void OnAnimationStart() override {}
  void OnAnimationUpdate(float) override {}
  void OnAnimationStop(bool) override { *stopped_ = true; }

 private:
  bool* stopped_;
};

TEST_F(WindowHostingTest, PaintingGoesOnWhileAnAnimationRuns) {
  vlq::testing::FakeClock clock;
  bool stopped = false;
  (new ProbeAnimation(&stopped))->Start(vlq::AnimationCurve::Linear);
  UIEvent event(&window_);
  // Reset so that only requests made by the next paint are counted.
  window_.invalidations = 0;
  window_.OnPaint(&event);
  EXPECT_GE(window_.invalidations, 1);

  // Moves past the whole duration, so the update at the start of the next frame brings the
  // animation to its end.
  clock.Advance(vlq::Animation::kDurationMs);
  window_.OnPaint(&event);
  EXPECT_TRUE(stopped) << "the frame advanced it to its end";
  // The frame that ended the animation may have asked for another one; only a frame with nothing
  // running has to stay quiet.
  window_.invalidations = 0;
  window_.OnPaint(&event);
  EXPECT_EQ(window_.invalidations, 0);
}

TEST_F(WindowHostingTest, NoListenerFiresWithoutARenderer) {
  HostWindow bare;
  // The context is there but no drawer, so OnPaint returns before any listener fires.
  bare.GiveContext();
  bool fired = false;
  bare.on_painting.AddListener([&](UIEvent*) { fired = true; });
  bare.on_painted.AddListener([&](UIEvent*) { fired = true; });
  UIEvent event(&bare);
  bare.OnPaint(&event);
  EXPECT_FALSE(fired);
}

TEST_F(WindowHostingTest, DestroyDropsTheTreeWithTheContextCurrentThenTheContext) {
  // The tree must go while the context is current, and the context itself only after it has been
  // released; the log pins that order.
  window_.OnDestroy();
  EXPECT_EQ(log_, (std::vector<std::string>{"make current", "tree deleted while current", "clear current",
                                            "context deleted"}));
  EXPECT_EQ(window_.root_element(), nullptr);
  EXPECT_EQ(window_.renderer(), nullptr);
}

TEST_F(WindowHostingTest, TheRootRepaintsTheWindowAndFollowsItsSize) {
  window_.invalidations = 0;
  window_.root_element()->Invalidate();
  // At least one, since how many requests a single invalidation makes is not fixed here.
  EXPECT_GE(window_.invalidations, 1);
  UIEvent event(&window_);
  window_.OnLayout(&event);
  EXPECT_EQ(window_.root_element()->GetRect(), vlq::Rect(0, 0, 640, 480));
}

}  // namespace
}  // namespace cvr::ui
