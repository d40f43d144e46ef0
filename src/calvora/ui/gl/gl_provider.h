#pragma once

#include <memory>

#include "calvora/ui/graphics_provider.h"

namespace cvr::ui::gl {

// Makes GL contexts; each window context shares its objects with the
// provider window's context, when that window has one.
class GLProvider : public GraphicsProvider {
 public:
  static std::unique_ptr<GraphicsProvider> Create(Window* main_window);

  std::unique_ptr<GraphicsContext> CreateContext(Window* target) override;
  std::unique_ptr<GraphicsContext> CreateOffscreenContext() override;

 private:
  explicit GLProvider(Window* main_window) : GraphicsProvider(main_window) {}
};

}  // namespace cvr::ui::gl
