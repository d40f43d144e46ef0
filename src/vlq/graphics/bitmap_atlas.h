#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vlq/graphics/renderer.h"
#include "vlq/graphics/space_allocator.h"
#include "vlq/name_id.h"

namespace vlq::graphics {

class BitmapAtlas;
class BitmapAtlasPage;

// Largest page side an atlas makes.
constexpr int kMaxAtlasPageSize = 8192;

struct BitmapAtlasRow {
  BitmapAtlasRow(int width, int y, int height) : allocator(width), y(y), height(height) {}
  SpaceAllocator allocator;
  int y;
  int height;
};

// One image packed into an atlas page; owned by its atlas.
class AtlasImage {
 public:
  BitmapAtlasPage* page() const { return page_; }
  // Where the image itself lies in its page (inside any border).
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  NameId name() const { return name_; }
  // The height of the row it was placed in.
  int row_height() const { return row_height_; }
  int32_t last_batch_id() const { return last_batch_id_; }
  void set_last_batch_id(int32_t id) { last_batch_id_ = id; }

 private:
  friend class BitmapAtlasPage;
  friend class BitmapAtlas;

  BitmapAtlasPage* page_ = nullptr;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  BitmapAtlasRow* row_ = nullptr;
  SpaceAllocator::Span* span_ = nullptr;
  NameId name_;
  int row_height_ = 0;
  int32_t last_batch_id_ = -1;
};

// A power-of-two bitmap packed with images in rows of spans.
class BitmapAtlasPage {
 public:
  BitmapAtlasPage(int width, int height, bool border);
  BitmapAtlasPage(const BitmapAtlasPage&) = delete;
  BitmapAtlasPage& operator=(const BitmapAtlasPage&) = delete;

  // Places and copies the image; false when there is no room.
  bool AllocateImage(AtlasImage* image, int width, int height, int stride, const uint32_t* pixels);
  void FreeImage(AtlasImage* image);
  // Uploads changed pixels; true when the page has a renderer bitmap after.
  bool UpdateBitmap();
  void DeleteBitmap();

  Bitmap* GetBitmap() const { return bitmap_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int allocated_area() const { return allocated_area_; }
  bool dirty() const { return dirty_; }
  const uint32_t* pixels() const { return pixels_.data(); }
  const std::vector<std::unique_ptr<BitmapAtlasRow>>& rows() const { return rows_; }

 private:
  BitmapAtlasRow* ChooseRow(int width, int height);

  std::vector<std::unique_ptr<BitmapAtlasRow>> rows_;
  int width_;
  int height_;
  bool border_;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<Bitmap> bitmap_;
  bool dirty_ = true;
  int allocated_area_ = 0;
};

// Named images packed into pages, so that runs of quads share a texture.
class BitmapAtlas {
 public:
  BitmapAtlas(bool border, int max_pages = 0) : max_pages_(max_pages), border_(border) {}
  BitmapAtlas(const BitmapAtlas&) = delete;
  BitmapAtlas& operator=(const BitmapAtlas&) = delete;
  ~BitmapAtlas();

  // The image stored under the file's name, else the decoded file; null
  // when the file is missing or cannot be decoded or placed.
  AtlasImage* GetImage(const std::string& file, bool dedicated_page);
  // Null when nothing can place it, or when the name is taken.
  AtlasImage* AddImage(NameId name, bool dedicated_page, int width, int height, int stride,
                       const uint32_t* pixels);
  AtlasImage* FindImage(NameId name) const;
  void FreeImage(AtlasImage* image);
  void FreeAllImages();

  bool UpdateBitmaps();
  void DeleteBitmaps();

  void SetDefaultPageSize(int width, int height) { default_width_ = width, default_height_ = height; }
  const std::vector<std::unique_ptr<BitmapAtlasPage>>& pages() const { return pages_; }
  size_t image_count() const { return images_.size(); }

 private:
  std::vector<std::unique_ptr<BitmapAtlasPage>> pages_;
  std::unordered_map<uint32_t, std::unique_ptr<AtlasImage>> images_;
  int max_pages_;
  bool border_;
  int default_width_ = 512;
  int default_height_ = 512;
};

}  // namespace vlq::graphics
