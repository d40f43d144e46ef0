#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "calvora/ui/listener_list.h"
#include "calvora/ui/ui_event.h"

namespace cvr::ui {

// One thread that owns windows, GL contexts and all toolkit work. Other
// threads hand it work as function objects.
class Loop {
 public:
  // Returns once the loop thread runs and takes posts.
  static std::unique_ptr<Loop> Create();

  Loop() = default;
  // Clears the toolkit loop when it is this loop.
  virtual ~Loop();

  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  virtual bool is_on_loop_thread() = 0;
  // Callable from any thread; functions posted from one thread run in order.
  // A post to a loop that has ended is dropped.
  virtual void Post(std::function<void()> fn) = 0;
  // A delay of 0 is Post; otherwise the function is posted once the delay
  // has passed, and dropped unrun when the loop goes first.
  virtual void PostDelayed(std::function<void()> fn, uint64_t delay_ms) = 0;
  // Ends the pump without firing on_quit.
  virtual void Quit() = 0;
  // Blocks until the pump has returned.
  virtual void WaitForQuit() = 0;

  // Runs fn on the loop thread and returns once it has run; on the loop
  // thread it runs at once. When the loop has ended, fn is not run.
  void PostAndWait(std::function<void()> fn);

  ListenerList<UIEvent> on_quit;
};

// The loop that the toolkit's timers post to (the first toolkit host's).
Loop* toolkit_loop();
void set_toolkit_loop(Loop* loop);

}  // namespace cvr::ui
