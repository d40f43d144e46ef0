// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include "calvora/ui/imgui_drawer.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "calvora/ui/gl/gl_test_fixture.h"

namespace cvr::ui::gl {
namespace {

// One clip rectangle and the scissor expected of it: left, bottom, width and height. The scissor
// is compared only when drawn is true.
struct ScissorCase {
  const char* name;
  float clip[4];  // x1, y1, x2, y2
  float display_height;
  bool drawn;
  int32_t scissor[4];
};

TEST(ImGuiScissorTest, ClipRectanglesTurnIntoBottomUpScissors) {
  // Plain flips y as 1200 - 70 = 1130. Truncated shows that the flip comes before the cut to an
  // integer: 1200 - 70.5 = 1129.5 gives 1129, where cutting 70.5 first would give 1130. FarOff
  // must saturate at the int32_t limits, since casting such a float directly is undefined.
  const ScissorCase cases[] = {
      {"Plain", {10, 20, 110, 70}, 1200, true, {10, 1130, 100, 50}},
      {"Truncated", {10.7f, 20.2f, 110.9f, 70.5f}, 1200, true, {10, 1129, 100, 50}},
      {"WholeDisplay", {0, 0, 1920, 1200}, 1200, true, {0, 0, 1920, 1200}},
      {"EmptyWidth", {10, 20, 10, 70}, 1200, false, {}},
      {"InvertedX", {110, 20, 10, 70}, 1200, false, {}},
      {"InvertedY", {10, 70, 110, 20}, 1200, false, {}},
      {"FarOff", {0, 0, 1e20f, 1e20f}, 1200, true, {0, INT32_MIN, INT32_MAX, INT32_MAX}},
      {"NotANumber", {0, 0, NAN, 70}, 1200, false, {}},
  };
  for (const ScissorCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t scissor[4] = {};
    ASSERT_EQ(ImGuiDrawer::ClipToScissor(c.clip[0], c.clip[1], c.clip[2], c.clip[3],
                                         c.display_height, scissor),
              c.drawn);
    if (c.drawn) {
      EXPECT_EQ(std::vector<int32_t>(scissor, scissor + 4),
                std::vector<int32_t>(c.scissor, c.scissor + 4));
    }
  }
}

// A window with its GL context and the ImGui listeners attached once.
class ImGuiDrawerTest : public GLWindowTest {
 protected:
  void SetUp() override {
    GLWindowTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the rest would run with no display or window.
    if (HasFatalFailure()) {
      return;
    }
    window_object_ = std::make_unique<SurfaceWindow>(display_, window_);
    window_object_->SetContext(GLContext::Create(nullptr, window_object_.get(), nullptr));
    NewDrawer();
    // Only this drawer attaches listeners. They sit on the window's lists and outlive it, so the
    // drawers that NewDrawer makes later are fed by the same ones.
    drawer_->AttachListeners();
  }

  void TearDown() override {
    // The drawer goes first because it was built on the window object, which in turn wraps the X
    // window that the base destroys last.
    drawer_.reset();
    window_object_.reset();
    GLWindowTest::TearDown();
  }

  // A fresh ImGui state; the listeners stay.
  void NewDrawer() {
    // The old drawer must be gone before the next is built. Assignment alone would construct the
    // new one first and run the old one's destructor after it.
    drawer_.reset();
    drawer_ = std::make_unique<ImGuiDrawer>(window_object_.get());
    // With no ini file ImGui neither loads nor saves window positions, so earlier runs cannot move
    // the demo window that a test samples.
    ImGui::GetIO().IniFilename = nullptr;
  }

  std::unique_ptr<SurfaceWindow> window_object_;
  std::unique_ptr<ImGuiDrawer> drawer_;
};

// kFrame starts a frame's input: a release waits for a frame after its press.
enum class Fire { kChar, kKeyDown, kKeyUp, kMouseDown, kMouseMove, kMouseUp, kWheel, kFrame };

// Fires one event at the window's list; answers whether it came back handled.
bool FireAt(Window* window, Fire fire, int32_t code, MouseButton button = MouseButton::kNone,
            int32_t dy = 0) {
  // This starts a frame on the current drawer's input and fires no event, so a drawer must be
  // alive.
  if (fire == Fire::kFrame) {
    ImGuiDrawer::current()->input()->StartFrame();
    return false;
  }
  if (fire == Fire::kChar || fire == Fire::kKeyDown || fire == Fire::kKeyUp) {
    KeyEvent event(window, code);
    auto& list = fire == Fire::kChar      ? window->on_key_char
                 : fire == Fire::kKeyDown ? window->on_key_down
                                          : window->on_key_up;
    list.FireEvent(&event);
    return event.is_handled();
  }
  // Every mouse event lies at (30, 40), the position that at_pointer checks in the cases below.
  MouseEvent event(window, button, 30, 40, 0, dy);
  // The last branch can only be the wheel: the frame and key kinds have returned above.
  auto& list = fire == Fire::kMouseDown   ? window->on_mouse_down
               : fire == Fire::kMouseMove ? window->on_mouse_move
               : fire == Fire::kMouseUp   ? window->on_mouse_up
                                          : window->on_mouse_wheel;
  list.FireEvent(&event);
  return event.is_handled();
}

struct ListenerCase {
  const char* name;
  std::vector<Fire> fires;  // in order, with the same code and button
  int32_t code;
  MouseButton button;
  int32_t dy;
  bool handled;  // of the last event
  // Tests ImGui's input state after the last event.
  std::function<bool(const ImGuiIO&)> holds;
};

TEST_F(ImGuiDrawerTest, ListenersFeedImGuiInput) {
  const auto at_pointer = [](const ImGuiIO& io) {
    return io.MousePos.x == 30 && io.MousePos.y == 40;
  };
  // Only a queued character comes back handled; key and mouse events are fed to ImGui but stay
  // unhandled. 0x10000 is the first code that 16 bits cannot hold, so it is refused. In
  // WheelNotches a notch is 120 units: each event of -240 adds -2, and the two sum to -4 because
  // no frame between them consumes the wheel.
  const ListenerCase cases[] = {
      {"Character", {Fire::kChar}, 'a', MouseButton::kNone, 0, true,
       [](const ImGuiIO& io) {
         return io.InputQueueCharacters.Size == 1 && io.InputQueueCharacters[0] == 'a';
       }},
      {"CharacterZero", {Fire::kChar}, 0, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return io.InputQueueCharacters.Size == 0; }},
      {"CharacterBeyond16Bits", {Fire::kChar}, 0x10000, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return io.InputQueueCharacters.Size == 0; }},
      {"ShiftDown", {Fire::kKeyDown}, 16, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return io.KeyShift && io.KeysDown[16] && !io.KeyCtrl; }},
      {"ShiftUp", {Fire::kKeyDown, Fire::kFrame, Fire::kKeyUp}, 16, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return !io.KeyShift && !io.KeysDown[16]; }},
      {"ControlDown", {Fire::kKeyDown}, 17, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return io.KeyCtrl && io.KeysDown[17] && !io.KeyShift; }},
      {"AltIsNotAModifier", {Fire::kKeyDown}, 18, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return !io.KeyAlt && io.KeysDown[18]; }},
      {"KeyBeyondTheTable", {Fire::kKeyDown}, 600, MouseButton::kNone, 0, false,
       [](const ImGuiIO& io) { return !io.KeyShift && !io.KeyCtrl; }},
      {"LeftDown", {Fire::kMouseDown}, 0, MouseButton::kLeft, 0, false,
       [&](const ImGuiIO& io) { return at_pointer(io) && io.MouseDown[0] && !io.MouseDown[1]; }},
      {"RightDown", {Fire::kMouseDown}, 0, MouseButton::kRight, 0, false,
       [&](const ImGuiIO& io) { return at_pointer(io) && io.MouseDown[1] && !io.MouseDown[0]; }},
      {"MiddleIsIgnored", {Fire::kMouseDown}, 0, MouseButton::kMiddle, 0, false,
       [&](const ImGuiIO& io) { return at_pointer(io) && !io.MouseDown[0] && !io.MouseDown[2]; }},
      {"LeftUp", {Fire::kMouseDown, Fire::kFrame, Fire::kMouseUp}, 0, MouseButton::kLeft, 0, false,
       [&](const ImGuiIO& io) { return at_pointer(io) && !io.MouseDown[0]; }},
      {"Move", {Fire::kMouseMove}, 0, MouseButton::kNone, 0, false, at_pointer},
      {"WheelNotches", {Fire::kWheel, Fire::kWheel}, 0, MouseButton::kNone, -240, false,
       [&](const ImGuiIO& io) { return at_pointer(io) && io.MouseWheel == -4.0f; }},
  };
  for (const ListenerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, or the 'a' queued by Character would still be there when
    // CharacterZero expects an empty queue.
    NewDrawer();
    bool handled = false;
    for (Fire fire : c.fires) {
      handled = FireAt(window_object_.get(), fire, c.code, c.button, c.dy);
    }
    EXPECT_EQ(handled, c.handled);
    EXPECT_TRUE(c.holds(ImGui::GetIO()));
  }
}

TEST_F(ImGuiDrawerTest, AtMost16CharactersWaitForAFrame) {
  // No frame runs here to empty the queue. The first 16 characters, 'a' to 'p', are kept; 'q' to
  // 't' are dropped, yet they too come back handled.
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(FireAt(window_object_.get(), Fire::kChar, 'a' + i));
  }
  const ImGuiIO& io = ImGui::GetIO();
  ASSERT_EQ(io.InputQueueCharacters.Size, 16);
  EXPECT_EQ(io.InputQueueCharacters[15], 'a' + 15);
}

TEST_F(ImGuiDrawerTest, ListenersDoNothingOnceTheDrawerIsGone) {
  drawer_.reset();
  ASSERT_EQ(ImGuiDrawer::current(), nullptr);
  // With a drawer this same event comes back handled, so false shows that the listener found none.
  EXPECT_FALSE(FireAt(window_object_.get(), Fire::kChar, 'a'));
  for (Fire fire : {Fire::kKeyDown, Fire::kKeyUp}) {
    EXPECT_FALSE(FireAt(window_object_.get(), fire, 16));
  }
  for (Fire fire : {Fire::kMouseDown, Fire::kMouseMove, Fire::kMouseUp, Fire::kWheel}) {
    EXPECT_FALSE(FireAt(window_object_.get(), fire, 0, MouseButton::kLeft, 120));
  }
}

TEST_F(ImGuiDrawerTest, DemoFrameShowsTheWindowBackground) {
  ImGuiIO& io = ImGui::GetIO();
  // The font texture exists before any frame, as the fixture has only built the drawer so far.
  EXPECT_NE(io.Fonts->TexID, nullptr);
  io.DisplaySize = ImVec2(kWidth, kHeight);
  GLContext* context = static_cast<GLContext*>(window_object_->context());
  // Held to the end of the test, since glGetError and the pixel reads also need the context
  // current.
  GraphicsContextLock lock(context);
  // A new window shows from its second frame on.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    ImGui::ShowDemoWindow();
    ImGui::Render();
    // Clears the back buffer, so the second frame is not drawn over the first. EndSwap is left out
    // because a swap would leave the back buffer undefined for the reads below.
    context->BeginSwap();
    drawer_->RenderDrawLists(ImGui::GetDrawData());
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The demo window opens at (650, 20), 550 by 680 pixels.
  const std::vector<uint8_t> pixels = ReadPixels(650, 20, 550, 680);
  int background = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // Counts pixels of exactly (0, 15, 0), the window background; text and widgets on top of it do
    // not match.
    background += pixels[i] == 0 && pixels[i + 1] == 15 && pixels[i + 2] == 0;
  }
  // A quarter of the area, 93,500 of 374,000 pixels, leaves room for the widgets that cover the
  // background.
  EXPECT_GT(background, 550 * 680 / 4);
  // This point is left of the demo window's edge at x = 650, so it still shows the clear colour.
  EXPECT_EQ(ReadPixel(100, 600), (std::vector<uint8_t>{238, 238, 238, 255}));
}

}  // namespace
}  // namespace cvr::ui::gl
