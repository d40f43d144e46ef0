/*
 * Packs many images into a few large pages so that they can share bitmaps. A page is cut into rows
 * and a row into spans, one span for each image. Adding or freeing images changes only the pixels
 * and bookkeeping in memory; UpdateBitmaps then sends changed pages to the renderer. The atlas
 * owns images and pages, and an image points into its page, so a page goes only after its images.
 */
#include "vlq/graphics/bitmap_atlas.h"

#include <algorithm>
#include <cstring>

#include "vlq/graphics/image_loader.h"

namespace vlq::graphics {

namespace {

// The smallest power of two not below n, or 0 past the largest page.
int PageSide(int n) {
  int side = 1;
  while (side < n && side <= kMaxAtlasPageSize) side *= 2;
  // The loop also stops once it passes the limit, so an oversized n ends here as 0.
  return side <= kMaxAtlasPageSize ? side : 0;
}

constexpr uint32_t kColorBytes = 0x00FFFFFF;  // All but the alpha byte.

}  // namespace

BitmapAtlasPage::BitmapAtlasPage(int width, int height, bool border)
    : width_(width), height_(height), border_(border), pixels_(size_t(width) * size_t(height), 0) {}

// Picks the lowest row that is high enough and has an unbroken gap of the width. An exact height
// ends the search, as no other row could fit better.
BitmapAtlasRow* BitmapAtlasPage::ChooseRow(int width, int height) {
  BitmapAtlasRow* best = nullptr;
  for (auto& row : rows_) {
    if (row->height < height || row->allocator.available() < width) continue;
    if (!row->allocator.IsAllAvailable() && !row->allocator.HasSpace(width)) continue;
    if (!best || row->height < best->height) best = row.get();
    if (row->height == height) break;
  }
  return best;
}

bool BitmapAtlasPage::AllocateImage(AtlasImage* image, int width, int height, int stride,
                                    const uint32_t* pixels) {
  // An image that fills the page exactly goes without a border, since there is no room for one.
  // Otherwise a 30 by 20 image takes 32 by 22.
  bool border = border_ && !(width == width_ && height == height_);
  int edge = border ? 1 : 0;
  int space_w = width + 2 * edge, space_h = height + 2 * edge;
  if (width <= 0 || height <= 0 || space_w > width_ || space_h > height_) return false;
  // The first row spans the whole page and is split up as images arrive.
  if (rows_.empty()) rows_.push_back(std::make_unique<BitmapAtlasRow>(width_, 0, height_));

  BitmapAtlasRow* row = ChooseRow(space_w, space_h);
  if (!row) return false;
  // Only an empty row may be split. Taking 22 from an empty row of 256 leaves a new row of 234
  // right below it, which keeps rows_ sorted by y.
  if (row->allocator.IsAllAvailable() && row->height > space_h) {
    auto at = std::find_if(rows_.begin(), rows_.end(), [row](auto& r) { return r.get() == row; });
    rows_.insert(at + 1, std::make_unique<BitmapAtlasRow>(width_, row->y + space_h, row->height - space_h));
    row->height = space_h;
  }
  SpaceAllocator::Span* span = row->allocator.AllocateSpace(space_w);
  if (!span) return false;

  image->page_ = this;
  image->row_ = row;
  image->span_ = span;
  image->x_ = span->x + edge;
  image->y_ = row->y + edge;
  image->width_ = width;
  image->height_ = height;
  image->row_height_ = row->height;
  // No batch has used the image yet.
  image->last_batch_id_ = -1;

  uint32_t* at = pixels_.data() + size_t(image->y_) * size_t(width_) + size_t(image->x_);
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = pixels + size_t(y) * size_t(stride);
    uint32_t* target = at + size_t(y) * size_t(width_);
    memcpy(target, source, size_t(width) * sizeof(uint32_t));
    if (border) {
      // The border repeats the edge colour with zero alpha, so filtering at the edge fades out
      // without mixing in a foreign colour.
      target[-1] = source[0] & kColorBytes;
      target[width] = source[width - 1] & kColorBytes;
    }
  }
  if (border) {
    const uint32_t* last = pixels + size_t(height - 1) * size_t(stride);
    uint32_t* above = at - width_;
    uint32_t* below = at + size_t(height) * size_t(width_);
    for (int x = 0; x < width; ++x) {
      above[x] = pixels[x] & kColorBytes;
      below[x] = last[x] & kColorBytes;
    }
  }
  dirty_ = true;
  // FreeImage subtracts the same product. That holds because a row's height changes only while the
  // row is empty.
  allocated_area_ += span->width * row->height;
  return true;
}

void BitmapAtlasPage::FreeImage(AtlasImage* image) {
  // An image without a span has already been freed.
  if (!image->span_) return;
  BitmapAtlasRow* row = image->row_;
  // Read the span's width before the allocator takes the span back.
  allocated_area_ -= image->span_->width * row->height;
  row->allocator.FreeSpace(image->span_);
  image->span_ = nullptr;
  image->row_height_ = 0;
  if (!row->allocator.IsAllAvailable()) return;
  // Joins neighbouring empty rows so that higher images fit again. After a join i stays put, so a
  // run of three empty rows ends up as one.
  for (size_t i = 0; i + 1 < rows_.size();) {
    if (rows_[i]->allocator.IsAllAvailable() && rows_[i + 1]->allocator.IsAllAvailable()) {
      rows_[i]->height += rows_[i + 1]->height;
      rows_.erase(rows_.begin() + long(i) + 1);
    } else {
      ++i;
    }
  }
}

bool BitmapAtlasPage::UpdateBitmap() {
  if (!dirty_) return bitmap_ != nullptr;
  if (bitmap_) {
    bitmap_->SetData(pixels_.data());
  } else if (Renderer* renderer = GetRenderer()) {
    bitmap_ = renderer->CreateBitmap(width_, height_, pixels_.data());
  }
  // A page the renderer could not take stays dirty, to be tried again.
  dirty_ = bitmap_ == nullptr;
  return bitmap_ != nullptr;
}

void BitmapAtlasPage::DeleteBitmap() {
  bitmap_.reset();
  // The pixels stay in memory, so the next UpdateBitmap can build the bitmap anew.
  dirty_ = true;
}

BitmapAtlas::~BitmapAtlas() { FreeAllImages(); }

AtlasImage* BitmapAtlas::FindImage(NameId name) const {
  auto it = images_.find(name.id());
  return it == images_.end() ? nullptr : it->second.get();
}

AtlasImage* BitmapAtlas::GetImage(const std::string& file, bool dedicated_page) {
  NameId name(file.c_str());
  // An image already loaded is returned as it is, whatever dedicated_page says this time.
  if (AtlasImage* image = FindImage(name)) return image;
  std::unique_ptr<ImageLoader> loader = StbiImageLoader::CreateFromFile(file);
  if (!loader) return nullptr;
  return AddImage(name, dedicated_page, loader->Width(), loader->Height(), loader->Width(), loader->Data());
}

AtlasImage* BitmapAtlas::AddImage(NameId name, bool dedicated_page, int width, int height, int stride,
                                  const uint32_t* pixels) {
  // A name already in use is refused, so existing images are not replaced.
  if (width <= 0 || height <= 0 || stride < width || !pixels || FindImage(name)) return nullptr;
  auto image = std::make_unique<AtlasImage>();
  bool placed = false;
  if (!dedicated_page) {
    for (auto& page : pages_) {
      if ((placed = page->AllocateImage(image.get(), width, height, stride, pixels))) break;
    }
  }
  // A max_pages_ of 0 means no limit. An image with a dedicated page skips the search above and
  // always needs a new page.
  if (!placed && (max_pages_ == 0 || int(pages_.size()) < max_pages_)) {
    // A shared page is sized for the image with its border.
    int edge = border_ && !dedicated_page ? 2 : 0;
    // With a border a 512-wide image needs 514, so the next side up is 1024.
    int page_w = PageSide(dedicated_page ? width : std::max(width + edge, default_width_));
    int page_h = PageSide(dedicated_page ? height : std::max(height + edge, default_height_));
    if (page_w && page_h) {
      auto page = std::make_unique<BitmapAtlasPage>(page_w, page_h, border_);
      if ((placed = page->AllocateImage(image.get(), width, height, stride, pixels)))
        pages_.push_back(std::move(page));
    }
  }
  if (!placed) return nullptr;
  image->name_ = name;
  AtlasImage* result = image.get();
  images_[name.id()] = std::move(image);
  return result;
}

void BitmapAtlas::FreeImage(AtlasImage* image) {
  if (!image) return;
  Renderer* renderer = GetRenderer();
  // Vertices waiting in the current batch may still refer to this image, so they are drawn before
  // its space is given up.
  if (renderer && renderer->batch().vertex_count > 0 &&
      image->last_batch_id() == int32_t(renderer->batch().batch_id))
    renderer->FlushBatch();
  // Fetched now, because erasing the map entry destroys the image.
  BitmapAtlasPage* page = image->page();
  page->FreeImage(image);
  images_.erase(image->name().id());
  // The last image has gone, so the page and its bitmap go too.
  if (page->allocated_area() == 0) {
    pages_.erase(std::find_if(pages_.begin(), pages_.end(), [page](auto& p) { return p.get() == page; }));
  }
}

void BitmapAtlas::FreeAllImages() {
  Renderer* renderer = GetRenderer();
  if (renderer && renderer->batch().vertex_count > 0) renderer->FlushBatch();
  images_.clear();
  pages_.clear();
}

bool BitmapAtlas::UpdateBitmaps() {
  bool all = true;
  // UpdateBitmap stands first so that every page is tried even after one has failed.
  for (auto& page : pages_) all = page->UpdateBitmap() && all;
  return all;
}

void BitmapAtlas::DeleteBitmaps() {
  for (auto& page : pages_) page->DeleteBitmap();
}

}  // namespace vlq::graphics
