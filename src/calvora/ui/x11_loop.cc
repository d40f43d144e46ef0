#include "calvora/ui/x11_loop.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "calvora/base/logging.h"
#include "calvora/ui/x11_clipboard.h"

namespace cvr::ui {
namespace {

constexpr auto kUnpacedFrame = std::chrono::microseconds(1000000 / 60);

bool ScreenHasSwapControl(Display* display) {
  // The client string names extensions the server may not pace; only the
  // screen's own list tells.
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (!extensions) return false;
  for (const char* name : {"GLX_EXT_swap_control", "GLX_MESA_swap_control", "GLX_SGI_swap_control"}) {
    const char* at = extensions;
    size_t length = std::strlen(name);
    while ((at = std::strstr(at, name)) != nullptr) {
      if (at[length] == ' ' || at[length] == '\0') return true;
      at += length;
    }
  }
  return false;
}

// Xlib's own handler ends the process on any X error, even one another
// client causes (a clipboard requestor that went away). Ours logs instead.
int LogXError(Display* display, XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof(text));
  LogPrintf(LogLevel::Error, "X error %d (%s): request %d.%d, resource 0x%lX", event->error_code,
            text, event->request_code, event->minor_code, event->resourceid);
  return 0;
}

// A lost connection (the server went, or another client killed ours) ends
// the program through the fatal path, so the log says why; Xlib's own
// handler prints to standard error and exits.
[[noreturn]] void EndOnLostConnection(Display* display) {
  const int error = errno;
  const char* name = display ? DisplayString(display) : "";
  // A connection the server closed reads as an end of file, or as a
  // broken pipe on a write; errno then names nothing useful.
  if (error == 0 || error == EAGAIN || error == EPIPE || error == ECONNRESET) {
    FatalExit("Lost the connection to the X server %s (closed by the server or another client)", name);
  }
  FatalExit("Lost the connection to the X server %s: %s", name, std::strerror(error));
}

int OnXIOError(Display* display) { EndOnLostConnection(display); }

#ifdef CALVORA_HAVE_XSETIOERROREXITHANDLER
// Reached only when some other code's I/O error handler returned.
void OnXIOErrorExit(Display* display, void*) { EndOnLostConnection(display); }
#endif

void PrepareXlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    // Keeps a handler someone installed before us (NULL restores Xlib's).
    XErrorHandler before = XSetErrorHandler(nullptr);
    XErrorHandler xlib_default = XSetErrorHandler(LogXError);
    if (before != xlib_default) XSetErrorHandler(before);
    XSetIOErrorHandler(OnXIOError);
  });
}

}  // namespace

Display* ConnectToXServer() {
  PrepareXlib();
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
#ifdef CALVORA_HAVE_XSETIOERROREXITHANDLER
      XSetIOErrorExitHandler(display, OnXIOErrorExit, nullptr);
#endif
      return display;
    }
    // No server named at all: nothing to wait for.
    if (!std::getenv("DISPLAY")) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return nullptr;
}

std::unique_ptr<Loop> Loop::Create() { return std::make_unique<X11Loop>(); }

X11Loop::X11Loop() {
  PrepareXlib();
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  timer_queue_ = std::make_unique<threading::TimerQueue>();
  threading::Fence started;
  thread_ = std::thread([this, &started] { ThreadMain(&started); });
  started.Wait();
}

X11Loop::~X11Loop() {
  if (is_on_loop_thread()) {
    FatalExit("A UI loop cannot be destroyed on its own thread.");
  }
  Quit();
  thread_.join();
  // Cancels the timers that have not fired and waits for a running callback.
  timer_queue_.reset();
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    for (PendingPost* record : pending_) delete record;
    pending_.clear();
  }
  clipboard_.reset();
  if (display_) XCloseDisplay(display_);
  close(wake_fd_);
}

bool X11Loop::is_on_loop_thread() { return threading::CurrentThreadId() == thread_id_.load(); }

void X11Loop::Enqueue(Item item) {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (ended_) return;  // the item goes unrun, here outside the lock
    queue_.push_back(std::move(item));
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof(one));
}

void X11Loop::Post(std::function<void()> fn) { Enqueue({ItemKind::kFunction, std::move(fn)}); }

void X11Loop::PostDelayed(std::function<void()> fn, uint64_t delay_ms) {
  if (delay_ms == 0) {
    Post(std::move(fn));
    return;
  }
  // Far enough to mean never, near enough not to overflow the clock.
  delay_ms = std::min<uint64_t>(delay_ms, uint64_t{1} << 40);
  auto* record = new PendingPost{std::move(fn)};
  // Armed under the lock so the callback, which takes it, finds the record
  // listed and its timer stored.
  std::lock_guard<std::mutex> lock(pending_mutex_);
  pending_.push_back(record);
  record->timer = timer_queue_->CreateTimer(std::chrono::milliseconds(static_cast<int64_t>(delay_ms)),
                                            [this, record] { OnTimerFired(record); });
}

void X11Loop::OnTimerFired(PendingPost* record) {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    pending_.remove(record);
    fn = std::move(record->fn);
    delete record;
  }
  Post(std::move(fn));
}

void X11Loop::Quit() { Enqueue({ItemKind::kQuit, nullptr}); }

void X11Loop::PostQuitMessage() { Enqueue({ItemKind::kSystemQuit, nullptr}); }

void X11Loop::WaitForQuit() { quit_fence_.Wait(); }

void X11Loop::ThreadMain(threading::Fence* started) {
  threading::NameThreadForDebugger(0xFFFFFFFF, "Win32 Loop");
  thread_id_ = threading::CurrentThreadId();
  started->Signal();
  Pump();
  std::deque<Item> dropped;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    ended_ = true;
    dropped.swap(queue_);
  }
  dropped.clear();
  // The OS may give the id to a new thread, which is not this loop's.
  thread_id_ = 0;
  quit_fence_.Signal();
}

bool X11Loop::RunPosts() {
  std::deque<Item> items;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    items.swap(queue_);
  }
  for (Item& item : items) {
    switch (item.kind) {
      case ItemKind::kFunction:
        item.fn();
        item.fn = nullptr;
        break;
      case ItemKind::kQuit:
        return false;
      case ItemKind::kSystemQuit: {
        UIEvent event(nullptr);
        on_quit.FireEvent(&event);
        return false;
      }
    }
  }
  return true;
}

void X11Loop::Pump() {
  for (;;) {
    if (!RunPosts()) return;
    if (display_) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        DispatchXEvent(&event);
      }
    }
    bool posts_waiting;
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      posts_waiting = !queue_.empty();
    }
    if (posts_waiting) continue;
    int timeout = PaintDue();
    if (display_) {
      XFlush(display_);
      if (XPending(display_)) continue;
    }
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {display_ ? ConnectionNumber(display_) : -1, POLLIN, 0}};
    {
      std::lock_guard<std::mutex> lock(queue_mutex_);
      if (!queue_.empty()) continue;
    }
    poll(fds, display_ ? 2 : 1, timeout);
    uint64_t count;
    [[maybe_unused]] ssize_t got = read(wake_fd_, &count, sizeof(count));
  }
}

void X11Loop::DispatchXEvent(XEvent* event) {
  auto it = handlers_.find(event->xany.window);
  if (it != handlers_.end()) it->second->HandleXEvent(event);
}

int X11Loop::PaintDue() {
  int timeout = -1;
  auto now = std::chrono::steady_clock::now();
  std::vector<PaintTarget*> due;
  for (auto it = invalid_.begin(); it != invalid_.end();) {
    auto last = last_paint_.find(*it);
    auto ready = (has_swap_control_ || last == last_paint_.end()) ? now : last->second + kUnpacedFrame;
    if (ready <= now) {
      due.push_back(*it);
      it = invalid_.erase(it);
    } else {
      int wait = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(ready - now).count());
      timeout = timeout < 0 ? wait : std::min(timeout, wait);
      ++it;
    }
  }
  painting_ = std::move(due);
  for (PaintTarget* target : painting_) {
    // A paint may cancel a later target's paint (its window destroyed).
    if (!target) continue;
    last_paint_[target] = std::chrono::steady_clock::now();
    target->PaintNow();
  }
  bool painted = !painting_.empty();
  painting_.clear();
  if (painted) return 0;
  return timeout;
}

Display* X11Loop::OpenDisplay() {
  if (display_) return display_;
  display_ = ConnectToXServer();
  if (!display_) return nullptr;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  has_swap_control_ = ScreenHasSwapControl(display_);
  clipboard_ = std::make_unique<X11Clipboard>(display_);
  AddHandler(clipboard_->window(), clipboard_.get());
  return display_;
}

void X11Loop::AddHandler(::Window window, XEventHandler* handler) { handlers_[window] = handler; }

void X11Loop::RemoveHandler(::Window window) { handlers_.erase(window); }

void X11Loop::Invalidate(PaintTarget* target) {
  if (std::find(invalid_.begin(), invalid_.end(), target) == invalid_.end()) {
    invalid_.push_back(target);
  }
}

void X11Loop::CancelPaint(PaintTarget* target) {
  invalid_.erase(std::remove(invalid_.begin(), invalid_.end(), target), invalid_.end());
  last_paint_.erase(target);
  std::replace(painting_.begin(), painting_.end(), target, static_cast<PaintTarget*>(nullptr));
}

}  // namespace cvr::ui
