/*
 * Checks the display's vertices and draw calls on a recording drawer, then its link to a window
 * and the profiler kit. The drawing tests use a display with no window and must flush before
 * reading calls(), since requests wait in the buffer. The window tests fire a host window's
 * listeners directly and read the handled flag, the repaint count and the kit's mode. That kit
 * state is shared by the whole process, so the listener test sets it at the start and hides the
 * display again at the end. The last test exits a child process and judges by its exit code.
 */
#include "calvora/ui/profiler_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <string>
#include <vector>

#include "calvora/base/profiling.h"
#include "calvora/ui/hosting_test_support.h"

namespace cvr::ui {
namespace {

using testing::HostWindow;
using testing::RecordingContext;

// Bytes red, green, blue, alpha.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

class ProfilerDisplayTest : public ::testing::Test {
 protected:
  // Declared before the display, whose constructor uploads the font through it. Members are
  // destroyed in reverse, so the texture goes before its context.
  RecordingContext context_{nullptr};
  ProfilerDisplay display_{nullptr, &context_};
  std::vector<testing::RecordingImmediateDrawer::DrawRecord>& calls() { return context_.drawer.draws; }
};

TEST_F(ProfilerDisplayTest, FontHasAGlyphForEveryPrintableCharacterAndABlankCell) {
  const auto& bytes = context_.drawer.created_bytes;
  ASSERT_EQ(bytes.size(), 1024u * 9u * 4u);
  std::vector<uint32_t> pixels(1024 * 9);
  // Copied rather than cast, so the bytes can be read as whole pixels whatever their alignment.
  std::memcpy(pixels.data(), bytes.data(), bytes.size());
  EXPECT_EQ(context_.drawer.created_filter, TextureFilter::kNearest);
  EXPECT_FALSE(context_.drawer.created_repeat);
  // Counts the set pixels of one 5 x 9 cell and checks on the way that each pixel is fully set or
  // fully clear.
  auto cell_pixels = [&](int column) {
    int set = 0;
    for (int y = 0; y < 9; ++y) {
      for (int x = column; x < column + 5; ++x) {
        uint32_t p = pixels[size_t(y) * 1024 + x];
        EXPECT_TRUE(p == 0 || p == 0xFFFFFFFF) << std::hex << p;
        set += p != 0;
      }
    }
    return set;
  };
  const auto& columns = ProfilerDisplay::CharacterColumns();
  // Printable ASCII without the space, which has no glyph.
  for (int c = 33; c <= 126; ++c) {
    if (c == '`') {
      EXPECT_EQ(columns[c], 206) << "the one printable character without a cell";
    } else {
      EXPECT_GT(cell_pixels(columns[c]), 0) << char(c);
    }
  }
  EXPECT_EQ(cell_pixels(206), 0);
}

TEST_F(ProfilerDisplayTest, TextTakesEachCharactersColumnAndIsOpaque) {
  struct {
    char c;
    // Worked out by hand from the ranges: '~' is the fourth character from 123, so 729 + 8 * 3 =
    // 753. Byte 200 lies in no range and gets the blank cell.
    int column;
  } cases[] = {{'A', 1}, {'a', 217}, {'0', 433}, {char(200), 206}, {'~', 753}, {'!', 513}};
  std::string text;
  for (const auto& c : cases) text += c.c;
  // The alpha of 0x12 must come out as 0xFF.
  display_.DrawText(10, 20, 0x12345678, text.data(), int32_t(text.size()));
  display_.Flush();
  ASSERT_EQ(calls().size(), 1u);
  const auto& call = calls()[0];
  EXPECT_EQ(call.call.primitive, DrawPrimitive::kTriangles);
  EXPECT_EQ(call.call.texture_handle, context_.drawer.last_handle) << "the font";
  EXPECT_EQ(context_.drawer.log.back(), "draw") << "not indexed";
  EXPECT_TRUE(call.call.restrict_texture_samples);
  EXPECT_FALSE(call.call.scissor);
  ASSERT_EQ(call.vertices.size(), 6 * text.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const DrawVertex* v = &call.vertices[6 * i];
    const float x0 = 10.0f + 6.0f * i, u0 = cases[i].column / 1024.0f, u1 = u0 + 5.0f / 1024.0f;
    // The colours here are placeholders and are not compared; the loop checks colour on its own.
    const DrawVertex expected[6] = {{x0, 20, u0, 0, 0}, {x0 + 5, 20, u1, 0, 0}, {x0, 29, u0, 1, 0},
                                    {x0 + 5, 20, u1, 0, 0}, {x0 + 5, 29, u1, 1, 0}, {x0, 29, u0, 1, 0}};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(::testing::Message() << "character " << i << " vertex " << k);
      EXPECT_EQ(v[k].x, expected[k].x);
      EXPECT_EQ(v[k].y, expected[k].y);
      // u is a sum of fractions, so it may differ by rounding; the other values are compared
      // exactly.
      EXPECT_FLOAT_EQ(v[k].u, expected[k].u);
      EXPECT_EQ(v[k].v, expected[k].v);
      EXPECT_EQ(v[k].color, Rgba(0x34, 0x56, 0x78, 0xFF));
    }
  }
}

TEST_F(ProfilerDisplayTest, BoxesFlatOrShadedWithTheClamps) {
  // Halves round down: in the dark case blue 5 with 30 gives 17, and red 10 with 5 gives 7. In the
  // light case red 200 with 250 gives 225, and with 180 gives 190.
  struct {
    uint32_t color;
    int32_t type;
    uint32_t top, bottom;
  } cases[] = {
      {0x80FF2010, 1, Rgba(0xFF, 0x20, 0x10, 0x80), Rgba(0xFF, 0x20, 0x10, 0x80)},
      // dark: the top lightens towards 30, the bottom towards the darkest channel
      {0x400A1405, 0, Rgba(20, 25, 17, 0x40), Rgba(7, 12, 5, 0x40)},
      // light: the top towards the lightest channel, the bottom darkens towards 180
      {0xC0C8FABE, 0, Rgba(225, 250, 220, 0xC0), Rgba(190, 215, 185, 0xC0)},
  };
  for (const auto& c : cases) {
    // The recorder keeps draws across cases, so it is emptied for the count of one to hold.
    calls().clear();
    display_.DrawBox(1, 2, 30, 40, c.color, c.type);
    display_.Flush();
    ASSERT_EQ(calls().size(), 1u);
    const auto& v = calls()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    const float xs[6] = {1, 30, 1, 30, 30, 1}, ys[6] = {2, 2, 40, 2, 40, 40};
    const float shaded_uv[6][2] = {{2, 2}, {3, 2}, {2, 3}, {3, 2}, {3, 3}, {2, 3}};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(::testing::Message() << std::hex << c.color << " vertex " << k);
      EXPECT_EQ(v[k].x, xs[k]);
      EXPECT_EQ(v[k].y, ys[k]);
      // A y of 2 is the top edge, so those vertices take the top colour and the rest the bottom
      // one.
      EXPECT_EQ(v[k].color, ys[k] == 2 ? c.top : c.bottom);
      EXPECT_EQ(v[k].u, c.type == 1 ? 2.0f : shaded_uv[k][0]);
      EXPECT_EQ(v[k].v, c.type == 1 ? 2.0f : shaded_uv[k][1]);
    }
  }
}

TEST_F(ProfilerDisplayTest, GraphLineJoinsTheHundredAndTwentyEightPoints) {
  float points[256];
  for (int i = 0; i < 128; ++i) {
    points[2 * i] = float(i);
    // x rises while y falls, so swapped coordinates or a skipped point would show.
    points[2 * i + 1] = float(1000 - i);
  }
  display_.DrawLine2D(points, 0x00112233);
  display_.Flush();
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].call.primitive, DrawPrimitive::kLines);
  const auto& v = calls()[0].vertices;
  ASSERT_EQ(v.size(), 254u);
  for (int i = 0; i < 127; ++i) {
    EXPECT_EQ(v[2 * i].x, float(i));
    EXPECT_EQ(v[2 * i + 1].x, float(i + 1));
    EXPECT_EQ(v[2 * i + 1].y, float(1000 - i - 1));
  }
  // The colour came in with alpha 0, yet lines are drawn opaque.
  EXPECT_EQ(v[0].color, Rgba(0x11, 0x22, 0x33, 0xFF));
  EXPECT_EQ(v[0].u, 2.0f);
}

TEST_F(ProfilerDisplayTest, PrimitiveSwitchAndFullBufferFlush) {
  float points[256] = {};
  display_.DrawBox(0, 0, 1, 1, 0xFF000000, 1);
  // A flat and a shaded box are both triangles, so they share one draw of 12 vertices.
  display_.DrawBox(0, 0, 1, 1, 0xFF000000, 0);
  display_.DrawLine2D(points, 0);
  // The text switches back to triangles, which sends the line; its own 12 vertices wait for the
  // Flush below.
  display_.DrawText(0, 0, 0, "ab", 2);
  EXPECT_EQ(calls().size(), 2u) << "the triangles before the line, then the line";
  display_.Flush();
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].vertices.size(), 12u);
  EXPECT_EQ(calls()[1].call.primitive, DrawPrimitive::kLines);
  EXPECT_EQ(calls()[2].vertices.size(), 12u);
  display_.Flush();
  EXPECT_EQ(calls().size(), 3u) << "an empty buffer draws nothing";

  calls().clear();
  // Leaves room for 2 vertices, so the 3 asked for next force a flush of exactly this batch.
  EXPECT_NE(display_.BeginVertices(DrawPrimitive::kTriangles, ProfilerDisplay::kMaxVertices - 2), nullptr);
  display_.BeginVertices(DrawPrimitive::kTriangles, 3);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].call.count, ProfilerDisplay::kMaxVertices - 2);
  EXPECT_EQ(display_.BeginVertices(DrawPrimitive::kTriangles, ProfilerDisplay::kMaxVertices + 1), nullptr);
}

TEST_F(ProfilerDisplayTest, LongTextIsSplitAcrossDraws) {
  // More than the 2730 characters one request holds, so the text goes out as 16380 and then 1620
  // vertices.
  const std::string text(3000, 'x');
  display_.DrawText(0, 0, 0xFFFFFFFF, text.data(), int32_t(text.size()));
  display_.Flush();
  size_t vertices = 0;
  for (const auto& call : calls()) {
    EXPECT_LE(call.vertices.size(), size_t(ProfilerDisplay::kMaxVertices));
    // A multiple of 6 means no character is cut in two between draws.
    EXPECT_EQ(call.vertices.size() % 6, 0u);
    vertices += call.vertices.size();
  }
  EXPECT_EQ(vertices, 6u * 3000u);
  // The last vertex of a box is its bottom left corner, so x is the last pen position, 17994,
  // without the glyph's width.
  EXPECT_EQ(calls().back().vertices.back().x, 6.0f * 2999 + 0) << "the pen goes on across the split";
}

TEST(ProfilerWindow, ListenersActOnlyWhileShownAndPresentDrawsUntilShutdown) {
  HostWindow window;
  // The context must come first, as AttachWindow turns away a window without one.
  RecordingContext* context = window.GiveContext();
  Profiler::AttachWindow(&window);
  profiler_kit::Start();
  profiler_kit::SetDisplayMode(0);
  // An earlier test may have left the kit paused.
  if (profiler_kit::IsPaused()) profiler_kit::TogglePause();
  profiler_kit::Flip();

  struct {
    int mode;
    int32_t key;
    bool handled;
    int mode_after;
  } keys[] = {
      {0, 9, false, 0}, {0, 192, false, 0}, {1, 9, true, 2}, {3, 9, true, 0}, {2, 114, true, 2},
  };
  // Key 9 steps the mode and wraps from 3 to 0, key 114 has no meaning but is still taken while
  // shown, and in mode 0 both 9 and 192 pass through.
  for (const auto& k : keys) {
    profiler_kit::SetDisplayMode(k.mode);
    // Reset for each row, so a taken key must ask for exactly one repaint.
    window.invalidations = 0;
    KeyEvent event(&window, k.key);
    window.on_key_down.FireEvent(&event);
    EXPECT_EQ(event.is_handled(), k.handled) << k.mode << " " << k.key;
    EXPECT_EQ(window.invalidations, k.handled ? 1 : 0);
    EXPECT_EQ(profiler_kit::DisplayMode(), k.mode_after);
  }

  // Hidden: the wheel is not taken, yet a paint still flips the kit's frame.
  profiler_kit::SetDisplayMode(0);
  MouseEvent wheel(&window, MouseButton::kNone, 5, 5, 0, 120);
  window.on_mouse_wheel.FireEvent(&wheel);
  EXPECT_FALSE(wheel.is_handled());
  profiler_kit::TogglePause();
  UIEvent paint(&window);
  window.on_painted.FireEvent(&paint);
  // Read only after the paint, because Present flips the kit's frame even when the mode is 0.
  EXPECT_TRUE(profiler_kit::IsPaused());
  EXPECT_TRUE(context->drawer.draws.empty()) << "nothing drawn while hidden";

  profiler_kit::SetDisplayMode(1);
  KeyEvent backquote(&window, 192);
  window.on_key_down.FireEvent(&backquote);
  window.on_painted.FireEvent(&paint);
  EXPECT_FALSE(profiler_kit::IsPaused());
  EXPECT_FALSE(context->drawer.draws.empty()) << "the timers table";

  Profiler::Shutdown();
  context->drawer.draws.clear();
  // Shown again, so that the missing display and not mode 0 explains the absence of draws.
  profiler_kit::SetDisplayMode(1);
  window.on_painted.FireEvent(&paint);
  EXPECT_TRUE(context->drawer.draws.empty()) << "the display went with the shutdown";
  // The mode outlives this test, so it is put back to hidden.
  profiler_kit::SetDisplayMode(0);
}


// A context whose textures end the process with code 2 when destroyed.
class ExitMarkingContext : public RecordingContext {
 public:
  struct Drawer : testing::RecordingImmediateDrawer {
    struct Texture : ImmediateTexture {
      Texture(uint32_t width, uint32_t height) : ImmediateTexture(width, height) {}
      // _exit stops the process on the spot, so code 2 proves that a texture was destroyed.
      ~Texture() override { _exit(2); }
    };
    using RecordingImmediateDrawer::RecordingImmediateDrawer;
    std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height, TextureFilter, bool,
                                                    const uint8_t*) override {
      return std::make_unique<Texture>(width, height);
    }
  };
  ExitMarkingContext() : RecordingContext(nullptr), marking(this) {}
  // The display asks for its drawer here, so its font texture becomes a marking one.
  ImmediateDrawer* immediate_drawer() override { return &marking; }
  Drawer marking;
};

// The demo exits from a listener with the display up: no static destructor
// may release its texture then, without its context current.
TEST(ProfilerWindow, TheProcessMayExitWithTheDisplayAttached) {
  // The statement runs in a child process, so the exit does not end the test run.
  EXPECT_EXIT(
      {
        struct ExitWindow : HostWindow {
          // Set in the constructor, so the marking context is in place before AttachWindow reads
          // it.
          ExitWindow() { context_ = std::make_unique<ExitMarkingContext>(); }
        };
        Profiler::AttachWindow(new ExitWindow);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace cvr::ui
