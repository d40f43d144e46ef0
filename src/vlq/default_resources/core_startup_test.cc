/*
 * Starts the core the way a host does, loads language, skin and font from the default resources,
 * and shuts it down again. The second test covers a shutdown with no start before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "vlq/core_init.h"
#include "vlq/element_factory.h"
#include "vlq/graphics/image_manager.h"
#include "vlq/graphics/renderer.h"
#include "vlq/io/file_system.h"
#include "vlq/io/posix_file_system.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/language.h"
#include "vlq/name_id.h"
#include "vlq/skin.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/text/bitmap_font_renderer.h"
#include "vlq/text/font.h"

namespace vlq {
namespace {

// The host's start-up after InitializeCore. Its loose folder is absent from
// the test's working folder, so everything comes from the embedded set.
void StartLikeTheHost() {
  io::AddFileSystem(std::make_unique<io::Win32ResFileSystem>("IDR_default_resources_"));
  io::AddFileSystem(std::make_unique<io::PosixFileSystem>("third_party/velloq-ui/testbed/resources/"));
  // A failed ASSERT leaves this helper but not the test that called it, so ShutdownCore still runs
  // there.
  ASSERT_TRUE(GetLanguage()->Load());
  Skin* skin = GetSkin();
  ASSERT_TRUE(skin->Load("default_skin/skin.qz.txt"));
  skin->UnloadBitmaps();
  ASSERT_TRUE(skin->ReloadBitmaps());
  ASSERT_TRUE(skin->atlas().UpdateBitmaps());
  text::RegisterBitmapFontRenderer();
  text::FontManager* fonts = text::GetFontManager();
  fonts->AddFont("fonts/segoe_white_with_shadow.qz.txt", "Default");
  const DimensionConverter& dimensions = skin->GetDimensionConverter();
  int size = 14;
  // Scales the size to the DPI the skin chose: from a base of 96 to a chosen 144, 14 becomes 14 *
  // 144 / 96 = 21. The result is kept between 1 and 0x8000.
  if (dimensions.base_dpi() != dimensions.chosen_dpi())
    size = std::max(14 * dimensions.chosen_dpi() / dimensions.base_dpi(), 1);
  text::FontSpec font_spec(NameId("Default"), std::min(size, 0x8000));
  fonts->SetDefaultFontSpec(font_spec);
  text::FontFace* face = fonts->LoadFace(font_spec);
  ASSERT_NE(face, nullptr);
  // A test face here would mean that the bitmap font was not used for the default spec.
  EXPECT_FALSE(face->IsTestFace());
  EXPECT_EQ(fonts->GetFontFace(fonts->GetDefaultFontSpec()), face);
}

TEST(CoreStartupTest, StartsOverTheDefaultResourcesAndStopsAgain) {
  testing::RecordingRenderer renderer;
  // The second round shows that a shutdown leaves the toolkit in a state from which it can start
  // again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(InitializeCore(&renderer));
    EXPECT_EQ(graphics::GetRenderer(), &renderer);
    ASSERT_NE(GetElementFactory(), nullptr);
    EXPECT_NE(GetElementFactory()->FindInflater("Element"), nullptr);
    EXPECT_NE(graphics::GetImageManager(), nullptr);
    StartLikeTheHost();
    EXPECT_EQ(Translate(NameId("MessageForm.ok")), "OK");

    ShutdownCore();
    EXPECT_EQ(GetElementFactory(), nullptr);
    EXPECT_EQ(GetSkin(), nullptr);
    EXPECT_EQ(text::GetFontManager(), nullptr);
    EXPECT_EQ(GetLanguage(), nullptr);
    EXPECT_EQ(graphics::GetImageManager(), nullptr);
    EXPECT_EQ(graphics::GetRenderer(), nullptr);
    // ShutdownCore leaves the file systems registered, and the next round adds its own.
    io::RemoveAllFileSystems();
  }
}

TEST(CoreStartupTest, ShutdownWithoutAStartDoesNothing) {
  // The skin lives on the stack. With no element factory set, ShutdownCore must return before it
  // reaches the line that deletes the current skin.
  Skin skin;
  SetSkin(&skin);
  ShutdownCore();
  ShutdownCore();
  EXPECT_EQ(GetSkin(), &skin);
  // Clears the global pointer before the local skin goes out of scope.
  SetSkin(nullptr);
}

}  // namespace
}  // namespace vlq
