#pragma once

#include <memory>

namespace cvr::ui {

class GraphicsContext;
class Window;

// Makes graphics contexts for windows.
class GraphicsProvider {
 public:
  virtual ~GraphicsProvider() = default;

  // A context drawing on `target`; the process ends when one cannot be made.
  virtual std::unique_ptr<GraphicsContext> CreateContext(Window* target) = 0;
  // A context sharing objects with the provider window's context, without a
  // drawer of its own.
  virtual std::unique_ptr<GraphicsContext> CreateOffscreenContext() = 0;

  Window* window() const { return window_; }

 protected:
  explicit GraphicsProvider(Window* window) : window_(window) {}

 private:
  Window* window_;  // not owned
};

}  // namespace cvr::ui
