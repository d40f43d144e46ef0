#include "calvora/base/threading.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "calvora/base/logging.h"

namespace cvr::threading {

namespace detail {

// The waitable part of an event or a thread.
struct WaitCore {
  explicit WaitCore(bool auto_reset, bool signalled = false)
      : auto_reset(auto_reset), signalled(signalled) {}
  std::mutex mutex;
  std::condition_variable cond;
  const bool auto_reset;
  bool signalled;
  uint32_t waiters = 0;
  uint64_t pulse_generation = 0;
};

// What a thread shares with the objects that name it: its queue of calls,
// its start gate and the core that is signalled when it ends. Threads this
// layer did not start get one on first use, for their queue.
struct ThreadState {
  // Guards queue, pending and waiting_on.
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  std::atomic<bool> pending{false};
  WaitCore* waiting_on = nullptr;

  // Guards everything below up to `exited`.
  std::mutex gate_mutex;
  std::condition_variable gate_cond;
  uint32_t tid = 0;
  bool tid_known = false;
  // Changed under gate_mutex; read by the park handler, which takes no lock.
  std::atomic<uint32_t> suspend_count{0};
  // 1 while the thread sits parked in its suspend handler (a futex word).
  std::atomic<uint32_t> parked{0};
  bool running = false;
  std::atomic<bool> finished{false};
  bool terminated = false;
  int32_t exit_code = 0;
  std::string name;

  std::atomic<int32_t> priority{0};
  pthread_t handle{};
  WaitCore exited{false};
};

}  // namespace detail

using detail::ThreadState;
using detail::WaitCore;

namespace {

thread_local std::shared_ptr<ThreadState> tls_state;
// The state of a thread this layer started, for its park handler (a plain
// pointer: a signal handler must not touch the shared pointer's count).
thread_local ThreadState* t_parkable_state = nullptr;

// A running thread is suspended by this signal; its handler parks the
// thread until the suspend count is back at zero. (The stack walker uses
// the real-time signal before it.)
int SuspendSignal() { return SIGRTMIN + 4; }

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, const timespec* timeout) {
  Futex(word, FUTEX_WAIT_PRIVATE, expected, timeout);
}

void FutexWakeAll(std::atomic<uint32_t>* word) { Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr); }

// Waits on the calling thread until its suspend count is zero. Only atomics
// and system calls: it runs in a signal handler.
void Park(ThreadState* state) {
  for (;;) {
    const uint32_t count = state->suspend_count.load();
    if (count == 0) {
      state->parked.store(0);
      // A suspend that came in between saw the thread parked; it stays so.
      if (state->suspend_count.load() == 0) return;
      continue;
    }
    if (state->parked.exchange(1) == 0) FutexWakeAll(&state->parked);
    FutexWait(&state->suspend_count, count, nullptr);
  }
}

void OnSuspendSignal(int) {
  ThreadState* state = t_parkable_state;
  if (!state) return;
  const int saved_errno = errno;
  Park(state);
  errno = saved_errno;
}

bool InstallSuspendHandler() {
  static const bool installed = [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnSuspendSignal;
    // Interrupted system calls go on once the thread is resumed.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SuspendSignal(), &action, nullptr) == 0;
  }();
  return installed;
}

// Waits until a thread that was sent the suspend signal is parked, or no
// longer has to be (resumed meanwhile, or ended before the signal came).
void WaitUntilParked(ThreadState* state) {
  const timespec recheck = {0, 10 * 1000 * 1000};
  while (state->parked.load() != 1 && state->suspend_count.load() > 0 &&
         !state->finished.load()) {
    FutexWait(&state->parked, 0, &recheck);
  }
}

ThreadState* CurrentState() {
  if (!tls_state) {
    tls_state = std::make_shared<ThreadState>();
    tls_state->tid = CurrentThreadId();
    tls_state->tid_known = true;
    tls_state->running = true;
    tls_state->handle = pthread_self();
  }
  return tls_state.get();
}

// Runs every call queued to the calling thread; answers whether any ran.
bool RunQueuedCalls(ThreadState* state) {
  bool any = false;
  for (;;) {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      calls.swap(state->queue);
      state->pending = false;
    }
    if (calls.empty()) return any;
    any = true;
    for (auto& call : calls) call();
  }
}

WaitResult WaitOnCore(WaitCore* core, bool alertable,
                      std::optional<std::chrono::milliseconds> timeout) {
  ThreadState* self = alertable ? CurrentState() : nullptr;
  if (self) {
    std::lock_guard<std::mutex> lock(self->mutex);
    if (!self->queue.empty()) {
      // Fall through to running them below.
    } else {
      self->waiting_on = core;
    }
  }
  auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
  WaitResult result;
  {
    std::unique_lock<std::mutex> lock(core->mutex);
    ++core->waiters;
    const uint64_t generation = core->pulse_generation;
    for (;;) {
      if (core->signalled) {
        if (core->auto_reset) core->signalled = false;
        result = WaitResult::kSuccess;
        break;
      }
      if (core->pulse_generation != generation) {
        result = WaitResult::kSuccess;
        break;
      }
      if (self && self->pending.load()) {
        result = WaitResult::kUserCallback;
        break;
      }
      if (timeout) {
        if (core->cond.wait_until(lock, deadline) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
          // One last look, so a signal that raced the deadline is not lost.
          if (core->signalled) {
            if (core->auto_reset) core->signalled = false;
            result = WaitResult::kSuccess;
          } else {
            result = WaitResult::kTimeout;
          }
          break;
        }
      } else {
        core->cond.wait(lock);
      }
    }
    --core->waiters;
  }
  if (self) {
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      self->waiting_on = nullptr;
    }
    if (result == WaitResult::kUserCallback) RunQueuedCalls(self);
  }
  return result;
}

void SignalCore(WaitCore* core) {
  std::lock_guard<std::mutex> lock(core->mutex);
  core->signalled = true;
  if (core->auto_reset) {
    core->cond.notify_one();
  } else {
    core->cond.notify_all();
  }
}

std::string CutName(const std::string& name) {
  // 15 bytes plus the NUL; never split a UTF-8 sequence.
  if (name.size() <= 15) return name;
  size_t n = 15;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

class PosixEvent final : public Event {
 public:
  PosixEvent(bool auto_reset, bool signalled) : core_(auto_reset, signalled) {}
  void* native_handle() const override { return const_cast<WaitCore*>(&core_); }
  void Set() override { SignalCore(&core_); }
  void Reset() override {
    std::lock_guard<std::mutex> lock(core_.mutex);
    core_.signalled = false;
  }
  void Pulse() override {
    std::lock_guard<std::mutex> lock(core_.mutex);
    if (core_.waiters == 0) return;
    if (core_.auto_reset) {
      // The one waiter that wakes consumes the signal.
      core_.signalled = true;
      core_.cond.notify_one();
    } else {
      ++core_.pulse_generation;
      core_.signalled = false;
      core_.cond.notify_all();
    }
  }

 protected:
  WaitCore* wait_core() override { return &core_; }

 private:
  WaitCore core_;
};

class PosixThread final : public Thread {
 public:
  explicit PosixThread(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}

  void* native_handle() const override {
    return reinterpret_cast<void*>(state_->handle);
  }
  uint32_t id() const override { return state_->tid; }

  void set_name(std::string name) override {
    NameThreadForDebugger(state_->tid, name);
    {
      std::lock_guard<std::mutex> lock(state_->gate_mutex);
      state_->name = name;
    }
    Thread::set_name(std::move(name));
  }

  int32_t priority() override { return state_->priority.load(); }

  void set_priority(int32_t priority) override {
    state_->priority = priority;
    // Nice values run the other way; raising above normal needs privileges
    // and quietly stays at normal without them.
    int nice = std::clamp(-priority * 5, -20, 19);
    setpriority(PRIO_PROCESS, state_->tid, nice);
  }

  uint64_t affinity_mask() override {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(state_->tid, sizeof(set), &set) != 0) return 0;
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
      if (CPU_ISSET(i, &set)) mask |= uint64_t(1) << i;
    }
    return mask;
  }

  uint64_t set_affinity_mask(uint64_t mask) override {
    uint64_t previous = affinity_mask();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i) {
      if (mask & (uint64_t(1) << i)) CPU_SET(i, &set);
    }
    if (sched_setaffinity(state_->tid, sizeof(set), &set) != 0) return 0;
    return previous;
  }

  bool QueueCallback(std::function<void()> callback) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->queue.push_back(std::move(callback));
    state_->pending = true;
    if (WaitCore* core = state_->waiting_on) {
      std::lock_guard<std::mutex> core_lock(core->mutex);
      core->cond.notify_all();
    }
    return true;
  }

  bool Resume(uint32_t* out_previous) override {
    std::lock_guard<std::mutex> lock(state_->gate_mutex);
    const uint32_t previous = state_->suspend_count.load();
    if (out_previous) *out_previous = previous;
    if (previous == 0) return true;
    state_->suspend_count.store(previous - 1);
    if (previous == 1) {
      // Either the start gate or the park handler is waiting for zero.
      state_->gate_cond.notify_all();
      FutexWakeAll(&state_->suspend_count);
    }
    return true;
  }

  bool Suspend(uint32_t* out_previous) override {
    std::unique_lock<std::mutex> lock(state_->gate_mutex);
    if (state_->terminated || state_->finished.load()) {
      if (out_previous) *out_previous = 0;
      return false;
    }
    const uint32_t previous = state_->suspend_count.load();
    if (previous == 0 && state_->running) {
      const bool self = state_->tid == CurrentThreadId();
      if (!self && !InstallSuspendHandler()) {
        if (out_previous) *out_previous = 0;
        return false;
      }
      state_->suspend_count.store(1);
      if (out_previous) *out_previous = 0;
      if (self) {
        lock.unlock();
        Park(state_.get());
        return true;
      }
      // Sent under the lock: the thread cannot have ended (it marks that
      // under the same lock), so its handle is still valid.
      if (pthread_kill(state_->handle, SuspendSignal()) != 0) {
        state_->suspend_count.store(0);
        return false;
      }
      lock.unlock();
      WaitUntilParked(state_.get());
      return true;
    }
    // Not started yet (held at its start gate), or parked already.
    if (out_previous) *out_previous = previous;
    state_->suspend_count.store(previous + 1);
    return true;
  }

  bool Terminate(int32_t exit_code) override {
    std::lock_guard<std::mutex> lock(state_->gate_mutex);
    if (state_->running) {
      LogPrintf(LogLevel::Warning, "Thread::Terminate: thread %u is running and cannot be ended",
                state_->tid);
      return false;
    }
    state_->terminated = true;
    state_->exit_code = exit_code;
    state_->gate_cond.notify_all();
    return true;
  }

 protected:
  WaitCore* wait_core() override { return &state_->exited; }

 private:
  std::shared_ptr<ThreadState> state_;
};

struct StartArgs {
  std::shared_ptr<ThreadState> state;
  std::function<void()> function;
};

void* ThreadStart(void* raw) {
  std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
  tls_state = args->state;
  ThreadState* state = args->state.get();
  // Before the thread can count as running, so that a suspend signal
  // always finds it.
  t_parkable_state = state;
  bool run;
  {
    std::unique_lock<std::mutex> lock(state->gate_mutex);
    state->tid = CurrentThreadId();
    state->tid_known = true;
    state->gate_cond.notify_all();
    state->gate_cond.wait(lock, [&] { return state->suspend_count == 0 || state->terminated; });
    run = !state->terminated;
    state->running = run;
  }
  if (run) args->function();
  args.reset();
  {
    std::lock_guard<std::mutex> lock(state->gate_mutex);
    state->finished = true;
  }
  // No suspend signal is sent from here on.
  t_parkable_state = nullptr;
  FutexWakeAll(&state->parked);
  SignalCore(&state->exited);
  return nullptr;
}

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void NameThreadForDebugger(uint32_t thread_id, const std::string& name) {
  std::string cut = CutName(name);
  if (thread_id == 0xFFFFFFFFu || thread_id == CurrentThreadId()) {
    pthread_setname_np(pthread_self(), cut.c_str());
    ThreadState* state = CurrentState();
    std::lock_guard<std::mutex> lock(state->gate_mutex);
    state->name = name;
    return;
  }
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/self/task/%u/comm", thread_id);
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t written = ::write(fd, cut.data(), cut.size());
  (void)written;
  ::close(fd);
}

std::string CurrentThreadName() {
  ThreadState* state = CurrentState();
  {
    std::lock_guard<std::mutex> lock(state->gate_mutex);
    if (!state->name.empty()) return state->name;
  }
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof(buf));
  return buf;
}

WaitResult Wait(WaitHandle* handle, bool alertable, std::optional<std::chrono::milliseconds> timeout) {
  if (!handle) return WaitResult::kFailed;
  WaitCore* core = handle->wait_core();
  if (!core) return WaitResult::kFailed;
  return WaitOnCore(core, alertable, timeout);
}

WaitResult Sleep(std::chrono::milliseconds duration, bool alertable) {
  WaitCore never(false);
  WaitResult result = WaitOnCore(&never, alertable, duration);
  return result == WaitResult::kTimeout ? WaitResult::kSuccess : result;
}

std::unique_ptr<Thread> Thread::Create(CreationParameters params, std::function<void()> function) {
  auto state = std::make_shared<ThreadState>();
  state->suspend_count = params.create_suspended ? 1 : 0;
  auto* args = new StartArgs{state, std::move(function)};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t stack = std::max<size_t>(params.stack_size, PTHREAD_STACK_MIN);
  stack = (stack + 4095) & ~size_t(4095);
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle;
  int err = pthread_create(&handle, &attr, ThreadStart, args);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    LogPrintf(LogLevel::Error, "Unable to CreateThread: %d", err);
    delete args;
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(state->gate_mutex);
  state->handle = handle;
  // The id is the thread's own to learn; wait until it has told.
  state->gate_cond.wait(lock, [&] { return state->tid_known; });
  lock.unlock();
  return std::make_unique<PosixThread>(std::move(state));
}

std::unique_ptr<Event> Event::CreateAutoReset() { return std::make_unique<PosixEvent>(true, false); }

std::unique_ptr<Event> Event::CreateManualReset(bool initially_signalled) {
  return std::make_unique<PosixEvent>(false, initially_signalled);
}

void Fence::Signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  signal_ = true;
  cond_.notify_all();
}

void Fence::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  cond_.wait(lock, [this] { return signal_.load(); });
  signal_ = false;
}

TimerQueue::TimerQueue() : thread_([this] { Run(); }) {}

TimerQueue::~TimerQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cond_.notify_all();
  }
  thread_.join();
}

TimerQueue::TimerId TimerQueue::CreateTimer(std::chrono::milliseconds due,
                                            std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  TimerId id = next_id_++;
  auto when = std::chrono::steady_clock::now() + due;
  timers_.emplace(id, std::make_pair(when, std::move(callback)));
  due_.emplace(when, id);
  cond_.notify_all();
  return id;
}

bool TimerQueue::DeleteTimer(TimerId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  auto range = due_.equal_range(it->second.first);
  for (auto d = range.first; d != range.second; ++d) {
    if (d->second == id) {
      due_.erase(d);
      break;
    }
  }
  timers_.erase(it);
  return true;
}

void TimerQueue::Run() {
  pthread_setname_np(pthread_self(), "cvr::TimerQueue");
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      cond_.wait(lock);
      continue;
    }
    auto first = due_.begin();
    if (std::chrono::steady_clock::now() < first->first) {
      cond_.wait_until(lock, first->first);
      continue;
    }
    TimerId id = first->second;
    due_.erase(first);
    auto it = timers_.find(id);
    std::function<void()> callback = std::move(it->second.second);
    timers_.erase(it);
    lock.unlock();
    callback();
    lock.lock();
  }
}

}  // namespace cvr::threading
