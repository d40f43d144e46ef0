// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "calvora/base/threading.h"
#include "calvora/ui/gl/gl_context.h"
#include "calvora/ui/gl/gl_provider.h"
#include "calvora/ui/imgui_drawer.h"
#include "calvora/ui/loop.h"
#include "calvora/ui/menu_item.h"
#include "calvora/ui/window.h"

namespace cvr::ui::gl {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The whole path of a frame: a window with menus on its loop gets a GL
// context, and its paint draws an ImGui frame through the immediate drawer.
TEST(WindowGLTest, AWindowWithMenusPaintsImGuiThroughItsContext) {
  auto loop = Loop::Create();
  auto window = Window::Create(loop.get(), L"gl window test");
  bool created = false;
  loop->PostAndWait([&] { created = window->OnCreate(); });
  ASSERT_TRUE(created);

  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  auto file = MenuItem::Create(MenuItem::Type::kPopup, L"&File");
  file->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Close", L"Alt+F4"));
  bar->AddChild(std::move(file));
  window->set_main_menu(std::move(bar));
  window->OnMenuBarChanged();
  window->Resize(kWidth, kHeight);

  std::unique_ptr<GraphicsProvider> provider;
  std::unique_ptr<ImGuiDrawer> imgui;
  std::string version;
  loop->PostAndWait([&] {
    provider = GLProvider::Create(window.get());
    window->SetContext(provider->CreateContext(window.get()));
    GraphicsContextLock lock(window->context());
    version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    imgui = std::make_unique<ImGuiDrawer>(window.get());
    imgui->AttachListeners();
    ImGui::GetIO().IniFilename = nullptr;
  });
  EXPECT_EQ(version.rfind("4.5", 0), 0u) << version;

  // A new ImGui window shows from its second frame on; the pixels are read
  // from the back buffer before the swap.
  int frames = 0;
  std::vector<uint8_t> pixels(4);
  threading::Fence painted;
  window->on_painting.AddListener([&](UIEvent*) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(window->width()),
                            static_cast<float>(window->height()));
    ImGui::NewFrame();
    ImGui::ShowDemoWindow();
    ImGui::Render();
    ImGuiDrawer::current()->RenderDrawLists(ImGui::GetDrawData());
    if (++frames < 2) {
      window->Invalidate();
      return;
    }
    // Inside the demo window, which opens at (650, 20), 550 by 680 pixels.
    glReadBuffer(GL_BACK);
    glReadPixels(1100, window->height() - 1 - 650, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    painted.Signal();
  });
  loop->Post([&] { window->Invalidate(); });
  painted.Wait();

  EXPECT_EQ(window->width(), kWidth);
  EXPECT_EQ(window->height(), kHeight);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 15, 0, 255}));

  loop->PostAndWait([&] {
    imgui.reset();
    window.reset();
    provider.reset();
  });
}

}  // namespace
}  // namespace cvr::ui::gl
