// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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


// Keys and clicks shorter than a frame, typed through the server into an
// ImGui text field: the click focuses it, a Backspace takes the last
// letter back and Enter reports the text.
TEST(WindowGLTest, TapsShorterThanAFrameReachImGui) {
  auto loop = Loop::Create();
  auto window = Window::Create(loop.get(), L"gl tap test");
  bool created = false;
  loop->PostAndWait([&] { created = window->OnCreate(); });
  ASSERT_TRUE(created);
  window->Resize(640, 360);

  std::unique_ptr<GraphicsProvider> provider;
  std::unique_ptr<ImGuiDrawer> imgui;
  loop->PostAndWait([&] {
    provider = GLProvider::Create(window.get());
    window->SetContext(provider->CreateContext(window.get()));
    imgui = std::make_unique<ImGuiDrawer>(window.get());
    imgui->AttachListeners();
    ImGui::GetIO().IniFilename = nullptr;
  });

  // Loop thread only, read through PostAndWait.
  char text[64] = {};
  std::string entered;
  bool focused = false;
  ImVec2 field;
  window->on_painting.AddListener([&](UIEvent*) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(window->width()), float(window->height()));
    imgui->NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 100));
    ImGui::Begin("taps");
    if (ImGui::InputText("##text", text, sizeof(text), ImGuiInputTextFlags_EnterReturnsTrue)) {
      entered = text;
    }
    focused = ImGui::IsItemActive();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    field = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    ImGui::End();
    ImGui::Render();
    imgui->RenderDrawLists(ImGui::GetDrawData());
    window->Invalidate();
  });
  loop->Post([&] { window->Invalidate(); });

  const auto eventually = [&](const std::function<bool()>& holds) {
    for (int i = 0; i < 1000; ++i) {
      bool done = false;
      loop->PostAndWait([&] { done = holds(); });
      if (done) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(eventually([&] { return field.x > 0; }));
  int x = 0, y = 0;
  loop->PostAndWait([&] {
    x = 100 + int(field.x);  // the window lies at (100, 100)
    y = 100 + int(field.y);
  });
  ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str()), 0);
  ASSERT_TRUE(eventually([&] { return focused; })) << "the click reached ImGui";
  // Half the delay between a press and its release: 5 ms.
  ASSERT_EQ(std::system("xdotool key --delay 10 a b c BackSpace Return"), 0);
  EXPECT_TRUE(eventually([&] { return !entered.empty(); }));
  loop->PostAndWait([&] { EXPECT_EQ(entered, "ab"); });

  loop->PostAndWait([&] {
    imgui.reset();
    window.reset();
    provider.reset();
  });
}

}  // namespace
}  // namespace cvr::ui::gl
