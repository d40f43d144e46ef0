// The toolkit's side of a window: starting it, the frame, and teardown.

#include <algorithm>
#include <memory>

#include "calvora/base/logging.h"
#include "calvora/ui/graphics_context.h"
#include "calvora/ui/loop.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/toolkit_clipboard.h"
#include "calvora/ui/toolkit_timer.h"
#include "calvora/ui/velloq_drawer.h"
#include "calvora/ui/window.h"
#include "vlq/animation.h"
#include "vlq/core_init.h"
#include "vlq/io/posix_file_system.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/language.h"
#include "vlq/skin.h"
#include "vlq/text/bitmap_font_renderer.h"
#include "vlq/text/font.h"

namespace cvr::ui {
namespace {

constexpr char kResourcePrefix[] = "IDR_default_resources_";
constexpr char kLooseResourceFolder[] = "third_party/velloq-ui/testbed/resources/";
constexpr char kDefaultSkin[] = "default_skin/skin.qz.txt";
constexpr char kDefaultFontFile[] = "fonts/segoe_white_with_shadow.qz.txt";
constexpr int kDefaultFontDp = 14;

// The toolkit is started by its first host and stopped with its last. A
// failed start stays failed for every host until then, so a second window
// is not told it runs.
enum class ToolkitState { kStopped, kRunning, kFailed };
ToolkitState g_toolkit_state = ToolkitState::kStopped;
int g_toolkit_users = 0;
// The registry lives for the process; a restart must not add them twice.
bool g_file_systems_added = false;

int DefaultFontSize() {
  const vlq::DimensionConverter& dpi = vlq::GetSkin()->GetDimensionConverter();
  int size = kDefaultFontDp;
  if (dpi.base_dpi() != dpi.chosen_dpi() && dpi.base_dpi() > 0) {
    size = std::max(kDefaultFontDp * dpi.chosen_dpi() / dpi.base_dpi(), 1);
  }
  return std::min(size, 0x7FFF);
}

}  // namespace

void Window::SetContext(std::unique_ptr<GraphicsContext> context) {
  // What the old context drew with goes with it.
  Window::OnDestroy();
  context_ = std::move(context);
  if (context_) AttachToolkitRoot();
}

bool Window::AttachToolkitRoot() {
  if (root_element_) {
    GraphicsContextLock lock(context_.get());
    root_element_.reset();
  }
  renderer_ = std::make_unique<VelloqDrawer>(this);
  if (!InitializeToolkit(loop_, renderer_.get())) {
    LogPrintf(LogLevel::Error, "Unable to initialize velloq-ui");
    return false;
  }
  root_element_ = std::make_unique<RootElement>(this);
  root_element_->SetSkinBg(vlq::NameId("background"));
  root_element_->SetRect(vlq::Rect(0, 0, width_, height_));
  return true;
}

bool Window::InitializeToolkit(Loop* loop, VelloqDrawer* renderer) {
  if (!context_) return false;
  GraphicsContextLock lock(context_.get());
  if (!toolkit_user_) {
    toolkit_user_ = true;
    ++g_toolkit_users;
  }
  if (g_toolkit_state != ToolkitState::kStopped) return g_toolkit_state == ToolkitState::kRunning;
  g_toolkit_state = ToolkitState::kFailed;

  set_toolkit_loop(loop);
  InstallToolkitTimerHook();
  ConnectToolkitClipboard(native_clipboard());
  if (!vlq::InitializeCore(renderer)) {
    LogPrintf(LogLevel::Error, "Failed to initialize velloq core");
    return false;
  }
  if (!g_file_systems_added) {
    g_file_systems_added = true;
    // Newest first: loose files stand in for the built-in ones.
    vlq::io::AddFileSystem(std::make_unique<vlq::io::Win32ResFileSystem>(kResourcePrefix));
    vlq::io::AddFileSystem(std::make_unique<vlq::io::PosixFileSystem>(kLooseResourceFolder));
  }
  vlq::GetLanguage()->Load();
  if (!LoadSkin(kDefaultSkin)) {
    LogPrintf(LogLevel::Error, "Failed to load default skin");
    return false;
  }
  vlq::text::RegisterBitmapFontRenderer();
  vlq::text::FontManager* fonts = vlq::text::GetFontManager();
  fonts->AddFont(kDefaultFontFile, "Default");
  vlq::text::FontSpec font_spec(vlq::NameId("Default"), DefaultFontSize());
  fonts->SetDefaultFontSpec(font_spec);
  if (!fonts->LoadFace(font_spec)) {
    LogPrintf(LogLevel::Warning, "Unable to load the default font %s; text is drawn with the test face",
              kDefaultFontFile);
  }
  g_toolkit_state = ToolkitState::kRunning;
  return true;
}

bool Window::LoadSkin(const char* path) {
  vlq::Skin* skin = vlq::GetSkin();
  if (!skin || !skin->Load(path)) return false;
  skin->UnloadBitmaps();
  bool ok = skin->ReloadBitmaps();
  if (ok) ok = skin->atlas().UpdateBitmaps();
  return ok;
}

void Window::OnDestroy() {
  if (context_) {
    // Textures go while their context is current; the tree goes before the
    // managers of the images and fonts it holds.
    GraphicsContextLock lock(context_.get());
    root_element_.reset();
    if (toolkit_user_) {
      toolkit_user_ = false;
      if (--g_toolkit_users == 0) {
        vlq::ShutdownCore();
        ConnectToolkitClipboard(nullptr);
        g_toolkit_state = ToolkitState::kStopped;
      }
    }
    renderer_.reset();
  }
  root_element_.reset();
  renderer_.reset();
  context_.reset();
}

void Window::OnPaint(UIEvent* event) {
  if (!renderer_ || !context_) return;
  vlq::Animation::UpdateAll();
  if (root_element_) {
    root_element_->RefreshStates(false);
    root_element_->RefreshSkins(false);
    root_element_->UpdateTree();
  }
  {
    GraphicsContextLock lock(context_.get());
    context_->BeginSwap();
    on_painting.FireEvent(event);
    renderer_->BeginPaint(width_, height_);
    if (root_element_) {
      vlq::PaintParams params;
      if (vlq::Skin* skin = vlq::GetSkin()) params.text_color = skin->GetDefaultTextColor();
      root_element_->PaintTree(params);
    }
    on_paint.FireEvent(event);
    renderer_->EndPaint();
    on_painted.FireEvent(event);
    context_->EndSwap();
    // Painting goes on while animations run.
    if (root_element_ && vlq::Animation::HasRunningAnimations()) root_element_->Invalidate();
  }
}

}  // namespace cvr::ui
