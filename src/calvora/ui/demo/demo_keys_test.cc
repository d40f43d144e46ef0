// The demo's F3 key against the profiler display's listeners and the hosted
// toolkit, without an X server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calvora/base/profiling.h"
#include "calvora/ui/demo/demo_main.h"
#include "calvora/ui/hosting_test_support.h"

namespace cvr::ui::demo {
namespace {

constexpr int32_t kKeyF3 = 114;

TEST(DemoKeys, F3ReachesTheToolkitOnlyWhenTheDisplayWasHiddenBeforeThePress) {
  std::vector<std::string> log;
  testing::HostedWindow window(&log);
  // The demo's order: the display's listeners first, then its key.
  Profiler::AttachWindow(&window);
  AddDisplayToggleKey(&window);
  vlq::Element::focused_element = window.element;
  profiler_kit::SetDisplayMode(0);

  struct {
    int mode_after;
    bool reaches_toolkit;
  } presses[] = {{1, true}, {2, false}, {3, false}, {0, false}, {1, true}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.mode_after);
    window.element->received.clear();
    KeyEvent down(&window, kKeyF3);
    window.OnKeyDown(&down);
    EXPECT_EQ(profiler_kit::DisplayMode(), press.mode_after);
    bool reached = false;
    for (const auto& event : window.element->Of(vlq::EventType::KeyDown)) {
      reached |= event.special == vlq::SpecialKey::F3;
    }
    EXPECT_EQ(reached, press.reaches_toolkit);
    KeyEvent up(&window, kKeyF3);
    window.OnKeyUp(&up);
  }

  vlq::Element::focused_element = nullptr;
  Profiler::Shutdown();
}

}  // namespace
}  // namespace cvr::ui::demo
