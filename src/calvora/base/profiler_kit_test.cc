/*
 * Checks the kit from its public functions: tests run scopes, call Flip to close the frame, then
 * draw a view into a Recorder and look at the texts, boxes and lines it kept. Nothing a scope did
 * shows up before that flip. Scopes stay registered for the whole process, so tests find their own
 * by name or pointer and do not count on an empty table.
 */
#include "calvora/base/profiler_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "calvora/base/clock.h"

namespace cvr::profiler_kit {
namespace {

struct Recorder : DrawHooks {
  struct Text {
    uint32_t color;
    std::string text;
    int32_t x, y;
  };
  struct Rect {
    int32_t x0, y0, x1, y1;
    uint32_t color;
  };
  std::vector<Text> texts;
  int boxes = 0;
  std::vector<Rect> flat_boxes;
  std::vector<std::vector<float>> lines;

  void Text(int32_t x, int32_t y, uint32_t color, const char* text, int32_t length) override {
    // The hook gets a length, so exactly that many bytes are copied.
    texts.push_back({color, std::string(text, size_t(length)), x, y});
  }
  void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, BoxType type) override {
    ++boxes;
    // Shaded boxes are only counted; the flat ones are kept because they form the ground that text
    // is read on.
    if (type == BoxType::kFlat) flat_boxes.push_back({x0, y0, x1, y1, color});
  }
  // The colour of the last flat box drawn under a point.
  uint32_t BoxColorAt(int32_t x, int32_t y) const {
    uint32_t color = 0;
    for (const Rect& r : flat_boxes) {
      // The right and bottom edges lie outside, so of two adjoining boxes just one covers a point
      // on their border.
      if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) color = r.color;
    }
    return color;
  }
  void Line2D(const float* points, uint32_t) override {
    lines.emplace_back(points, points + 2 * kHistoryFrames);
  }
  std::string All() const {
    std::string all;
    for (const auto& t : texts) all += t.text + "\n";
    return all;
  }
  bool Has(const std::string& part) const { return All().find(part) != std::string::npos; }
};

// Relative luminance of a 0xAARRGGBB colour, and the contrast of two.
double Luminance(uint32_t color) {
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    // Shifts of 16, 8 and 0 pick red, green and blue; the alpha byte is ignored.
    const double c = double((color >> (16 - 8 * i)) & 0xFF) / 255.0;
    sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  // White on black gives (1 + 0.05) / (0 + 0.05) = 21, and the order of the two colours does not
  // matter.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Recorder DrawMode(int mode, int32_t width = 800, int32_t height = 600) {
  // The mode stays set after the drawing, and later wheel input is handled according to it.
  SetDisplayMode(mode);
  Recorder recorder;
  Draw(recorder, width, height);
  return recorder;
}

// At least one tick long, so that the timings are never zero.
void RunScope(Scope* scope) {
  // Enter reads the counter before begun is taken, so once the loop has seen the counter move,
  // Leave reads a later tick than the start.
  const uint64_t start = Enter(scope);
  const uint64_t begun = HostCounter();
  while (HostCounter() == begun) {
  }
  Leave(scope, start);
}

// The kit is process-wide: every test starts it recording all groups with a
// clear input state and leaves it stopped, hidden and unpaused.
class ProfilerKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnableAllGroups(true);
    SetTimerColumns(kColumnTime | kColumnAverage);
    SetDisplayOptions({true, 0x40000000, 0xC0000000});
    SetModifierKey(false);
    // This point lies outside each row, bar and graph, so nothing is hovered.
    SetMousePosition(-1, -1, 0);
    SetMouseButtons(false, true);  // lets go of a pinned scope
    // Buttons act when they go down, so they must be up again for the next press to count.
    SetMouseButtons(false, false);
    Start();
  }
  void TearDown() override {
    if (IsPaused()) {
      TogglePause();
      // A pause ends only at a flip, so the toggle alone would leave the next test paused.
      Flip();
    }
    SetDisplayMode(0);
    Stop();
  }
};

TEST_F(ProfilerKitTest, DisplayModeCyclesThroughFourModes) {
  SetDisplayMode(0);
  for (int expected : {1, 2, 3, 0}) {
    SetDisplayMode(DisplayMode() + 1);
    EXPECT_EQ(DisplayMode(), expected);
  }
}

TEST_F(ProfilerKitTest, EachModeDrawsItsOwnView) {
  Scope* scope = RegisterScope("test", "kit::EachMode", 0x123456);
  // Must come before the scopes run: with mode 0 no events are logged and the lanes would have no
  // bars.
  SetDisplayMode(2);  // captures per thread while shown
  std::thread worker([scope] {
    RegisterThread("kit test worker");
    RunScope(scope);
  });
  worker.join();
  RegisterThread("kit test main");
  RunScope(scope);
  Flip();

  const Recorder hidden = DrawMode(0);
  EXPECT_TRUE(hidden.texts.empty());
  EXPECT_EQ(hidden.boxes, 0);

  const Recorder timers = DrawMode(1);
  EXPECT_TRUE(timers.Has("Timers"));
  EXPECT_TRUE(timers.Has("Average"));
  EXPECT_TRUE(timers.Has("Max")) << "spikes are shown in a maximum column";
  EXPECT_TRUE(timers.Has("kit::EachMode"));
  EXPECT_TRUE(timers.lines.empty());

  const Recorder threads = DrawMode(2);
  EXPECT_TRUE(threads.Has("kit test main"));
  EXPECT_TRUE(threads.Has("kit test worker"));
  EXPECT_FALSE(threads.Has("Timers"));
  // The panel and the header are two boxes even without a thread.
  EXPECT_GT(threads.boxes, 2) << "a lane for each thread and a bar for each call";

  const Recorder graph = DrawMode(3);
  // Just the frame line, as no scope is pinned.
  EXPECT_EQ(graph.lines.size(), 1u);
  EXPECT_FALSE(graph.Has("Timers"));
  EXPECT_FALSE(graph.Has("kit test main"));
}

TEST_F(ProfilerKitTest, PauseIsTakenAtTheFlipAndFreezesTheHistory) {
  Scope* scope = RegisterScope("test", "kit::Pause", 0x00FF00);
  auto calls = [scope] {
    for (const auto& t : Snapshot()) {
      if (t.scope == scope) return t.total_calls;
    }
    // A scope that is not found must not pass for one with 0 calls.
    return ~uint64_t(0);
  };
  Flip();
  TogglePause();
  EXPECT_FALSE(IsPaused()) << "a request until the next flip";
  // This call is dropped as well, because the flip switches to paused before it reads the sums.
  RunScope(scope);
  Flip();
  EXPECT_TRUE(IsPaused());
  const auto frames = FrameHistory();
  const auto last_frame = LastFrame();
  for (int i = 0; i < 3; ++i) {
    RunScope(scope);
    Flip();
  }
  EXPECT_EQ(calls(), 0u);
  EXPECT_EQ(FrameHistory(), frames);
  EXPECT_EQ(LastFrame().end, last_frame.end);

  TogglePause();
  RunScope(scope);
  Flip();
  EXPECT_FALSE(IsPaused());
  // The flip that ends the pause already records its frame, and the three paused calls were
  // drained, so one call remains.
  EXPECT_EQ(calls(), 1u);
  EXPECT_NE(LastFrame().end, last_frame.end);
}

TEST_F(ProfilerKitTest, HoverNamesTheScopeAndTheWheelScrollsOrZooms) {
  std::vector<Scope*> scopes;
  for (int i = 0; i < 20; ++i) {
    scopes.push_back(RegisterScope("test", ("kit::Row" + std::to_string(i)).c_str(), 0x808080));
  }
  for (Scope* scope : scopes) RunScope(scope);
  Flip();

  // 100 pixels hold the header and a few rows only.
  const Recorder away = DrawMode(1, 800, 100);
  const std::string first_row = away.texts.at(4).text;  // after the title and three columns
  SetMousePosition(200, 35, 0);                         // over the third row
  const Recorder over = DrawMode(1, 800, 100);
  // The tooltip adds two texts, the scope's name and its timings.
  EXPECT_GT(over.texts.size(), away.texts.size());
  EXPECT_TRUE(over.Has("average")) << over.All();

  // Three notches down move the table by three rows, since the last drawing left mode 1 set.
  SetMousePosition(-1, -1, 3 * 120);
  const Recorder scrolled = DrawMode(1, 800, 100);
  EXPECT_NE(scrolled.texts.at(4).text, first_row);
  EXPECT_FALSE(scrolled.Has(first_row + "\n"));

  // In the graph the wheel zooms only while the modifier is held.
  const std::string ceiling = DrawMode(3).texts.at(1).text;
  SetMousePosition(-1, -1, -120);
  EXPECT_EQ(DrawMode(3).texts.at(1).text, ceiling);
  SetModifierKey(true);
  SetMousePosition(-1, -1, -120);
  // One notch up divides the ceiling by 1.25, from 33.333 to 26.666 ms when the zoom starts at 1.
  EXPECT_NE(DrawMode(3).texts.at(1).text, ceiling);
}

TEST_F(ProfilerKitTest, LeftButtonPinsTheHoveredScopeIntoTheGraphRightLetsGo) {
  Scope* scope = RegisterScope("test", "kit::Pinned", 0x0000FF);
  RunScope(scope);
  Flip();
  SetMousePosition(-1, -1, 0);
  // A height of 2000 has room for 197 rows, so the scope can be reached without scrolling.
  std::string all = DrawMode(1, 800, 2000).All();
  // Find the row of the scope by hovering each row in turn.
  bool pinned = false;
  // Rows start at y = 20 and are 10 high. Each step needs its own drawing, because Draw is what
  // finds the hovered scope.
  for (int32_t y = 20; y < 2000 && !pinned; y += 10) {
    SetMousePosition(50, y + 2, 0);
    Recorder rows = DrawMode(1, 800, 2000);
    // The category and name appear together only in the tooltip; the row itself shows the name
    // alone.
    if (rows.Has("test kit::Pinned")) {
      SetMouseButtons(true, false);
      SetMouseButtons(false, false);
      pinned = true;
    }
  }
  ASSERT_TRUE(pinned) << all;
  SetMousePosition(-1, -1, 0);
  // The frame line and the pinned scope's history.
  EXPECT_EQ(DrawMode(3).lines.size(), 2u);
  SetMouseButtons(false, true);
  EXPECT_EQ(DrawMode(3).lines.size(), 1u);
}

TEST_F(ProfilerKitTest, SpikeIsMarkedInTheMaxColumn) {
  Scope* scope = RegisterScope("test", "kit::Spike", 0xFF0000);
  // Eight idle frames and one with the call make the average a ninth of the last frame, well past
  // the limit of twice the average.
  for (int i = 0; i < 8; ++i) Flip();  // frames without a call bring the average down
  RunScope(scope);
  Flip();
  const Recorder timers = DrawMode(1, 800, 2000);
  bool marked = false;
  for (size_t i = 0; i < timers.texts.size(); ++i) {
    if (timers.texts[i].text != "kit::Spike") continue;
    // name, Time, Average, Max
    ASSERT_LT(i + 3, timers.texts.size());
    EXPECT_EQ(timers.texts[i + 1].color, 0xFFFFFFFFu);
    // The spike box starts 2 pixels left of the text, so a point one pixel into the text lies on
    // it.
    const auto& max = timers.texts[i + 3];
    marked = max.color != timers.texts[i + 1].color;
    // Readable on its box: a contrast of at least 4.5 to 1 between the
    // text and the box's colour.
    const double contrast = Contrast(max.color, timers.BoxColorAt(max.x + 1, max.y + 1));
    EXPECT_GE(contrast, 4.5) << std::hex << max.color << " on " << timers.BoxColorAt(max.x + 1, max.y + 1);
  }
  EXPECT_TRUE(marked);
}

}  // namespace
}  // namespace cvr::profiler_kit
