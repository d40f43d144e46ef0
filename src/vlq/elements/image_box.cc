/*
 * Holds one reference to an image from the image manager and uses that image both for the layout
 * size and for painting. A new image replaces the old reference and asks for a new layout.
 */
#include "vlq/elements/image_box.h"

#include "vlq/elements/widget_inflater.h"
#include "vlq/graphics/image_manager.h"
#include "vlq/graphics/renderer.h"
#include "vlq/parse_node.h"

namespace vlq::elements {

ImageBox::~ImageBox() {
  if (image_) image_->Release();
}

void ImageBox::SetImage(const char* file_name) {
  graphics::ImageManager* manager = graphics::GetImageManager();
  if (!manager) return;
  // The answer already carries a reference for this box.
  graphics::Image* image = manager->GetImage(file_name);
  if (image == image_) {
    // The request added a second reference to an image already held; keeping it would leak one on
    // each repeated call.
    if (image) image->Release();
    return;
  }
  if (image_) image_->Release();
  image_ = image;
  Invalidate();
  MarkLayoutDirty(InvalidationMode::Recursive);
}

void ImageBox::LoadFromNode(InflateArgs& args) {
  // A layout without a filename leaves the current image in place.
  if (args.node->GetNode("filename")) SetImage(args.node->GetValueString("filename", "").c_str());
  Element::LoadFromNode(args);
}

PreferredSize ImageBox::ComputeContentSize(const SizeConstraints&) {
  PreferredSize size;
  // Equal minimum, maximum and preferred sizes keep layouts from stretching the image; with none
  // set the box is 0 x 0.
  size.min_w = size.max_w = size.pref_w = image_ ? image_->Width() : 0;
  size.min_h = size.max_h = size.pref_h = image_ ? image_->Height() : 0;
  return size;
}

void ImageBox::OnPaint(const PaintParams&) {
  if (!image_ || !image_->atlas_image()) return;
  if (graphics::Renderer* renderer = graphics::GetRenderer()) {
    renderer->DrawBitmap(GetInnerRect(), Rect(0, 0, image_->Width(), image_->Height()), image_->atlas_image());
  }
}

void ImageBox::RegisterInflater() { RegisterWidgetInflater<ImageBox>("ImageBox", ValueType::Null, false); }

}  // namespace vlq::elements
