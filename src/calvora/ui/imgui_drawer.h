#pragma once

#include <cstdint>
#include <memory>

#include "calvora/ui/imgui_input_queue.h"

struct ImDrawData;

namespace cvr::ui {

class GraphicsContext;
class ImmediateTexture;
class Window;

// Connects Dear ImGui to one window: its IO, style and font atlas, drawing
// of its draw lists through the window context's immediate drawer, and the
// window's key and mouse input. ImGui has one global context, so there is
// one drawer per process. Loop thread only.
class ImGuiDrawer {
 public:
  // The window must hold its graphics context already.
  explicit ImGuiDrawer(Window* window);
  ~ImGuiDrawer();

  ImGuiDrawer(const ImGuiDrawer&) = delete;
  ImGuiDrawer& operator=(const ImGuiDrawer&) = delete;

  // The drawer alive now, or null.
  static ImGuiDrawer* current();

  // Registers the input listeners on the window; once. They outlive the
  // drawer and do nothing while no drawer exists. Their input reaches ImGui
  // through the drawer's queue, a tap over two frames.
  void AttachListeners();
  ImGuiInputQueue* input() const { return input_.get(); }

  // Starts an ImGui frame with the input that is due for it.
  void NewFrame();

  // Draws a frame's lists; the frame calls it after ImGui::Render.
  void RenderDrawLists(ImDrawData* data);

  // The GL scissor (x, y, width, height, origin bottom-left) of a clip
  // rectangle (x1, y1, x2, y2, origin top-left) in a display of the given
  // height; false when the clip is empty or inverted.
  static bool ClipToScissor(float x1, float y1, float x2, float y2, float display_height,
                            int32_t scissor[4]);

  Window* window() const { return window_; }

 private:
  void Initialize();
  void SetupFont();

  Window* window_;
  GraphicsContext* graphics_context_;
  std::unique_ptr<ImmediateTexture> font_texture_;
  std::unique_ptr<ImGuiInputQueue> input_;
};

}  // namespace cvr::ui
