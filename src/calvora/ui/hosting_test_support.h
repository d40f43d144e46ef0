#pragma once

// Test doubles for toolkit hosting: a recording immediate drawer, a context
// around it, a window without a native side, one hosting a root with a
// recording element, and a loop that keeps its posts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/immediate_drawer.h"
#include "calvora/ui/loop.h"
#include "calvora/ui/root_element.h"
#include "calvora/ui/velloq_drawer.h"
#include "calvora/ui/window.h"
#include "vlq/element.h"
#include "vlq/event.h"

namespace cvr::ui::testing {

class RecordingImmediateDrawer : public ImmediateDrawer {
 public:
  struct Texture : ImmediateTexture {
    Texture(uint32_t width, uint32_t height, uintptr_t h, int* live)
        : ImmediateTexture(width, height), live_(live) {
      handle = h;
      ++*live_;
    }
    ~Texture() override { --*live_; }
    int* live_;
  };
  struct DrawRecord {
    std::vector<DrawVertex> vertices;
    DrawCall call;
  };

  explicit RecordingImmediateDrawer(GraphicsContext* context) : ImmediateDrawer(context) {}

  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height, TextureFilter filter,
                                                  bool repeat, const uint8_t* rgba) override {
    log.push_back("create");
    created_filter = filter;
    created_repeat = repeat;
    created_bytes.assign(rgba, rgba + size_t(width) * height * 4);
    return std::make_unique<Texture>(width, height, ++last_handle, &live_textures);
  }
  void UpdateTexture(ImmediateTexture* texture, const uint8_t* rgba) override {
    log.push_back("update " + std::to_string(texture->handle));
    updated_bytes.assign(rgba, rgba + size_t(texture->width) * texture->height * 4);
  }
  void Begin(int32_t width, int32_t height) override {
    log.push_back("begin " + std::to_string(width) + "x" + std::to_string(height));
  }
  void BeginDrawBatch(const DrawBatch& batch) override {
    batch_.assign(batch.vertices, batch.vertices + batch.vertex_count);
    indexed_ = batch.indices != nullptr;
  }
  void Draw(const DrawCall& call) override {
    log.push_back(indexed_ ? "draw indexed" : "draw");
    draws.push_back({batch_, call});
  }
  void EndDrawBatch() override {}
  void End() override { log.push_back("end"); }

  std::vector<std::string> log;
  std::vector<DrawRecord> draws;
  TextureFilter created_filter = TextureFilter::kNearest;
  bool created_repeat = false;
  std::vector<uint8_t> created_bytes;
  std::vector<uint8_t> updated_bytes;
  uintptr_t last_handle = 0x100;
  int live_textures = 0;

 private:
  std::vector<DrawVertex> batch_;
  bool indexed_ = false;
};

// Logs what the window does with it into a shared log.
class RecordingContext : public GraphicsContext {
 public:
  explicit RecordingContext(std::vector<std::string>* log)
      : GraphicsContext(nullptr, nullptr), drawer(this), log_(log) {}
  ~RecordingContext() override {
    if (log_) log_->push_back("context deleted");
  }
  ImmediateDrawer* immediate_drawer() override { return &drawer; }
  bool is_current() override { return current; }
  bool MakeCurrent() override {
    current = true;
    if (log_) log_->push_back("make current");
    return true;
  }
  void ClearCurrent() override {
    current = false;
    if (log_) log_->push_back("clear current");
  }
  void BeginSwap() override {
    if (log_) log_->push_back("begin swap");
  }
  void EndSwap() override {
    if (log_) log_->push_back("end swap");
  }

  RecordingImmediateDrawer drawer;
  bool current = false;

 private:
  std::vector<std::string>* log_;
};

// A window with a size and a counter of repaints, and no native window.
class HostWindow : public Window {
 public:
  explicit HostWindow(Loop* loop = nullptr, int32_t width = 640, int32_t height = 480)
      : Window(loop, L"host") {
    width_ = width;
    height_ = height;
  }
  void* native_instance_handle() override { return nullptr; }
  void* native_handle() override { return nullptr; }
  void Resize(int32_t, int32_t, int32_t, int32_t) override {}
  void Resize(int32_t, int32_t) override {}
  void Invalidate() override { ++invalidations; }
  void Close() override {}

  // Gives the window a context without starting the toolkit.
  RecordingContext* GiveContext(std::vector<std::string>* log = nullptr) {
    auto context = std::make_unique<RecordingContext>(log);
    RecordingContext* raw = context.get();
    context_ = std::move(context);
    return raw;
  }

  int invalidations = 0;
};

// Keeps every post with its delay; RunPosted runs them in order.
class RecordingLoop : public Loop {
 public:
  struct Posted {
    std::function<void()> fn;
    uint64_t delay_ms;
  };

  bool is_on_loop_thread() override { return true; }
  void Post(std::function<void()> fn) override { PostDelayed(std::move(fn), 0); }
  void PostDelayed(std::function<void()> fn, uint64_t delay_ms) override {
    posted.push_back({std::move(fn), delay_ms});
  }
  void Quit() override {}
  void WaitForQuit() override {}

  // Runs what was posted so far, not what those posts post.
  void RunPosted() {
    std::vector<Posted> batch = std::move(posted);
    posted.clear();
    for (auto& post : batch) post.fn();
  }

  std::vector<Posted> posted;
};

// What a recording element was told of one event.
struct Received {
  vlq::EventType type;
  int32_t x, y, count, key, delta_y;
  vlq::SpecialKey special;
  uint32_t modifiers;
  uint32_t ref_id;
};

// Keeps every event it is told of and takes it; logs its paint and deletion.
class RecordingElement : public vlq::Element {
 public:
  RecordingElement(std::vector<std::string>* log, RecordingContext* context) : log_(log), context_(context) {}
  ~RecordingElement() override {
    log_->push_back(context_->current ? "tree deleted while current" : "tree deleted");
  }
  bool OnEvent(const vlq::Event& e) override {
    received.push_back({e.type, e.target_x, e.target_y, e.count, e.key, e.delta_y, e.special_key, e.modifierkeys,
                        e.ref_id.id()});
    return e.type == vlq::EventType::Shortcut ? take_shortcuts : true;
  }
  void OnPaint(const vlq::PaintParams&) override { log_->push_back("tree"); }

  std::vector<Received> Of(vlq::EventType type) const {
    std::vector<Received> out;
    for (const Received& r : received) {
      if (r.type == type) out.push_back(r);
    }
    return out;
  }

  std::vector<Received> received;
  bool take_shortcuts = true;

 private:
  std::vector<std::string>* log_;
  RecordingContext* context_;
};

// A window hosting a root, as AttachToolkitRoot leaves it, with a clock of
// its own for clicks.
class HostedWindow : public HostWindow {
 public:
  explicit HostedWindow(std::vector<std::string>* log) {
    context = GiveContext(log);
    renderer_ = std::make_unique<VelloqDrawer>(this);
    // As the toolkit's start would make it.
    vlq::graphics::SetRenderer(renderer_.get());
    root_element_ = std::make_unique<RootElement>(this);
    root_element_->SetRect(vlq::Rect(0, 0, width_, height_));
    element = new RecordingElement(log, context);
    root_element_->AddChild(element);
    element->SetRect(vlq::Rect(0, 0, width_, height_));
  }
  using Window::CheckShortcut;
  uint32_t ClickTimeMs() override { return now_ms; }

  RecordingContext* context;
  RecordingElement* element;
  uint32_t now_ms = 10'000;
};

}  // namespace cvr::ui::testing
