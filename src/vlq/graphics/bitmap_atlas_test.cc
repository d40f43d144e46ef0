/*
 * Checks where the atlas puts images, how the row allocator beneath it splits and merges spans,
 * and how the image manager shares and releases what it loads. The atlas tests need no renderer,
 * since they read placements, rows and page pixels straight from memory. The manager tests use a
 * fixture that first installs a recording renderer and an in-memory file system, because the
 * manager registers with the current renderer as it is built and loads through the installed file
 * systems.
 */
#include "vlq/graphics/bitmap_atlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlq/dimension_converter.h"
#include "vlq/graphics/image_manager.h"
#include "vlq/io/file_system.h"
#include "vlq/testing/memory_file_system.h"
#include "vlq/testing/png.h"
#include "vlq/testing/recording_renderer.h"

namespace vlq::graphics {
namespace {

std::vector<uint32_t> Pixels(int width, int height, uint32_t value = 0xFF112233) {
  return std::vector<uint32_t>(size_t(width) * size_t(height), value);
}

// The stride passed is the width, so the rows are packed without gaps; the atlas copies the
// pixels, so the vector may die on return.
AtlasImage* Add(BitmapAtlas& atlas, int id, int width, int height, bool dedicated = false) {
  auto pixels = Pixels(width, height);
  return atlas.AddImage(NameId(id), dedicated, width, height, width, pixels.data());
}

struct Placement {
  int x, y, page_w, page_h;
  friend bool operator==(const Placement&, const Placement&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Placement& p) {
    return os << p.x << "," << p.y << " on " << p.page_w << "x" << p.page_h;
  }
};

// A failed add becomes -1,-1 on a 0 x 0 page, which no placed image can equal, so the table can
// list refusals beside placements.
Placement Where(const AtlasImage* image) {
  if (!image) return {-1, -1, 0, 0};
  return {image->x(), image->y(), image->page()->width(), image->page()->height()};
}

TEST(BitmapAtlasTest, Placements) {
  struct Case {
    const char* name;
    bool border;
    std::vector<std::pair<int, int>> sizes;  // Added in order; negative width: dedicated.
    std::vector<Placement> placed;
    std::vector<int> row_heights;            // Of the first page.
  };
  // A border adds one pixel on every side: 20 x 10 takes 22 x 12, so the first row is 12 high and
  // the 20 x 12 image opens a second row at y 12, its own pixels starting at 13. The third image
  // goes back to the first row behind 22 used columns, at x 23. The last row height is what the
  // page has left: 512 - 12 - 14 = 486.
  const Case cases[] = {
      {"rows of the smallest fitting height", true, {{20, 10}, {20, 12}, {20, 10}},
       {{1, 1, 512, 512}, {1, 13, 512, 512}, {23, 1, 512, 512}}, {12, 14, 486}},
      {"wide image makes a wide page", true, {{600, 100}}, {{1, 1, 1024, 512}}, {102, 410}},
      {"shared page fits the bordered image", true, {{511, 20}, {512, 512}},
       {{1, 1, 1024, 512}, {1, 1, 1024, 1024}}, {22, 490}},
      {"no border", false, {{512, 512}, {8, 8}}, {{0, 0, 512, 512}, {0, 0, 512, 512}}, {512}},
      {"dedicated tile of its page's size", true, {{-8, 8}}, {{0, 0, 8, 8}}, {8}},
      {"dedicated tile that needs its border", true, {{-8, 20}}, {{-1, -1, 0, 0}}, {}},
      {"larger than any page", false, {{9000, 10}}, {{-1, -1, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    BitmapAtlas atlas(c.border);
    std::vector<Placement> placed;
    int id = 1;
    // Ids count up within a case because a name already taken would be refused.
    for (auto [w, h] : c.sizes) placed.push_back(Where(Add(atlas, id++, w < 0 ? -w : w, h, w < 0)));
    EXPECT_EQ(placed, c.placed) << c.name;
    std::vector<int> rows;
    if (!atlas.pages().empty())
      for (auto& row : atlas.pages()[0]->rows()) rows.push_back(row->height);
    EXPECT_EQ(rows, c.row_heights) << c.name;
    // A page that took nothing is not kept.
    for (auto& page : atlas.pages()) EXPECT_GT(page->allocated_area(), 0) << c.name;
  }
}

TEST(BitmapAtlasTest, BorderRepeatsEdgesWithoutAlphaAndPagesStartClear) {
  BitmapAtlas atlas(true);
  const uint32_t pixels[] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};  // 2 x 2.
  AtlasImage* image = atlas.AddImage(NameId(1), false, 2, 2, 2, pixels);
  ASSERT_NE(image, nullptr);
  const BitmapAtlasPage* page = image->page();
  auto at = [&](int x, int y) { return page->pixels()[size_t(y) * size_t(page->width()) + size_t(x)]; };
  // The corners stay 0, and each edge pixel repeats its neighbour in the image with the alpha
  // cleared, so 0xFF000001 becomes 0x01. The image itself starts at 1,1.
  const uint32_t expected[4][4] = {
      {0, 0x01, 0x02, 0},
      {0x01, 0xFF000001, 0xFF000002, 0x02},
      {0x03, 0xFF000003, 0xFF000004, 0x04},
      {0, 0x03, 0x04, 0},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(at(100, 100), 0u);
}

TEST(BitmapAtlasTest, FreeingMergesSpansAndDropsEmptyPages) {
  BitmapAtlas atlas(false);
  AtlasImage* a = Add(atlas, 1, 100, 10);
  AtlasImage* b = Add(atlas, 2, 50, 10);
  AtlasImage* c = Add(atlas, 3, 30, 10);
  ASSERT_TRUE(a && b && c);
  // This refers into the page, so it must not be read once the last image is freed and the page
  // goes with it.
  const SpaceAllocator& row = atlas.pages()[0]->rows()[0]->allocator;
  atlas.FreeImage(b);
  EXPECT_EQ(row.free_spans().size(), 2u);  // The hole, and the rest of the row.
  atlas.FreeImage(a);
  // Freeing a joins columns 0 to 99 with b's hole at 100 to 149; c still separates that span from
  // the rest of the row, so the count stays 2.
  ASSERT_EQ(row.free_spans().size(), 2u);
  EXPECT_EQ(row.free_spans().front().x, 0);
  EXPECT_EQ(row.free_spans().front().width, 150);
  EXPECT_EQ(Where(Add(atlas, 4, 150, 10)), (Placement{0, 0, 512, 512}));  // Exact fit first.
  EXPECT_EQ(atlas.FindImage(NameId(2)), nullptr);
  atlas.FreeImage(atlas.FindImage(NameId(4)));
  atlas.FreeImage(c);
  EXPECT_TRUE(atlas.pages().empty());
}

TEST(BitmapAtlasTest, PageLimitAndNames) {
  BitmapAtlas atlas(false, 1);
  ASSERT_NE(Add(atlas, 1, 512, 500), nullptr);
  EXPECT_EQ(Add(atlas, 2, 512, 100), nullptr);  // Would need a second page.
  // A 4 x 4 image would fit in the 12 pixel rows left on the page, so only the name can refuse it.
  EXPECT_EQ(Add(atlas, 1, 4, 4), nullptr);      // The name is taken.
  EXPECT_EQ(atlas.pages().size(), 1u);
}

TEST(SpaceAllocatorTest, BestFitAndMerging) {
  SpaceAllocator allocator(100);
  EXPECT_TRUE(allocator.HasSpace(100));
  EXPECT_FALSE(allocator.HasSpace(101));
  SpaceAllocator::Span* spans[5];
  for (int i = 0; i < 5; ++i) spans[i] = allocator.AllocateSpace(20);
  EXPECT_EQ(allocator.available(), 0);
  EXPECT_EQ(allocator.AllocateSpace(1), nullptr);
  allocator.FreeSpace(spans[1]);
  allocator.FreeSpace(spans[3]);
  allocator.FreeSpace(spans[2]);  // Joins both neighbours into one span.
  ASSERT_EQ(allocator.free_spans().size(), 1u);
  EXPECT_EQ(allocator.free_spans().front().x, 20);
  EXPECT_EQ(allocator.free_spans().front().width, 60);
  EXPECT_EQ(allocator.available(), 60);
  allocator.FreeSpace(spans[0]);
  allocator.FreeSpace(spans[4]);
  EXPECT_TRUE(allocator.IsAllAvailable());
  ASSERT_EQ(allocator.free_spans().size(), 1u);
  EXPECT_EQ(allocator.free_spans().front().width, 100);
}

std::string Png(int width, int height) { return testing::EncodePng(width, height, Pixels(width, height)); }

class ImageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRenderer(&renderer);
    auto files = std::make_unique<testing::MemoryFileSystem>();
    files->Add("icon.png", Png(10, 6));
    files->Add("icon@192.png", Png(20, 12));
    files->Add("plain.png", Png(4, 4));
    files->Add("broken.png", "not a png");
    // Only borrowed: ownership passes to io on the next line, and the tests use this pointer to
    // ask for open counts.
    files_ = files.get();
    io::AddFileSystem(std::move(files));
  }
  void TearDown() override {
    io::RemoveAllFileSystems();
    SetRenderer(nullptr);
  }

  testing::RecordingRenderer renderer;
  testing::MemoryFileSystem* files_;
};

TEST_F(ImageManagerTest, CountsReferencesPerFile) {
  ImageManager manager;
  Image* first = manager.GetImage("icon.png");
  Image* second = manager.GetImage("icon.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->reference_count(), 2);
  EXPECT_EQ(first->Width(), 10);
  EXPECT_EQ(manager.GetImage("broken.png"), nullptr);
  EXPECT_EQ(manager.GetImage("missing.png"), nullptr);
  // first and second are one object. After this release it is still held; after the next it
  // deletes itself, and the atlas drops its entry and the page left empty.
  first->Release();
  EXPECT_EQ(manager.atlas().image_count(), 1u);
  second->Release();
  EXPECT_EQ(manager.atlas().image_count(), 0u);
  EXPECT_TRUE(manager.atlas().pages().empty());
  EXPECT_EQ(files_->open_count("icon.png"), 1);
}

TEST_F(ImageManagerTest, DpiVariantFirst) {
  ImageManager manager;
  DimensionConverter dimensions;
  dimensions.SetDPI(96, 192);
  manager.SetDimensionConverter(&dimensions);
  Image* icon = manager.GetImage("icon.png");
  Image* plain = manager.GetImage("plain.png");
  ASSERT_TRUE(icon && plain);
  EXPECT_EQ(icon->Width(), 20);  // Never scaled.
  EXPECT_EQ(plain->Width(), 4);
  EXPECT_EQ(files_->open_count("plain@192.png"), 1);
  icon->Release();
  plain->Release();
}

TEST_F(ImageManagerTest, ImagesOutliveTheManager) {
  auto manager = std::make_unique<ImageManager>();
  Image* image = manager->GetImage("icon.png");
  ASSERT_NE(image, nullptr);
  renderer.InvokeContextLost();
  EXPECT_TRUE(manager->atlas().pages()[0]->dirty());
  manager.reset();
  // The manager clears this pointer as it goes, so the remaining holder sees an image of size 0,
  // and its Release only deletes the object.
  EXPECT_EQ(image->atlas_image(), nullptr);
  image->Release();
}

}  // namespace
}  // namespace vlq::graphics
