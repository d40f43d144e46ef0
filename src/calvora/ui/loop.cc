#include "calvora/ui/loop.h"

#include <atomic>

#include "calvora/base/logging.h"
#include "calvora/base/threading.h"

namespace cvr::ui {
namespace {

std::atomic<Loop*> g_toolkit_loop{nullptr};

// Signals the fence when the last copy of the posted function goes, whether
// the loop ran it or dropped it, so a waiter is never left behind.
struct CompletionSignal {
  threading::Fence fence;
  std::atomic<bool> ran{false};
};

}  // namespace

Loop* toolkit_loop() { return g_toolkit_loop.load(); }
void set_toolkit_loop(Loop* loop) { g_toolkit_loop.store(loop); }

Loop::~Loop() {
  Loop* self = this;
  g_toolkit_loop.compare_exchange_strong(self, nullptr);
}

void Loop::PostAndWait(std::function<void()> fn) {
  if (is_on_loop_thread()) {
    fn();
    return;
  }
  auto signal = std::make_shared<CompletionSignal>();
  {
    std::shared_ptr<CompletionSignal> guard(signal.get(),
                                            [keep = signal](CompletionSignal* s) { s->fence.Signal(); });
    Post([guard, fn = std::move(fn)] {
      fn();
      guard->ran = true;
    });
  }
  signal->fence.Wait();
  if (!signal->ran) {
    LogPrintf(LogLevel::Warning, "PostAndWait: the loop has ended; the function was not run.");
  }
}

}  // namespace cvr::ui
