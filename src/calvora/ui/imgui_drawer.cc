/*
 * Joins Dear ImGui to a window: input events go in through the queue, and finished draw lists come
 * out through the immediate drawer of the window's graphics context. The constructor makes the
 * ImGui context first, since the queue, font, key map and colours all live in or point into it.
 * Each frame then starts with NewFrame and ends with its draw data in RenderDrawLists. The
 * listeners look up current_drawer at each event instead of holding a drawer, so they can outlive
 * it.
 */
#include "calvora/ui/imgui_drawer.h"

#include <imgui.h>

#include <cstddef>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/immediate_drawer.h"
#include "calvora/ui/window.h"
#include "vlq/util/number_text.h"

namespace cvr::ui {

// ImGui's vertices and indices go to the drawer as they are.
static_assert(sizeof(ImDrawVert) == sizeof(DrawVertex));
// Equal sizes would not catch fields in another order, and the vertices are read through a cast,
// so the offsets are checked too.
static_assert(offsetof(ImDrawVert, pos) == offsetof(DrawVertex, x));
static_assert(offsetof(ImDrawVert, uv) == offsetof(DrawVertex, u));
static_assert(offsetof(ImDrawVert, col) == offsetof(DrawVertex, color));
// DrawBatch takes 16-bit indices; an ImGui built with a wider ImDrawIdx stops here.
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t));

namespace {

ImGuiDrawer* current_drawer = nullptr;

struct StyleColor {
  ImGuiCol slot;
  float red, green, blue, alpha;
};

// Each entry names its slot, so the order is free; a slot without an entry keeps the colour
// ImGui's new context gave it.
constexpr StyleColor kStyleColors[] = {
    {ImGuiCol_Text, 0.89f, 0.90f, 0.90f, 1.00f},
    {ImGuiCol_TextDisabled, 0.60f, 0.60f, 0.60f, 1.00f},
    {ImGuiCol_WindowBg, 0.00f, 0.06f, 0.00f, 1.00f},
    {ImGuiCol_ChildBg, 0.00f, 0.06f, 0.00f, 1.00f},
    {ImGuiCol_Border, 1.00f, 1.00f, 1.00f, 1.00f},
    {ImGuiCol_BorderShadow, 1.00f, 1.00f, 1.00f, 1.00f},
    {ImGuiCol_FrameBg, 0.80f, 0.80f, 0.80f, 0.30f},
    {ImGuiCol_FrameBgHovered, 0.90f, 0.80f, 0.80f, 0.40f},
    {ImGuiCol_FrameBgActive, 0.90f, 0.65f, 0.65f, 0.45f},
    {ImGuiCol_TitleBg, 0.00f, 0.40f, 0.00f, 1.00f},
    {ImGuiCol_TitleBgCollapsed, 0.00f, 0.33f, 0.00f, 1.00f},
    {ImGuiCol_TitleBgActive, 0.16f, 0.65f, 0.00f, 1.00f},
    {ImGuiCol_MenuBarBg, 0.00f, 0.35f, 0.00f, 1.00f},
    {ImGuiCol_ScrollbarBg, 0.00f, 0.40f, 0.11f, 0.59f},
    {ImGuiCol_ScrollbarGrab, 0.00f, 0.68f, 0.00f, 0.68f},
    {ImGuiCol_ScrollbarGrabHovered, 0.00f, 1.00f, 0.15f, 0.62f},
    {ImGuiCol_ScrollbarGrabActive, 0.00f, 0.91f, 0.09f, 0.40f},
    {ImGuiCol_PopupBg, 0.20f, 0.20f, 0.20f, 0.99f},
    {ImGuiCol_CheckMark, 0.74f, 0.90f, 0.72f, 0.50f},
    {ImGuiCol_SliderGrab, 1.00f, 1.00f, 1.00f, 0.30f},
    {ImGuiCol_SliderGrabActive, 0.34f, 0.75f, 0.11f, 1.00f},
    {ImGuiCol_Button, 0.15f, 0.56f, 0.11f, 0.60f},
    {ImGuiCol_ButtonHovered, 0.19f, 0.72f, 0.09f, 1.00f},
    {ImGuiCol_ButtonActive, 0.19f, 0.60f, 0.09f, 1.00f},
    {ImGuiCol_Header, 0.00f, 0.40f, 0.00f, 0.71f},
    {ImGuiCol_HeaderHovered, 0.00f, 0.60f, 0.26f, 0.80f},
    {ImGuiCol_HeaderActive, 0.00f, 0.75f, 0.00f, 0.80f},
    {ImGuiCol_Separator, 1.00f, 1.00f, 1.00f, 1.00f},
    {ImGuiCol_SeparatorHovered, 0.36f, 0.89f, 0.38f, 1.00f},
    {ImGuiCol_SeparatorActive, 0.13f, 0.50f, 0.11f, 1.00f},
    {ImGuiCol_ResizeGrip, 1.00f, 1.00f, 1.00f, 0.30f},
    {ImGuiCol_ResizeGripHovered, 1.00f, 1.00f, 1.00f, 0.60f},
    {ImGuiCol_ResizeGripActive, 1.00f, 1.00f, 1.00f, 0.90f},
    {ImGuiCol_PlotLines, 1.00f, 1.00f, 1.00f, 1.00f},
    {ImGuiCol_PlotLinesHovered, 0.90f, 0.70f, 0.00f, 1.00f},
    {ImGuiCol_PlotHistogram, 0.90f, 0.70f, 0.00f, 1.00f},
    {ImGuiCol_PlotHistogramHovered, 1.00f, 0.60f, 0.00f, 1.00f},
    {ImGuiCol_TextSelectedBg, 0.00f, 1.00f, 0.00f, 0.21f},
    {ImGuiCol_ModalWindowDimBg, 0.20f, 0.20f, 0.20f, 0.35f},
};

struct KeyMapping {
  ImGuiKey key;
  int virtual_key;
};

// Windows virtual-key codes, the same numbers the key listeners pass to the queue, which uses them
// as indices into KeysDown. Letters use their capital's code, so A is 65.
constexpr KeyMapping kKeyMap[] = {
    {ImGuiKey_Tab, 9},        {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39},
    {ImGuiKey_UpArrow, 38},   {ImGuiKey_DownArrow, 40}, {ImGuiKey_Home, 36},
    {ImGuiKey_End, 35},       {ImGuiKey_Delete, 46},    {ImGuiKey_Backspace, 8},
    {ImGuiKey_Enter, 13},     {ImGuiKey_Escape, 27},    {ImGuiKey_A, 65},
    {ImGuiKey_C, 67},         {ImGuiKey_V, 86},         {ImGuiKey_X, 88},
    {ImGuiKey_Y, 89},         {ImGuiKey_Z, 90},
};

ImGuiInputQueue* Input() { return current_drawer ? current_drawer->input() : nullptr; }

}  // namespace

// The queue keeps the address of the context's IO, so the context must exist before it. Initialize
// comes last because SetupFont needs both ImGui and the window's immediate drawer.
ImGuiDrawer::ImGuiDrawer(Window* window)
    : window_(window), graphics_context_(window->context()) {
  ImGui::CreateContext();
  input_ = std::make_unique<ImGuiInputQueue>(&ImGui::GetIO());
  current_drawer = this;
  Initialize();
}

// Once the ImGui context is gone, the queue's IO pointer is dead; clearing current_drawer keeps
// the listeners from reaching it. The texture is reset by hand so that it goes while the lock is
// held, not later with the members.
ImGuiDrawer::~ImGuiDrawer() {
  ImGui::DestroyContext();
  current_drawer = nullptr;
  if (font_texture_) {
    GraphicsContextLock lock(graphics_context_);
    font_texture_.reset();
  }
}

ImGuiDrawer* ImGuiDrawer::current() { return current_drawer; }

void ImGuiDrawer::NewFrame() {
  input_->StartFrame();
  ImGui::NewFrame();
}

void ImGuiDrawer::Initialize() {
  SetupFont();

  ImGuiIO& io = ImGui::GetIO();
  // ImGui adds this up to time double clicks and key repeat, so 30 frames at this value count as
  // half a second, whatever the clock says.
  io.DeltaTime = 1.0f / 60.0f;
  for (const KeyMapping& mapping : kKeyMap) {
    io.KeyMap[mapping.key] = mapping.virtual_key;
  }

  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.ScrollbarRounding = 0;
  for (const StyleColor& color : kStyleColors) {
    style.Colors[color.slot] = ImVec4(color.red, color.green, color.blue, color.alpha);
  }
}

void ImGuiDrawer::SetupFont() {
  ImGuiIO& io = ImGui::GetIO();
  // One inclusive range and its terminating zero. ImGui keeps the pointer and does not copy the
  // array, hence static.
  static const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0};
  ImFontConfig config;
  config.SizePixels = 10;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  config.GlyphRanges = kGlyphRanges;
  io.Fonts->AddFontDefault(&config);

  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  font_texture_ = graphics_context_->immediate_drawer()->CreateTexture(
      width, height, TextureFilter::kLinear, true, pixels);
  // ImGui hands this value back as the TextureId of the commands that draw text, and
  // RenderDrawLists passes it on as the texture handle. The texture therefore has to live as long
  // as lists are drawn.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(font_texture_->handle));
}

void ImGuiDrawer::AttachListeners() {
  window_->on_key_char.AddListener([](KeyEvent* event) {
    const int32_t code = event->key_code();
    ImGuiInputQueue* input = Input();
    // The queue takes one 16-bit unit, so codes that would be cut short by the cast, and zero or
    // negative ones, are left unhandled.
    if (!input || code <= 0 || code > 0xFFFF) {
      return;
    }
    input->Character(static_cast<uint16_t>(code));
    // Handled even when the queue is full and drops the character.
    event->set_handled(true);
  });
  const auto key = [](bool down) {
    return [down](KeyEvent* event) {
      if (ImGuiInputQueue* input = Input()) input->Key(event->key_code(), down);
    };
  };
  window_->on_key_down.AddListener(key(true));
  window_->on_key_up.AddListener(key(false));
  const auto mouse_button = [](bool down) {
    return [down](MouseEvent* event) {
      ImGuiInputQueue* input = Input();
      if (!input) return;
      // The position goes in ahead of the button, so that ImGui sees the press where it happened.
      // Buttons other than left and right only move the pointer.
      input->Move(float(event->x()), float(event->y()));
      if (event->button() == MouseButton::kLeft) input->Button(0, down);
      if (event->button() == MouseButton::kRight) input->Button(1, down);
    };
  };
  window_->on_mouse_down.AddListener(mouse_button(true));
  window_->on_mouse_up.AddListener(mouse_button(false));
  window_->on_mouse_move.AddListener([](MouseEvent* event) {
    if (ImGuiInputQueue* input = Input()) input->Move(float(event->x()), float(event->y()));
  });
  window_->on_mouse_wheel.AddListener([](MouseEvent* event) {
    if (ImGuiInputQueue* input = Input()) {
      input->Move(float(event->x()), float(event->y()));
      // The queue counts in notches: a dy of -240 becomes -2.
      input->Wheel(static_cast<float>(event->dy()) / 120.0f);
    }
  });
}

// The y axis turns over, so the lower edge y2 gives the scissor's origin. A clip of (10, 20, 110,
// 70) in a display 480 high becomes x 10, y 480 - 70 = 410, width 100, height 50.
bool ImGuiDrawer::ClipToScissor(float x1, float y1, float x2, float y2, float display_height,
                                int32_t scissor[4]) {
  // Window positions come from user code: far-off or NaN edges saturate
  // rather than overflow the conversion.
  scissor[0] = vlq::util::ClampToInt(x1);
  scissor[1] = vlq::util::ClampToInt(double(display_height) - y2);
  // Subtracting in double keeps two huge float edges from overflowing before the clamp.
  scissor[2] = vlq::util::ClampToInt(double(x2) - x1);
  scissor[3] = vlq::util::ClampToInt(double(y2) - y1);
  // A negative size is a GL error that keeps the previous scissor.
  return scissor[2] > 0 && scissor[3] > 0;
}

void ImGuiDrawer::RenderDrawLists(ImDrawData* data) {
  if (!data) {
    return;
  }
  ImGuiIO& io = ImGui::GetIO();
  ImmediateDrawer* drawer = graphics_context_->immediate_drawer();
  // Scales the rectangles inside the draw data itself, so a second pass over the same data would
  // scale them again.
  data->ScaleClipRects(io.DisplayFramebufferScale);
  const float height = io.DisplaySize.y;
  drawer->Begin(static_cast<int32_t>(io.DisplaySize.x), static_cast<int32_t>(height));
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    DrawBatch batch;
    batch.vertices = reinterpret_cast<const DrawVertex*>(list->VtxBuffer.Data);
    batch.vertex_count = list->VtxBuffer.Size;
    batch.indices = list->IdxBuffer.Data;
    batch.index_count = list->IdxBuffer.Size;
    drawer->BeginDrawBatch(batch);
    // Commands carry only a count here; their indices lie one after another in the list, so the
    // start is a running sum.
    int32_t index_offset = 0;
    for (const ImDrawCmd& command : list->CmdBuffer) {
      DrawCall call;
      call.primitive = DrawPrimitive::kTriangles;
      call.count = static_cast<int32_t>(command.ElemCount);
      call.index_offset = index_offset;
      call.texture_handle = reinterpret_cast<uintptr_t>(command.TextureId);
      call.scissor = true;
      const ImVec4& clip = command.ClipRect;
      if (ClipToScissor(clip.x, clip.y, clip.z, clip.w, height, call.scissor_rect)) {
        drawer->Draw(call);
      }
      // Advances for clipped commands too. With counts 6, 12 and 6 the third starts at 18 even if
      // the second was not drawn.
      index_offset += call.count;
    }
    drawer->EndDrawBatch();
  }
  drawer->End();
}

}  // namespace cvr::ui
