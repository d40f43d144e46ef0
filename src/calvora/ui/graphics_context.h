#pragma once

namespace cvr::ui {

class GraphicsProvider;
class ImmediateDrawer;
class Window;

// What a window draws with. Every operation runs on the thread that uses the
// context (the window's loop thread).
class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;

  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // Null for offscreen contexts.
  virtual ImmediateDrawer* immediate_drawer() = 0;
  // Whether this context is the one of ours current on the calling thread.
  virtual bool is_current() = 0;
  // Never answers false: a context that cannot be made current ends the
  // process.
  virtual bool MakeCurrent() = 0;
  virtual void ClearCurrent() = 0;
  // Bracket one frame: BeginSwap clears the window, EndSwap presents it.
  virtual void BeginSwap() = 0;
  virtual void EndSwap() = 0;

  GraphicsProvider* provider() const { return provider_; }
  Window* target_window() const { return target_window_; }

 protected:
  GraphicsContext(GraphicsProvider* provider, Window* target_window)
      : provider_(provider), target_window_(target_window) {}

 private:
  GraphicsProvider* provider_;
  Window* target_window_;
};

// Makes the context current for a scope. A context that was current already
// stays current afterwards, so nested locks leave it alone.
class GraphicsContextLock {
 public:
  explicit GraphicsContextLock(GraphicsContext* context);
  ~GraphicsContextLock();

  GraphicsContextLock(const GraphicsContextLock&) = delete;
  GraphicsContextLock& operator=(const GraphicsContextLock&) = delete;

 private:
  GraphicsContext* context_;
  bool was_current_;
};

}  // namespace cvr::ui
