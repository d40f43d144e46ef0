#include "calvora/ui/profiler_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calvora/base/profiling.h"
#include "calvora/ui/graphics_context.h"
#include "calvora/ui/window.h"

namespace cvr::ui {
namespace {

class RecordingDrawer : public ImmediateDrawer {
 public:
  struct Texture : ImmediateTexture {
    Texture(uint32_t width, uint32_t height) : ImmediateTexture(width, height) { handle = 0x7E57; }
  };
  struct Call {
    std::vector<DrawVertex> vertices;
    DrawCall call;
  };

  RecordingDrawer() : ImmediateDrawer(nullptr) {}

  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                  TextureFilter filter, bool repeat,
                                                  const uint8_t* rgba) override {
    filter_ = filter;
    repeat_ = repeat;
    const auto* words = reinterpret_cast<const uint32_t*>(rgba);
    texture_pixels.assign(words, words + size_t(width) * height);
    return std::make_unique<Texture>(width, height);
  }
  void UpdateTexture(ImmediateTexture*, const uint8_t*) override {}
  void Begin(int32_t, int32_t) override {}
  void BeginDrawBatch(const DrawBatch& batch) override {
    ASSERT_EQ(batch.indices, nullptr);
    batch_.assign(batch.vertices, batch.vertices + batch.vertex_count);
  }
  void Draw(const DrawCall& call) override { calls.push_back({batch_, call}); }
  void EndDrawBatch() override {}
  void End() override {}

  std::vector<uint32_t> texture_pixels;
  std::vector<Call> calls;
  TextureFilter filter_ = TextureFilter::kLinear;
  bool repeat_ = true;

 private:
  std::vector<DrawVertex> batch_;
};

class DrawerContext : public GraphicsContext {
 public:
  DrawerContext() : GraphicsContext(nullptr, nullptr) {}
  ImmediateDrawer* immediate_drawer() override { return &drawer; }
  bool is_current() override { return true; }
  bool MakeCurrent() override { return true; }
  void ClearCurrent() override {}
  void BeginSwap() override {}
  void EndSwap() override {}

  RecordingDrawer drawer;
};

// Bytes red, green, blue, alpha.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

class ProfilerDisplayTest : public ::testing::Test {
 protected:
  DrawerContext context_;
  ProfilerDisplay display_{nullptr, &context_};
  std::vector<RecordingDrawer::Call>& calls() { return context_.drawer.calls; }
};

TEST_F(ProfilerDisplayTest, FontHasAGlyphForEveryPrintableCharacterAndABlankCell) {
  const auto& pixels = context_.drawer.texture_pixels;
  ASSERT_EQ(pixels.size(), 1024u * 9u);
  EXPECT_EQ(context_.drawer.filter_, TextureFilter::kNearest);
  EXPECT_FALSE(context_.drawer.repeat_);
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
    int column;
  } cases[] = {{'A', 1}, {'a', 217}, {'0', 433}, {char(200), 206}, {'~', 753}, {'!', 513}};
  std::string text;
  for (const auto& c : cases) text += c.c;
  display_.DrawText(10, 20, 0x12345678, text.data(), int32_t(text.size()));
  display_.Flush();
  ASSERT_EQ(calls().size(), 1u);
  const auto& call = calls()[0];
  EXPECT_EQ(call.call.primitive, DrawPrimitive::kTriangles);
  EXPECT_EQ(call.call.texture_handle, 0x7E57u);
  EXPECT_TRUE(call.call.restrict_texture_samples);
  EXPECT_FALSE(call.call.scissor);
  ASSERT_EQ(call.vertices.size(), 6 * text.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const DrawVertex* v = &call.vertices[6 * i];
    const float x0 = 10.0f + 6.0f * i, u0 = cases[i].column / 1024.0f, u1 = u0 + 5.0f / 1024.0f;
    const DrawVertex expected[6] = {{x0, 20, u0, 0, 0}, {x0 + 5, 20, u1, 0, 0}, {x0, 29, u0, 1, 0},
                                    {x0 + 5, 20, u1, 0, 0}, {x0 + 5, 29, u1, 1, 0}, {x0, 29, u0, 1, 0}};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(testing::Message() << "character " << i << " vertex " << k);
      EXPECT_EQ(v[k].x, expected[k].x);
      EXPECT_EQ(v[k].y, expected[k].y);
      EXPECT_FLOAT_EQ(v[k].u, expected[k].u);
      EXPECT_EQ(v[k].v, expected[k].v);
      EXPECT_EQ(v[k].color, Rgba(0x34, 0x56, 0x78, 0xFF));
    }
  }
}

TEST_F(ProfilerDisplayTest, BoxesFlatOrShadedWithTheClamps) {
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
    calls().clear();
    display_.DrawBox(1, 2, 30, 40, c.color, c.type);
    display_.Flush();
    ASSERT_EQ(calls().size(), 1u);
    const auto& v = calls()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    const float xs[6] = {1, 30, 1, 30, 30, 1}, ys[6] = {2, 2, 40, 2, 40, 40};
    const float shaded_uv[6][2] = {{2, 2}, {3, 2}, {2, 3}, {3, 2}, {3, 3}, {2, 3}};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(testing::Message() << std::hex << c.color << " vertex " << k);
      EXPECT_EQ(v[k].x, xs[k]);
      EXPECT_EQ(v[k].y, ys[k]);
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
  EXPECT_EQ(v[0].color, Rgba(0x11, 0x22, 0x33, 0xFF));
  EXPECT_EQ(v[0].u, 2.0f);
}

TEST_F(ProfilerDisplayTest, PrimitiveSwitchAndFullBufferFlush) {
  float points[256] = {};
  display_.DrawBox(0, 0, 1, 1, 0xFF000000, 1);
  display_.DrawBox(0, 0, 1, 1, 0xFF000000, 0);
  display_.DrawLine2D(points, 0);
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
  EXPECT_NE(display_.BeginVertices(DrawPrimitive::kTriangles, ProfilerDisplay::kMaxVertices - 2), nullptr);
  display_.BeginVertices(DrawPrimitive::kTriangles, 3);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].call.count, ProfilerDisplay::kMaxVertices - 2);
  EXPECT_EQ(display_.BeginVertices(DrawPrimitive::kTriangles, ProfilerDisplay::kMaxVertices + 1), nullptr);
}

TEST_F(ProfilerDisplayTest, LongTextIsSplitAcrossDraws) {
  const std::string text(3000, 'x');
  display_.DrawText(0, 0, 0xFFFFFFFF, text.data(), int32_t(text.size()));
  display_.Flush();
  size_t vertices = 0;
  for (const auto& call : calls()) {
    EXPECT_LE(call.vertices.size(), size_t(ProfilerDisplay::kMaxVertices));
    EXPECT_EQ(call.vertices.size() % 6, 0u);
    vertices += call.vertices.size();
  }
  EXPECT_EQ(vertices, 6u * 3000u);
  EXPECT_EQ(calls().back().vertices.back().x, 6.0f * 2999 + 0) << "the pen goes on across the split";
}

// A window without a native side: a size, a drawer and a count of repaints.
class StubWindow : public Window {
 public:
  StubWindow() : Window(nullptr, L"stub") {
    width_ = 640;
    height_ = 480;
    auto context = std::make_unique<DrawerContext>();
    drawer = &context->drawer;
    context_ = std::move(context);
  }
  void* native_instance_handle() override { return nullptr; }
  void* native_handle() override { return nullptr; }
  void Resize(int32_t, int32_t, int32_t, int32_t) override {}
  void Resize(int32_t, int32_t) override {}
  void Invalidate() override { ++invalidations; }
  void Close() override {}

  RecordingDrawer* drawer;
  int invalidations = 0;
};

TEST(ProfilerWindow, ListenersActOnlyWhileShownAndPresentDrawsUntilShutdown) {
  StubWindow window;
  Profiler::AttachWindow(&window);
  profiler_kit::Start();
  profiler_kit::SetDisplayMode(0);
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
  for (const auto& k : keys) {
    profiler_kit::SetDisplayMode(k.mode);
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
  EXPECT_TRUE(profiler_kit::IsPaused());
  EXPECT_TRUE(window.drawer->calls.empty()) << "nothing drawn while hidden";

  profiler_kit::SetDisplayMode(1);
  KeyEvent backquote(&window, 192);
  window.on_key_down.FireEvent(&backquote);
  window.on_painted.FireEvent(&paint);
  EXPECT_FALSE(profiler_kit::IsPaused());
  EXPECT_FALSE(window.drawer->calls.empty()) << "the timers table";

  Profiler::Shutdown();
  window.drawer->calls.clear();
  profiler_kit::SetDisplayMode(1);
  window.on_painted.FireEvent(&paint);
  EXPECT_TRUE(window.drawer->calls.empty()) << "the display went with the shutdown";
  profiler_kit::SetDisplayMode(0);
}

}  // namespace
}  // namespace cvr::ui
