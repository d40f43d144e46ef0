#pragma once

#include <unordered_map>

#include "vlq/graphics/bitmap_atlas.h"
#include "vlq/graphics/renderer.h"
#include "vlq/name_id.h"

namespace vlq {
class DimensionConverter;
}

namespace vlq::graphics {

class ImageManager;

// A counted image of the image manager; deletes itself at its last release.
class Image {
 public:
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  void AddRef() { ++reference_count_; }
  void Release();

  AtlasImage* atlas_image() const { return atlas_image_; }
  int Width() const { return atlas_image_ ? atlas_image_->width() : 0; }
  int Height() const { return atlas_image_ ? atlas_image_->height() : 0; }
  int reference_count() const { return reference_count_; }

 private:
  friend class ImageManager;
  Image(NameId name, ImageManager* manager, AtlasImage* atlas_image)
      : name_(name), manager_(manager), atlas_image_(atlas_image) {}
  ~Image() = default;

  int reference_count_ = 0;
  NameId name_;
  ImageManager* manager_;
  AtlasImage* atlas_image_;
};

// Images that widgets show, loaded once per file name into an atlas.
class ImageManager : public RendererListener {
 public:
  ImageManager();
  ~ImageManager() override;

  // The image of the file with one reference for the caller, or null. With
  // dimensions whose DPIs differ, the file's DPI variant is tried first.
  Image* GetImage(const char* file);
  // The converter of the skin, which picks the DPI variants.
  void SetDimensionConverter(const DimensionConverter* dimensions) { dimensions_ = dimensions; }

  void OnContextLost() override { atlas_.DeleteBitmaps(); }
  void OnContextRestored() override {}

  BitmapAtlas& atlas() { return atlas_; }

 private:
  friend class Image;
  void RemoveImage(Image* image);

  BitmapAtlas atlas_{false};
  std::unordered_map<uint32_t, Image*> images_;
  const DimensionConverter* dimensions_ = nullptr;
};

// The toolkit's image manager (made at start-up; tests set their own).
ImageManager* GetImageManager();
void SetImageManager(ImageManager* manager);

}  // namespace vlq::graphics
