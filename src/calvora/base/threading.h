#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace cvr::threading {

namespace detail {
struct WaitCore;
struct ThreadState;
}  // namespace detail

// The operating-system id of the calling thread.
uint32_t CurrentThreadId();

// Gives the OS the thread's name, cut to the 15 bytes that Linux keeps; an id
// of 0xFFFFFFFF means the calling thread. Debuggers and tools read it there.
void NameThreadForDebugger(uint32_t thread_id, const std::string& name);

// The full name of the calling thread when it was named through this layer
// (Thread::set_name), else what the OS holds.
std::string CurrentThreadName();

enum class WaitResult {
  kSuccess,       // the object was signalled
  kUserCallback,  // alertable wait ended because queued calls ran
  kTimeout,
  kFailed,
};

// Waits for the object. An alertable wait also ends, after running them, when
// calls are queued to the waiting thread (Thread::QueueCallback). No timeout
// waits forever. A thread object is signalled once its function has returned.
class WaitHandle;
WaitResult Wait(WaitHandle* handle, bool alertable,
                std::optional<std::chrono::milliseconds> timeout = std::nullopt);

class WaitHandle {
 public:
  virtual ~WaitHandle() = default;
  virtual void* native_handle() const = 0;

 protected:
  friend WaitResult Wait(WaitHandle*, bool, std::optional<std::chrono::milliseconds>);
  virtual detail::WaitCore* wait_core() = 0;
};


// Sleeps; when alertable, wakes early to run calls queued to this thread.
WaitResult Sleep(std::chrono::milliseconds duration, bool alertable);

class Thread : public WaitHandle {
 public:
  struct CreationParameters {
    uint64_t stack_size = 1024 * 1024;
    bool create_suspended = false;
  };

  // Starts a thread running `function`; null (and a log line) on failure.
  static std::unique_ptr<Thread> Create(CreationParameters params, std::function<void()> function);

  ~Thread() override = default;

  const std::string& name() const { return name_; }

  virtual uint32_t id() const = 0;
  virtual void set_name(std::string name) { name_ = std::move(name); }
  // Priorities use the classic scale: -2 lowest ... 0 normal ... 2 highest
  // (-15 idle, 15 time-critical).
  virtual int32_t priority() = 0;
  virtual void set_priority(int32_t priority) = 0;
  virtual uint64_t affinity_mask() = 0;
  // Answers the previous mask, 0 on failure.
  virtual uint64_t set_affinity_mask(uint64_t mask) = 0;
  // Queues the call to run on the thread when it next waits alertably.
  virtual bool QueueCallback(std::function<void()> callback) = 0;
  // Suspend counts: a thread runs while its count is zero; Suspend adds
  // one, Resume takes one off (none at zero), and both give the count they
  // found. A thread created suspended starts with a count of one and runs
  // its function once it is back at zero. A running thread is suspended by
  // a signal whose handler parks it until its count is zero again; Suspend
  // returns once it is parked (from the thread itself, once it is resumed).
  // Suspending a thread that has ended answers false. Only threads this
  // layer started can be suspended.
  virtual bool Resume(uint32_t* out_previous_suspend_count = nullptr) = 0;
  virtual bool Suspend(uint32_t* out_previous_suspend_count = nullptr) = 0;
  // Linux cannot end one running thread soundly from outside (its locks and
  // its stack would be left as they are): Terminate succeeds only on a
  // thread that has not started running (created suspended and not resumed
  // yet), which then never runs its function; otherwise it answers false.
  virtual bool Terminate(int32_t exit_code) = 0;

 protected:
  std::string name_;
};

class Event : public WaitHandle {
 public:
  // Starts unsignalled; a successful wait resets it.
  static std::unique_ptr<Event> CreateAutoReset();
  static std::unique_ptr<Event> CreateManualReset(bool initially_signalled);

  ~Event() override = default;
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // Releases the threads waiting now (one for an auto-reset event) and leaves
  // the event unsignalled; with no waiter it does nothing.
  virtual void Pulse() = 0;
};

// One-shot signal-and-wait: a signal given before the wait is not lost, and
// one wait consumes one signal (two signals before one wait count as one).
class Fence {
 public:
  void Signal();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::atomic<bool> signal_{false};
};

// Runs one-shot callbacks after a delay on a thread of its own.
class TimerQueue {
 public:
  using TimerId = uint64_t;

  TimerQueue();
  ~TimerQueue();  // drops timers that have not fired yet
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  TimerId CreateTimer(std::chrono::milliseconds due, std::function<void()> callback);
  // Answers false when the timer has fired or was deleted already. Does not
  // wait for a callback that is running (it may delete its own timer).
  bool DeleteTimer(TimerId id);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable cond_;
  bool stopping_ = false;
  TimerId next_id_ = 1;
  std::multimap<std::chrono::steady_clock::time_point, TimerId> due_;
  std::map<TimerId, std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
  std::thread thread_;
};

}  // namespace cvr::threading
