/*
 * Turns the profiler kit's text, boxes and graph lines into batched vertices, and ties the kit to
 * a window's events. The drawing methods reserve room through BeginVertices, which flushes when
 * needed, so requests reach the drawer in the order they were made. AttachWindow creates the one
 * global display and adds listeners that pass keys and mouse to the kit while its display mode is
 * not zero. Each paint runs Present, which flips the kit's frame, lets it draw between Begin and
 * End, and flushes what is left.
 */
#include "calvora/ui/profiler_display.h"

#include <algorithm>
#include <utility>

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/ui/graphics_context.h"
#include "calvora/ui/window.h"

namespace cvr::ui {
namespace {

// Bytes red, green, blue, alpha in memory.
uint32_t VertexColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Drops the incoming alpha and swaps red and blue into place: 0x12345678 becomes 0xFF785634.
uint32_t Opaque(uint32_t argb) {
  return VertexColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, 0xFF);
}

// Vertex order of a box: two triangles over its corners.
struct Corner {
  bool right;
  bool bottom;
};
// Top left, top right, bottom left, then top right, bottom right, bottom left: the triangles share
// the diagonal.
constexpr Corner kBoxCorners[6] = {{false, false}, {true, false}, {false, true},
                                   {true, false},  {true, true},  {false, true}};

}  // namespace

// Reads the context from the window, so the window must not be null here; the other constructor
// merely stores it.
ProfilerDisplay::ProfilerDisplay(Window* window) : ProfilerDisplay(window, window->context()) {}

ProfilerDisplay::ProfilerDisplay(Window* window, GraphicsContext* context)
    : window_(window), context_(context), vertices_(kMaxVertices) {
  // Needs context_ already set, as the texture is created at once through its drawer.
  SetupFont();
}

ProfilerDisplay::~ProfilerDisplay() = default;

ImmediateDrawer* ProfilerDisplay::drawer() const { return context_->immediate_drawer(); }

const std::array<uint16_t, 256>& ProfilerDisplay::CharacterColumns() {
  static const std::array<uint16_t, 256> columns = [] {
    struct Range {
      int first, last, column;
    };
    // First byte, last byte and the column of the first glyph, with cells 8 pixels apart: 'C' (67)
    // lies at 1 + 8 * 2 = 17. Bytes outside the ranges, among them space, backquote and all above
    // 126, keep the blank cell at 206.
    static constexpr Range kRanges[] = {{65, 90, 1},   {97, 122, 217}, {48, 57, 433}, {33, 47, 513},
                                        {58, 64, 633}, {91, 95, 689},  {123, 126, 729}};
    std::array<uint16_t, 256> out;
    out.fill(206);
    for (const Range& range : kRanges) {
      for (int c = range.first; c <= range.last; ++c) {
        out[c] = uint16_t(range.column + 8 * (c - range.first));
      }
    }
    return out;
  }();
  return columns;
}

std::vector<uint32_t> ProfilerDisplay::FontPixels() {
  std::vector<uint32_t> pixels(kFontWidth * kFontHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // A row is 1024 bits, a whole number of bytes, so one running index serves without padding:
    // pixel 9 is bit 6 of byte 1.
    pixels[i] = (kProfilerFontBits[i / 8] >> (7 - i % 8)) & 1 ? 0xFFFFFFFFu : 0u;
  }
  return pixels;
}

void ProfilerDisplay::SetupFont() {
  const std::vector<uint32_t> pixels = FontPixels();
  font_texture_ = drawer()->CreateTexture(kFontWidth, kFontHeight, TextureFilter::kNearest, false,
                                          reinterpret_cast<const uint8_t*>(pixels.data()));
}

// The vertices count as pending as soon as they are reserved, so the caller must fill all of them
// before the next reservation or flush. The buffer never grows, so the pointer stays valid.
DrawVertex* ProfilerDisplay::BeginVertices(DrawPrimitive primitive, int32_t count) {
  if (count < 0 || count > kMaxVertices) return nullptr;
  // With 16382 vertices held, a request for 3 would make 16385, so the old ones go out first.
  // After a flush any count that passed the check above fits.
  if (vertex_count_ + count > kMaxVertices || primitive != primitive_) Flush();
  primitive_ = primitive;
  DrawVertex* out = vertices_.data() + vertex_count_;
  vertex_count_ += count;
  return out;
}

void ProfilerDisplay::Flush() {
  if (!vertex_count_) return;
  ImmediateDrawer* immediate = drawer();
  DrawBatch batch;
  batch.vertices = vertices_.data();
  batch.vertex_count = vertex_count_;
  immediate->BeginDrawBatch(batch);
  DrawCall call;
  call.primitive = primitive_;
  call.count = vertex_count_;
  call.texture_handle = font_texture_ ? font_texture_->handle : 0;
  call.restrict_texture_samples = true;
  immediate->Draw(call);
  immediate->EndDrawBatch();
  // Reset only once the batch has ended, since the batch points into vertices_ itself.
  vertex_count_ = 0;
}

// Sets characters on one row, 6 pixels apart with 5-pixel glyphs. A length of zero or less draws
// nothing.
void ProfilerDisplay::DrawText(int32_t x, int32_t y, uint32_t color, const char* text,
                               int32_t length) {
  const uint32_t vertex_color = Opaque(color);
  const auto& columns = CharacterColumns();
  // One request holds at most kMaxVertices / 6 characters.
  constexpr int32_t kChunk = kMaxVertices / 6;
  int32_t pen = x;
  for (int32_t done = 0; done < length;) {
    const int32_t n = std::min(kChunk, length - done);
    DrawVertex* v = BeginVertices(DrawPrimitive::kTriangles, 6 * n);
    for (int32_t i = 0; i < n; ++i, pen += 6) {
      // Without the cast, bytes above 127 would be negative indexes where char is signed.
      const float u0 = float(columns[static_cast<uint8_t>(text[done + i])]) / float(kFontWidth);
      const float u1 = u0 + 5.0f / float(kFontWidth);
      for (const Corner& corner : kBoxCorners) {
        *v++ = DrawVertex{float(corner.right ? pen + 5 : pen), float(corner.bottom ? y + 9 : y),
                          corner.right ? u1 : u0, corner.bottom ? 1.0f : 0.0f, vertex_color};
      }
    }
    done += n;
  }
}

void ProfilerDisplay::DrawBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color,
                              int32_t box_type) {
  const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  const uint32_t a = color >> 24;
  uint32_t top = VertexColor(r, g, b, a), bottom = top;
  const bool flat = box_type == static_cast<int32_t>(profiler_kit::BoxType::kFlat);
  if (!flat) {
    // The bounds 30 and 180 give even black and white a gradient: black runs from 15 to 0, white
    // from 255 to 217. A grey between the bounds has hi equal to lo and stays even.
    const uint32_t hi = std::max({r, g, b, 30u});
    const uint32_t lo = std::min({r, g, b, 180u});
    top = VertexColor((r + hi) / 2, (g + hi) / 2, (b + hi) / 2, a);
    bottom = VertexColor((r + lo) / 2, (g + lo) / 2, (b + lo) / 2, a);
  }
  DrawVertex* v = BeginVertices(DrawPrimitive::kTriangles, 6);
  for (const Corner& corner : kBoxCorners) {
    const float u = flat || !corner.right ? 2.0f : 3.0f;
    const float w = flat || !corner.bottom ? 2.0f : 3.0f;
    *v++ = DrawVertex{float(corner.right ? x1 : x0), float(corner.bottom ? y1 : y0), u, w,
                      corner.bottom ? bottom : top};
  }
}

void ProfilerDisplay::DrawLine2D(const float* points, uint32_t color) {
  constexpr int32_t kPoints = profiler_kit::kHistoryFrames;
  const uint32_t vertex_color = Opaque(color);
  // Lines take vertices in pairs, so every inner point is written twice: 128 points make 127
  // segments and 254 vertices.
  DrawVertex* v = BeginVertices(DrawPrimitive::kLines, 2 * (kPoints - 1));
  for (int32_t i = 0; i + 1 < kPoints; ++i) {
    for (int32_t p : {i, i + 1}) *v++ = DrawVertex{points[2 * p], points[2 * p + 1], 2.0f, 2.0f, vertex_color};
  }
}

}  // namespace cvr::ui

namespace cvr {
namespace {

ui::Window* g_profiler_window = nullptr;
// Owned, yet left alone at exit: its texture may go only with its context
// current, and the demo exits from a listener while the display is up.
ui::ProfilerDisplay* g_profiler_display = nullptr;

void DropProfilerDisplay() {
  delete std::exchange(g_profiler_display, nullptr);
  g_profiler_window = nullptr;
}

// Ends a listener that acted on a shown display.
template <typename Event>
void Handled(Event* event) {
  event->set_handled(true);
  // The listeners stay on the window after the display is dropped, hence the null check.
  if (g_profiler_window) g_profiler_window->Invalidate();
}

constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyModifier = 49;  // '1'
constexpr int32_t kKeyBackquote = 192;

}  // namespace

void Profiler::AttachWindow(ui::Window* window) {
  if (!window) return;
  // Checked before the old display is deleted, so a refused window leaves the current one in
  // place.
  if (!window->context() || !window->context()->immediate_drawer()) {
    LogPrintf(LogLevel::Error, "Profiler display needs a window with an immediate drawer");
    return;
  }
  delete std::exchange(g_profiler_display, nullptr);
  g_profiler_window = window;
  g_profiler_display = new ui::ProfilerDisplay(window);
  set_display_shutdown_hook(DropProfilerDisplay);

  window->on_painted.AddListener([](ui::UIEvent*) {
    Present();
    // While shown, each paint asks for the next, which keeps the display running without input.
    if (profiler_kit::DisplayMode() && g_profiler_window) g_profiler_window->Invalidate();
  });
  window->on_key_down.AddListener([](ui::KeyEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    switch (event->key_code()) {
      case kKeyTab:
        // Modes go 1, 2, 3, then 0, which hides the display; from there Tab is ignored and cannot
        // bring it back.
        profiler_kit::SetDisplayMode((profiler_kit::DisplayMode() + 1) & 3);
        break;
      case kKeyModifier:
        profiler_kit::SetModifierKey(true);
        break;
      case kKeyBackquote:
        profiler_kit::TogglePause();
        break;
      default:
        break;
    }
    // Keys without a meaning here are marked handled too while the display is shown.
    Handled(event);
  });
  window->on_key_up.AddListener([](ui::KeyEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    if (event->key_code() == kKeyModifier) profiler_kit::SetModifierKey(false);
    Handled(event);
  });
  window->on_mouse_down.AddListener([](ui::MouseEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    profiler_kit::SetMouseButtons(event->button() == ui::MouseButton::kLeft,
                                  event->button() == ui::MouseButton::kRight);
    Handled(event);
  });
  window->on_mouse_up.AddListener([](ui::MouseEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    profiler_kit::SetMouseButtons(false, false);
    Handled(event);
  });
  window->on_mouse_move.AddListener([](ui::MouseEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    profiler_kit::SetMousePosition(event->x(), event->y(), 0);
    Handled(event);
  });
  window->on_mouse_wheel.AddListener([](ui::MouseEvent* event) {
    if (!profiler_kit::DisplayMode()) return;
    // The wheel's dy is passed with its sign turned, so 120 arrives as -120; plain moves pass 0.
    profiler_kit::SetMousePosition(event->x(), event->y(), -event->dy());
    Handled(event);
  });
}

void Profiler::Present() {
  CVR_PROFILE_SCOPE("internal", "cvr::Profiler::Present");
  // Comes before the check, so the kit's frames advance even without a display.
  profiler_kit::Flip();
  if (!g_profiler_window || !g_profiler_display) return;
  ui::ImmediateDrawer* drawer = g_profiler_display->drawer();
  drawer->Begin(g_profiler_display->window()->width(), g_profiler_display->window()->height());
  profiler_kit::Draw(*g_profiler_display, g_profiler_window->width(), g_profiler_window->height());
  // The kit's last vertices are still in the buffer and must go out before End.
  g_profiler_display->Flush();
  drawer->End();
}

}  // namespace cvr
