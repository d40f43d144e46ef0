/*
 * Declares an element whose layout size and painting both come from one reference-counted image,
 * set from code or by a layout node.
 */
#pragma once

#include "vlq/element.h"

namespace vlq::graphics {
class Image;
}

namespace vlq::elements {

// An image file shown at the image's own size.
class ImageBox : public Element {
 public:
  VLQ_TYPED_OBJECT(ImageBox, Element)

  ImageBox() = default;
  ~ImageBox() override;

  void LoadFromNode(InflateArgs& args) override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  void OnPaint(const PaintParams& params) override;

  void SetImage(const char* file_name);
  graphics::Image* GetImage() const { return image_; }

  static void RegisterInflater();

 private:
  // One reference is held while this is set; null means size zero and nothing painted.
  graphics::Image* image_ = nullptr;
};

}  // namespace vlq::elements
