#pragma once

#include "vlq/element.h"

namespace cvr::ui {

class Window;

// The toolkit tree's root in a window: a repaint it asks for repaints the
// window.
class RootElement : public vlq::Element {
 public:
  explicit RootElement(Window* window) : window_(window) {}
  ~RootElement() override;

  Window* window() const { return window_; }
  void OnInvalidated() override;

 private:
  Window* window_;
};

}  // namespace cvr::ui
