/*
 * Supplies elements that log their callbacks, and an environment to run them in for one test.
 * Several TestElements can share one log with lines of the form name:what, so a test can check the
 * order of calls across elements. ElementTestWorld resets the static element state, installs its
 * renderer and perhaps a skin, and takes them out again at the end. All of this is global, so two
 * worlds must not overlap.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vlq/element.h"
#include "vlq/element_hooks.h"
#include "vlq/event.h"
#include "vlq/graphics/renderer.h"
#include "vlq/io/file_system.h"
#include "vlq/skin.h"
#include "vlq/testing/fake_clock.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/recording_renderer.h"

namespace vlq::testing {

// Indexed by the enum value, so the names must keep the order of EventType, and a new type needs
// its name here.
inline const char* EventTypeName(EventType type) {
  static const char* const kNames[] = {"Click",   "LongClick", "PointerDown", "PointerUp", "PointerMove", "Wheel",
                                       "Changed", "KeyDown",   "KeyUp",       "Shortcut",  "ContextMenu"};
  return kNames[int(type)];
}

// An element that writes what happens to it into a shared log and keeps an
// integer value and a text.
class TestElement : public Element {
 public:
  TestElement(std::vector<std::string>* log = nullptr, std::string name = "") : log(log), name(std::move(name)) {}

  bool OnEvent(const Event& event) override {
    // A click also logs its target position: an element named a, clicked at 3, 4, writes
    // a:Click@3,4.
    Log(std::string(EventTypeName(event.type)) +
        (event.type == EventType::Click ? "@" + std::to_string(event.target_x) + "," + std::to_string(event.target_y)
                                        : ""));
    // With consume_events set, the base class does not see the event at all.
    return consume_events || Element::OnEvent(event);
  }
  void OnFocusChanged(bool focused) override { Log(focused ? "focus" : "blur"); }
  void OnCaptureChanged(bool captured) override { Log(captured ? "capture" : "release"); }
  void OnChildAdded(Element* child) override { Log("child-added " + Name(child)); }
  void OnChildRemoving(Element* child) override { Log("child-removing " + Name(child)); }
  void OnAdded() override { Log("added"); }
  void OnRemoving() override { Log("removing"); }
  void OnFontChanged() override { Log("font"); }
  void OnSkinChanged() override { Log("skin"); }
  void OnPaint(const PaintParams& params) override {
    painted_color = params.text_color;
    // 0 here means there was no renderer, while the initial -1 means the element has not been
    // painted.
    painted_opacity = graphics::GetRenderer() ? graphics::GetRenderer()->GetOpacity() : 0;
    Log("paint");
  }
  int GetValue() const override { return value; }
  void SetValue(int v) override {
    // Setting the current value again sends no Changed event, even with announce_changes on.
    if (v == value) return;
    value = v;
    if (announce_changes) {
      // The value is stored before this, so a handler that asks for it gets the new one.
      Event changed(EventType::Changed);
      DispatchEvent(this, changed);
    }
  }
  std::string GetText() const override { return text; }
  void SetText(const char* t) override { text = t ? t : ""; }
  Axis GetAxis() const override { return axis; }
  void SetAxis(Axis a) override { axis = a; }

  static std::string Name(Element* element) {
    auto* test = dynamic_cast<TestElement*>(element);
    // Elements of other classes have no name to log and show up as "?".
    return test ? test->name : "?";
  }
  void Log(const std::string& what) {
    if (log) log->push_back(name + ":" + what);
  }

  // Not owned, and may be null for no logging. It must outlive the element, whose callbacks write
  // to it.
  std::vector<std::string>* log;
  std::string name;
  bool consume_events = false;
  bool announce_changes = false;
  int value = 0;
  std::string text;
  Axis axis = Axis::X;
  Color painted_color;
  int painted_opacity = -1;
};

// Answers the Form type id, as every form class does.
class TestForm : public TestElement {
 public:
  using TestElement::TestElement;
  bool IsInstanceOf(TypeId type) const override { return type == FormTypeId() || TestElement::IsInstanceOf(type); }
};

// Content that scrolls within [0, max] on each axis; children move by the
// negated scroll position.
class TestScrollable : public TestElement {
 public:
  using TestElement::TestElement;
  void ScrollTo(int x, int y) override {
    // With max_x 100 and max_y 0, ScrollTo(150, -5) ends at 100, 0. The maxima must not be
    // negative, as clamp needs its bounds in order.
    scroll_x = std::clamp(x, 0, max_x);
    scroll_y = std::clamp(y, 0, max_y);
  }
  ScrollState GetScrollState() const override { return {0, 0, max_x, max_y, scroll_x, scroll_y}; }
  void GetChildOffset(int& x, int& y) const override { x = -scroll_x, y = -scroll_y; }

  int max_x = 0, max_y = 0;
  int scroll_x = 0, scroll_y = 0;
};

// The shared pointers of the element core back at their start values.
inline void ResetElementStatics() {
  // Statics outlast a test, so without this they could still point at elements an earlier test
  // destroyed.
  Element::hovered_element = Element::captured_element = Element::focused_element = nullptr;
  Element::focus_visible = Element::cancel_click = false;
  Element::pointer_down_x = Element::pointer_down_y = Element::pointer_move_x = Element::pointer_move_y = 0;
}

// A recording renderer, a fake clock, and a skin read from the given text
// (when there is one) for one test.
class ElementTestWorld {
 public:
  explicit ElementTestWorld(const char* skin_text = nullptr) {
    ResetElementStatics();
    graphics::SetRenderer(&renderer);
    renderer.BeginPaint(1000, 1000);
    if (skin_text) {
      auto files = std::make_unique<MemoryFileSystem>();
      files->Add("test_skin/skin.qz.txt", skin_text);
      // The file system has to be registered before Load, which looks the path up through it.
      io::AddFileSystem(std::move(files));
      skin = std::make_unique<Skin>();
      skin_loaded = skin->Load("test_skin/skin.qz.txt");
      SetSkin(skin.get());
    }
  }
  ~ElementTestWorld() {
    // SetSkin was given a bare pointer, so the global is cleared while the skin still exists.
    if (skin) SetSkin(nullptr);
    io::RemoveAllFileSystems();
    graphics::SetRenderer(nullptr);
    ResetElementStatics();
  }

  // Members are destroyed in reverse order, so the skin goes while the renderer and the clock are
  // still there.
  FakeClock clock;
  RecordingRenderer renderer;
  std::unique_ptr<Skin> skin;
  bool skin_loaded = false;
};

}  // namespace vlq::testing
