/*
 * Hands out counted images by file name. The map holds bare pointers without a reference of its
 * own, so an image lives as long as its callers' references; the last Release has the manager free
 * the atlas space and forget the name, and then deletes the object.
 */
#include "vlq/graphics/image_manager.h"

#include "vlq/dimension_converter.h"

namespace vlq::graphics {

namespace {
ImageManager* image_manager = nullptr;
}  // namespace

ImageManager* GetImageManager() { return image_manager; }
void SetImageManager(ImageManager* manager) { image_manager = manager; }

void Image::Release() {
  if (--reference_count_ > 0) return;
  if (manager_) manager_->RemoveImage(this);
  delete this;
}

ImageManager::ImageManager() {
  if (Renderer* renderer = GetRenderer()) renderer->AddListener(this);
}

ImageManager::~ImageManager() {
  // Images still held elsewhere are cut loose here, so that their last Release does not call into
  // a destroyed manager.
  for (auto& [name, image] : images_) {
    image->manager_ = nullptr;
    image->atlas_image_ = nullptr;
  }
  images_.clear();
  if (image_manager == this) image_manager = nullptr;
}

Image* ImageManager::GetImage(const char* file) {
  if (!file || !*file) return nullptr;
  NameId name(file);
  auto it = images_.find(name.id());
  if (it != images_.end()) {
    it->second->AddRef();
    return it->second;
  }
  AtlasImage* atlas_image = nullptr;
  if (dimensions_ && dimensions_->NeedConversion())
    atlas_image = atlas_.GetImage(dimensions_->GetDPIFileName(file), false);
  if (!atlas_image) atlas_image = atlas_.GetImage(file, false);
  if (!atlas_image) return nullptr;
  Image* image = new Image(name, this, atlas_image);
  // Stored under the requested name even when the DPI variant was loaded, so later requests find
  // it.
  images_[name.id()] = image;
  image->AddRef();
  return image;
}

void ImageManager::RemoveImage(Image* image) {
  atlas_.FreeImage(image->atlas_image_);
  images_.erase(image->name_.id());
}

}  // namespace vlq::graphics
