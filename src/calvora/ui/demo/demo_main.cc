#include "calvora/ui/demo/demo_main.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "calvora/base/clock.h"
#include "calvora/base/logging.h"
#include "calvora/base/main.h"
#include "calvora/base/profiling.h"
#include "calvora/base/threading.h"
#include "calvora/ui/gl/gl_provider.h"
#include "calvora/ui/graphics_context.h"
#include "calvora/ui/imgui_drawer.h"
#include "calvora/ui/loop.h"
#include "calvora/ui/menu_item.h"
#include "calvora/ui/window.h"

EntryDescriptor GetEntryDescriptor() {
  return EntryDescriptor{L"calvora-ui-window-gl-demo", L"calvora-ui-window-gl-demo",
                         &cvr::ui::demo::DemoMain};
}

namespace cvr::ui::demo {
namespace {

constexpr int32_t kKeyF3 = 114;
constexpr int32_t kClientWidth = 1920;
constexpr int32_t kClientHeight = 1200;

// Unattended runs must not hang on a box: the text goes to standard error.
void WriteFatalToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

MenuItemPtr BuildMenuBar(Window* window) {
  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  auto file = MenuItem::Create(MenuItem::Type::kPopup, L"&File");
  file->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Close", L"Alt+F4",
                                  [window] { window->Close(); }));
  bar->AddChild(std::move(file));
  auto debug = MenuItem::Create(MenuItem::Type::kPopup, L"&Debug");
  debug->AddChild(MenuItem::Create(MenuItem::Type::kString, L"Toggle Profiler &Display", L"F3",
                                   [] { Profiler::ToggleDisplay(); }));
  debug->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Pause/Resume Profiler", L"`",
                                   [] { Profiler::TogglePause(); }));
  bar->AddChild(std::move(debug));
  return bar;
}

// One ImGui frame per paint; the invalidate keeps painting going.
void PaintImGuiFrame(Window* window) {
  static uint64_t previous = 0;
  ImGuiDrawer* drawer = ImGuiDrawer::current();
  if (!drawer) return;  // ImGui is shut down
  const uint64_t now = HostCounter();
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = ImGuiFrameDelta(previous, now);
  previous = now;
  io.DisplaySize = ImVec2(float(window->width()), float(window->height()));
  drawer->NewFrame();
  ImGui::ShowDemoWindow();
  ImGui::ShowMetricsWindow();
  ImGui::Render();
  drawer->RenderDrawLists(ImGui::GetDrawData());
  window->Invalidate();
}

}  // namespace

void AddDisplayToggleKey(Window* window) {
  window->on_key_down.AddListener([](KeyEvent* event) {
    if (event->key_code() == kKeyF3) Profiler::ToggleDisplay();
  });
}

float ImGuiFrameDelta(uint64_t previous_ticks, uint64_t now_ticks) {
  constexpr float kFirstFrame = 1.0f / 60.0f;
  constexpr float kShortest = 1e-6f;
  if (!previous_ticks || now_ticks < previous_ticks) return kFirstFrame;
  return std::max(kShortest, float(now_ticks - previous_ticks) / float(kHostCounterFrequency));
}

int DemoMain(const std::vector<std::wstring>& args) {
  (void)args;
  SetFatalMessageHandler(WriteFatalToStandardError);
  Profiler::Initialize();
  profiler_kit::RegisterThread("main");

  std::unique_ptr<Loop> loop = Loop::Create();
  std::unique_ptr<Window> window = Window::Create(loop.get(), GetEntryDescriptor().name);

  bool created = false;
  loop->PostAndWait([&] {
    threading::NameThreadForDebugger(0xFFFFFFFF, "Win32 Loop");
    profiler_kit::RegisterThread("Win32 Loop");
    created = window->OnCreate();
  });
  if (!created) FatalExit("Failed to initialize main window");

  window->set_main_menu(BuildMenuBar(window.get()));
  window->OnMenuBarChanged();
  window->Resize(kClientWidth, kClientHeight);

  std::unique_ptr<GraphicsProvider> provider;
  std::unique_ptr<ImGuiDrawer> imgui;
  loop->PostAndWait([&] {
    provider = gl::GLProvider::Create(window.get());
    window->SetContext(provider->CreateContext(window.get()));
    GraphicsContextLock lock(window->context());
    Profiler::AttachWindow(window.get());
    imgui = std::make_unique<ImGuiDrawer>(window.get());
    imgui->AttachListeners();
  });

  Loop* loop_ptr = loop.get();
  window->on_closed.AddListener([&, loop_ptr](UIEvent*) {
    loop_ptr->Quit();
    LogPrintf(LogLevel::Info, "User-initiated death!");
    imgui.reset();  // writes imgui.ini
    provider.reset();
    // The line must reach the file: exit does not wait for the log writer.
    FlushLog();
    std::exit(1);
  });
  // Reached only when the loop ends without a close; nothing may wait on
  // the ended loop, so everything GL goes here, on the loop thread, and the
  // profiler's display (a texture of the window's drawer) before the window.
  loop->on_quit.AddListener([&](UIEvent*) {
    if (window && window->context()) {
      GraphicsContextLock lock(window->context());
      imgui.reset();
      Profiler::Shutdown();
    }
    window.reset();
    provider.reset();
  });
  AddDisplayToggleKey(window.get());
  Window* window_ptr = window.get();
  window->on_painting.AddListener([window_ptr](UIEvent*) { PaintImGuiFrame(window_ptr); });
  // The context's own invalidate came before the painting listener existed.
  loop->Post([window_ptr] { window_ptr->Invalidate(); });

  loop->WaitForQuit();
  loop.reset();
  return 0;
}

}  // namespace cvr::ui::demo
