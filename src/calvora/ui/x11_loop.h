#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "calvora/base/threading.h"
#include "calvora/ui/loop.h"

namespace cvr::ui {

class X11Clipboard;

// Opens a connection to the X server of DISPLAY. A busy server refuses
// connections for a moment (its listen queue full), so a refusal is tried
// again a few times; null when none is had. The first call readies Xlib
// for threads and has X errors logged instead of ending the process.
Display* ConnectToXServer();

// Receives the X events of the X windows it registered with its loop.
class XEventHandler {
 public:
  virtual ~XEventHandler() = default;
  virtual void HandleXEvent(XEvent* event) = 0;
};

// Something the pump paints once it is invalidated and nothing else waits.
class PaintTarget {
 public:
  virtual ~PaintTarget() = default;
  virtual void PaintNow() = 0;
};

// The loop on Linux: a locked queue woken through an eventfd, and the loop's
// X connection, both watched with poll.
class X11Loop : public Loop {
 public:
  X11Loop();
  ~X11Loop() override;

  bool is_on_loop_thread() override;
  void Post(std::function<void()> fn) override;
  void PostDelayed(std::function<void()> fn, uint64_t delay_ms) override;
  void Quit() override;
  void WaitForQuit() override;

  // Stands for the quit message of a desktop session: the pump fires
  // on_quit and ends.
  void PostQuitMessage();

  // The rest runs on the loop thread only.

  // The loop's X connection, opened on first use; null when no X server can
  // be reached.
  Display* OpenDisplay();
  Display* display() const { return display_; }
  void AddHandler(::Window window, XEventHandler* handler);
  void RemoveHandler(::Window window);
  // Owner of CLIPBOARD for this connection; null before OpenDisplay.
  X11Clipboard* clipboard() { return clipboard_.get(); }
  // Whether the screen can pace buffer swaps; without it the pump paints a
  // target at most 60 times a second.
  bool has_swap_control() const { return has_swap_control_; }
  void Invalidate(PaintTarget* target);
  void CancelPaint(PaintTarget* target);

 private:
  enum class ItemKind { kFunction, kQuit, kSystemQuit };
  struct Item {
    ItemKind kind;
    std::function<void()> fn;
  };
  struct PendingPost {
    std::function<void()> fn;
    threading::TimerQueue::TimerId timer = 0;
  };

  void ThreadMain(threading::Fence* started);
  void Pump();
  void Enqueue(Item item);
  // Runs the posts queued now; false when one ended the pump.
  bool RunPosts();
  void DispatchXEvent(XEvent* event);
  // Paints the targets that are due; answers the time until the next one,
  // or a negative value for none.
  int PaintDue();
  void OnTimerFired(PendingPost* record);

  std::thread thread_;
  std::atomic<uint32_t> thread_id_{0};
  threading::Fence quit_fence_;
  std::unique_ptr<threading::TimerQueue> timer_queue_;
  std::mutex pending_mutex_;
  std::list<PendingPost*> pending_;

  int wake_fd_ = -1;
  std::mutex queue_mutex_;
  std::deque<Item> queue_;
  bool ended_ = false;  // under queue_mutex_

  Display* display_ = nullptr;
  bool has_swap_control_ = false;
  std::unique_ptr<X11Clipboard> clipboard_;
  std::map<::Window, XEventHandler*> handlers_;
  std::vector<PaintTarget*> invalid_;
  std::vector<PaintTarget*> painting_;  // the batch being painted
  std::map<PaintTarget*, std::chrono::steady_clock::time_point> last_paint_;
};

}  // namespace cvr::ui
