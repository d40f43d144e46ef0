// Starting the real toolkit in windows without a native side: the default
// resources come from the program, textures from a recording drawer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calvora/base/testing/test_files.h"

#include "calvora/ui/clipboard.h"
#include "calvora/ui/hosting_test_support.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/velloq_drawer.h"
#include "vlq/element_factory.h"
#include "vlq/language.h"
#include "vlq/skin.h"
#include "vlq/testing/scoped_screen_dpi.h"
#include "vlq/text/font.h"
#include "vlq/util/clipboard.h"

namespace cvr::ui {
namespace {

using testing::HostWindow;
using testing::RecordingContext;
using testing::RecordingLoop;

// Stands in for the desktop's clipboard; text is public so that a test can read what the toolkit
// wrote.
class TextClipboard : public Clipboard {
 public:
  bool HasText() override { return !text.empty(); }
  std::string GetText() override { return text; }
  bool SetText(const std::string& value) override {
    text = value;
    return true;
  }
  std::string text;
};

// Hands out whatever clipboard a test assigns. The pointer is not owned, so the clipboard is
// declared before the window and outlives it.
class ClipboardWindow : public HostWindow {
 public:
  using HostWindow::HostWindow;
  Clipboard* native_clipboard() override { return clipboard; }
  Clipboard* clipboard = nullptr;
};

// A context that cannot make textures, so the skin's bitmaps fail.
class TexturelessContext : public RecordingContext {
 public:
  TexturelessContext() : RecordingContext(nullptr) {}
  ImmediateDrawer* immediate_drawer() override { return nullptr; }
};

// A non-null element factory is taken as the sign that the toolkit is started; these tests expect
// null again once the last host has gone.
bool ToolkitRuns() { return vlq::GetElementFactory() != nullptr; }

TEST(ToolkitStart, TheFirstHostStartsItAndTheLastStopsIt) {
  RecordingLoop loop;
  TextClipboard desktop;
  ClipboardWindow first(&loop);
  first.clipboard = &desktop;
  auto context = std::make_unique<RecordingContext>(nullptr);
  // SetContext takes ownership, so the raw pointer is kept beforehand to read the drawer's log
  // afterwards.
  RecordingContext* first_context = context.get();
  first.SetContext(std::move(context));

  ASSERT_NE(first.root_element(), nullptr);
  EXPECT_EQ(first.root_element()->GetSkinBg(), vlq::NameId("background"));
  // The window was given no size, so this is HostWindow's default one.
  EXPECT_EQ(first.root_element()->GetRect(), vlq::Rect(0, 0, 640, 480));
  EXPECT_EQ(toolkit_loop(), &loop);
  EXPECT_NE(vlq::GetSkin()->GetSkinElement(vlq::NameId("background")), nullptr);
  EXPECT_NE(std::count(first_context->drawer.log.begin(), first_context->drawer.log.end(), "create"), 0)
      << "the skin's atlas became textures";
  vlq::text::FontManager* fonts = vlq::text::GetFontManager();
  EXPECT_TRUE(fonts->HasFontFace(fonts->GetDefaultFontSpec())) << "the default font, not the test face";
  // Writes through the toolkit's static interface and reads the result in the window's own
  // clipboard, which proves that the start connected the two.
  EXPECT_TRUE(vlq::util::Clipboard::SetText("copied"));
  EXPECT_EQ(desktop.text, "copied");

  {
    // A second host of another size gets its own root at that size. When it goes, the toolkit
    // keeps running because the first host still counts.
    HostWindow second(&loop, 320, 200);
    second.SetContext(std::make_unique<RecordingContext>(nullptr));
    ASSERT_NE(second.root_element(), nullptr);
    EXPECT_EQ(second.root_element()->GetRect(), vlq::Rect(0, 0, 320, 200));
    second.OnDestroy();
    EXPECT_TRUE(ToolkitRuns());
  }
  first.OnDestroy();
  EXPECT_FALSE(ToolkitRuns());
  // With the last host gone the toolkit is back on its own clipboard and no longer reaches the
  // test's desktop object.
  EXPECT_EQ(vlq::util::Clipboard::GetBackend(), vlq::util::Clipboard::GetDefaultBackend());
}

// The toolkit draws through its first host's renderer; that host may still
// close before the others.
TEST(ToolkitStart, TheFirstHostMayCloseBeforeTheOthers) {
  RecordingLoop loop;
  auto first = std::make_unique<HostWindow>(&loop);
  first->SetContext(std::make_unique<RecordingContext>(nullptr));
  HostWindow second(&loop);
  second.SetContext(std::make_unique<RecordingContext>(nullptr));
  ASSERT_NE(second.root_element(), nullptr);
  // No OnDestroy call comes first: the Window destructor makes it, so plain deletion must also
  // give up this host's place in the count.
  first.reset();
  EXPECT_TRUE(ToolkitRuns());
  // The paint and the mouse move carry no expectations of their own. They exercise the remaining
  // tree after the renderer the toolkit started with has been deleted.
  UIEvent paint(&second);
  second.OnPaint(&paint);
  MouseEvent move(&second, MouseButton::kNone, 10, 10);
  second.OnMouseMove(&move);
  second.OnDestroy();
  EXPECT_FALSE(ToolkitRuns());
}

// The font follows the scale of the chosen skin, not the exact screen DPI. At 192 it is 14 * 2 =
// 28; at 300 plain scaling would give 14 * 300 / 96 = 43.75, but the expected 42 is 14 * 3.
TEST(ToolkitStart, TheDefaultFontIsFourteenDpAtTheSkinsDpi) {
  RecordingLoop loop;
  struct {
    int screen_dpi, font_size;
  } cases[] = {{96, 14}, {192, 28}, {300, 42}};
  for (const auto& c : cases) {
    // Set before SetContext, which starts the toolkit and so fixes the font size. Being declared
    // before the window, it is also undone after the window has gone.
    vlq::testing::ScopedScreenDpi dpi(c.screen_dpi);
    HostWindow window(&loop);
    window.SetContext(std::make_unique<RecordingContext>(nullptr));
    ASSERT_NE(window.root_element(), nullptr) << c.screen_dpi;
    const vlq::text::FontSpec& font_spec = vlq::text::GetFontManager()->GetDefaultFontSpec();
    EXPECT_EQ(font_spec.id, vlq::NameId("Default"));
    EXPECT_EQ(int(font_spec.size_word), c.font_size) << c.screen_dpi;
    // The toolkit has to stop in each round, or the next DPI would meet one that is already
    // running.
    window.OnDestroy();
    EXPECT_FALSE(ToolkitRuns());
  }
}

// A failed start is remembered while a host remains: the second window has a working context and
// still gets no root. Only when both have gone does the third window start the toolkit again.
TEST(ToolkitStart, AFailedStartFailsEveryHostUntilTheLastHasGone) {
  RecordingLoop loop;
  auto first = std::make_unique<HostWindow>(&loop);
  first->SetContext(std::make_unique<TexturelessContext>());
  EXPECT_EQ(first->root_element(), nullptr);
  HostWindow second(&loop);
  second.SetContext(std::make_unique<RecordingContext>(nullptr));
  EXPECT_EQ(second.root_element(), nullptr) << "not told the toolkit runs";
  second.OnDestroy();
  // The first host never got a root but still counts as one, so the failure lasts until it is
  // deleted too.
  first.reset();
  EXPECT_FALSE(ToolkitRuns());

  HostWindow third(&loop);
  third.SetContext(std::make_unique<RecordingContext>(nullptr));
  EXPECT_NE(third.root_element(), nullptr) << "a later start begins afresh";
  third.OnDestroy();
}

// A new context brings a new renderer and tree; the old ones go first, so
// nothing draws through a deleted context.
TEST(ToolkitStart, ANewContextReplacesTheRendererAndTheTree) {
  RecordingLoop loop;
  HostWindow window(&loop);
  std::vector<std::string> log;
  // The context reports its deletion to this log, which shows that the replacement really
  // destroyed it.
  window.SetContext(std::make_unique<RecordingContext>(&log));
  ASSERT_NE(window.root_element(), nullptr);

  window.SetContext(std::make_unique<RecordingContext>(nullptr));
  EXPECT_NE(std::find(log.begin(), log.end(), "context deleted"), log.end());
  ASSERT_NE(window.root_element(), nullptr);
  // The renderer keeps the context it was built with, so a match here means that it was rebuilt.
  // The next check makes sure the toolkit was also moved to the new one.
  EXPECT_EQ(window.renderer()->context(), window.context());
  EXPECT_EQ(vlq::graphics::GetRenderer(), window.renderer());

  // A null context detaches the window without replacing anything; as it was the only host, the
  // toolkit stops as well.
  window.SetContext(nullptr);
  EXPECT_EQ(window.root_element(), nullptr);
  EXPECT_EQ(window.renderer(), nullptr);
  EXPECT_FALSE(ToolkitRuns());
}

// Files in the loose folder below the working folder replace the built-in
// ones; a default font that cannot be read is named in the log.
TEST(ToolkitStart, LooseFilesStandInAndABrokenDefaultFontIsNamed) {
  test_files::ScratchDir scratch;
  ASSERT_FALSE(scratch.path().empty());
  auto loose = std::filesystem::path(scratch.path()) / "third_party/velloq-ui/testbed/resources";
  std::filesystem::create_directories(loose / "fonts");
  std::filesystem::create_directories(loose / "default_language");
  // The two loose files test opposite outcomes: the font is unreadable and must be reported, while
  // the language file is valid and must supply its text.
  std::ofstream(loose / "fonts/segoe_white_with_shadow.qz.txt") << "not a font\n";
  std::ofstream(loose / "default_language/language_en.qz.txt") << "loose_probe From the folder\n";
  auto previous = std::filesystem::current_path();
  // The loose folder is found relative to the working folder, so the change has to come before
  // SetContext starts the toolkit.
  std::filesystem::current_path(scratch.path());

  RecordingLoop loop;
  HostWindow window(&loop);
  ::testing::internal::CaptureStderr();
  window.SetContext(std::make_unique<RecordingContext>(nullptr));
  std::string log = ::testing::internal::GetCapturedStderr();
  // Restored before the first assertion that can leave the test early, so that later tests do not
  // run in the scratch folder.
  std::filesystem::current_path(previous);

  ASSERT_NE(window.root_element(), nullptr) << "the skin still comes from the program";
  EXPECT_EQ(vlq::Translate(vlq::NameId("loose_probe")), "From the folder");
  EXPECT_NE(log.find("w> "), std::string::npos) << log;
  EXPECT_NE(log.find("fonts/segoe_white_with_shadow.qz.txt"), std::string::npos) << log;
  window.OnDestroy();
}

}  // namespace
}  // namespace cvr::ui
