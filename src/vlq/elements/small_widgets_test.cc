/*
 * Tests the spinner, image box, icon box and separator against a recording renderer, a test clock
 * and files held in memory. Drawing is checked by painting and then counting the quads that
 * reached the renderer. The skin and the image manager are installed through global setters, so
 * tests that install a local one take it out again before it goes out of scope.
 */
#include <gtest/gtest.h>

#include "vlq/elements/box.h"
#include "vlq/elements/image_box.h"
#include "vlq/elements/progress_spinner.h"
#include "vlq/graphics/image_manager.h"
#include "vlq/io/file_system.h"
#include "vlq/skin.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/png.h"
#include "vlq/testing/widget_world.h"

namespace vlq::elements {
namespace {

class SmallWidgetsTest : public ::testing::Test {
 protected:
  // Serves a PNG of the size under the name.
  void AddImage(const char* name, int w, int h) {
    files->Add(name, testing::EncodePng(w, h, std::vector<uint32_t>(size_t(w * h), 0xFFFFFFFFu)));
  }
  void SetUp() override {
    auto owned = std::make_unique<testing::MemoryFileSystem>();
    // Ownership moves to the registered file system list below; this plain pointer is kept so that
    // tests can still add files.
    files = owned.get();
    io::AddFileSystem(std::move(owned));
  }
  // Flushes what is pending, counts six vertices to a quad, and clears the record. A call just
  // before painting therefore discards earlier drawing, so that the next count covers that paint
  // alone.
  size_t DrawnQuads() {
    world.renderer.FlushBatch();
    size_t vertices = 0;
    for (const auto& batch : world.renderer.batches) vertices += batch.vertices.size();
    world.renderer.batches.clear();
    return vertices / 6;
  }

  testing::WidgetWorld world;
  testing::MemoryFileSystem* files = nullptr;
};

TEST_F(SmallWidgetsTest, SpinnerDrawsAFrameOnlyFromAWholeStrip) {
  struct Case {
    int strip_w, strip_h;
    size_t quads;
  };
  // A strip narrower than tall holds no frame: nothing is drawn (and nothing
  // is divided by zero).
  const Case cases[] = {{32, 8, 1}, {4, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip_w);
    std::string file = "spin" + std::to_string(c.strip_w) + ".png";
    AddImage(("skin/" + file).c_str(), c.strip_w, c.strip_h);
    files->Add("skin/skin.qz.txt", "elements\n\tProgressSpinner.fg\n\t\tbitmap " + file + "\n");
    Skin skin;
    ASSERT_TRUE(skin.Load("skin/skin.qz.txt"));
    ASSERT_TRUE(skin.ReloadBitmaps());
    SetSkin(&skin);
    ProgressSpinner spinner;
    spinner.SetRect(Rect(0, 0, 8, 8));
    DrawnQuads();
    spinner.OnPaint(PaintParams{});
    EXPECT_EQ(DrawnQuads(), 0u) << "value 0 draws nothing";
    spinner.SetValue(1);
    // Five periods run past the four frames of the wider strip, and one quad must still be drawn.
    world.AdvanceMs(ProgressSpinner::kFrameMs * 5);
    spinner.OnPaint(PaintParams{});
    EXPECT_EQ(DrawnQuads(), c.quads);
    // The skin is local to the loop body, so the global pointer to it is cleared before it dies.
    SetSkin(nullptr);
  }
}

TEST_F(SmallWidgetsTest, ImageBoxesShareOneImageAndFreeIt) {
  AddImage("pic.png", 12, 7);
  graphics::ImageManager images;
  // The manager is a local object, so it is uninstalled at the end of the test, after the boxes
  // that use it are deleted.
  graphics::SetImageManager(&images);
  auto* first = util::SafeCast<ImageBox>(world.Inflate("ImageBox: filename: pic.png"));
  auto* second = util::SafeCast<ImageBox>(world.Inflate("ImageBox: filename: pic.png"));
  ASSERT_NE(first->GetImage(), nullptr);
  EXPECT_EQ(first->GetImage(), second->GetImage());
  // One reference for each box, on a single shared image.
  EXPECT_EQ(first->GetImage()->reference_count(), 2);
  first->SetImage("pic.png");
  EXPECT_EQ(first->GetImage()->reference_count(), 2) << "asking again for the held image adds nothing";
  PreferredSize size = first->GetPreferredSize();
  EXPECT_EQ(size.min_w, 12);
  EXPECT_EQ(size.max_h, 7);
  first->SetRect(Rect(0, 0, 12, 7));
  DrawnQuads();
  first->OnPaint(PaintParams{});
  EXPECT_EQ(DrawnQuads(), 1u);
  delete first;
  delete second;
  // GetImage hands out a reference of its own, so a count of 1 means that no box left one behind.
  // The Release below gives it back.
  graphics::Image* again = images.GetImage("pic.png");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->reference_count(), 1) << "the boxes' references were all released";
  again->Release();
  graphics::SetImageManager(nullptr);
}

TEST_F(SmallWidgetsTest, SpinnerStepsEvery33MsWhilePositive) {
  auto* spinner = new ProgressSpinner;
  world.root.AddChild(spinner);
  spinner->SetValue(1);
  EXPECT_EQ(spinner->GetFrame(), 0);
  // The advances sit on the edges of the 33 ms period: 32 ms in all is still frame 0, 33 is frame
  // 1 and 66 is frame 2.
  world.AdvanceMs(32);
  EXPECT_EQ(spinner->GetFrame(), 0);
  world.AdvanceMs(1);
  EXPECT_EQ(spinner->GetFrame(), 1);
  world.AdvanceMs(33);
  EXPECT_EQ(spinner->GetFrame(), 2);
  spinner->SetValue(2);
  EXPECT_EQ(spinner->GetFrame(), 2) << "running: not restarted";
  spinner->SetValue(0);
  world.AdvanceMs(100);
  EXPECT_EQ(spinner->GetFrame(), 2) << "stopped at once";
  spinner->SetValue(1);
  EXPECT_EQ(spinner->GetFrame(), 0) << "a new start begins at frame 0";
}

TEST_F(SmallWidgetsTest, IconBoxKeepsItsNaturalSizeAndSeparatorIsDisabled) {
  IconBox icon;
  PreferredSize size = icon.GetPreferredSize();
  // A maximum equal to the preferred size is what keeps a layout from stretching the icon.
  EXPECT_EQ(size.max_w, size.pref_w);
  EXPECT_EQ(size.max_h, size.pref_h);
  Separator separator;
  EXPECT_TRUE(separator.GetState(ElementState::Disabled));
}

TEST_F(SmallWidgetsTest, ImageBoxWithoutFileIsEmpty) {
  auto* box = util::SafeCast<ImageBox>(world.Inflate("ImageBox"));
  ASSERT_NE(box, nullptr);
  PreferredSize size = box->GetPreferredSize();
  EXPECT_EQ(size.pref_w, 0);
  EXPECT_EQ(size.max_h, 0);
  world.renderer.batches.clear();
  // The preferred size is 0, so the box is given room by hand; otherwise an empty rectangle alone
  // could explain why nothing is drawn.
  box->SetRect(Rect(0, 0, 10, 10));
  world.root.PaintTree(PaintParams{});
  world.renderer.FlushBatch();
  // Checks the batch list itself rather than the quad count, so even a batch without vertices
  // would fail.
  EXPECT_TRUE(world.renderer.batches.empty());
}

}  // namespace
}  // namespace vlq::elements
