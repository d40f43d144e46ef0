#include "calvora/cpu/stack_walker.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <semaphore.h>
#include <signal.h>
#include <ucontext.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <gflags/gflags.h>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/code_cache.h"
#include "calvora/cpu/function.h"
#include "calvora/memory/fault_dispatcher.h"

DEFINE_bool(debug_symbol_loader, false, "Enable dbghelp debug logging and validation.");

namespace cvr::cpu {
namespace {

// The code range of the most recently made walker, process-wide like the
// symbol services it stands in for.
backend::CodeCache* g_code_cache = nullptr;
uintptr_t g_code_base = 0;
uintptr_t g_code_end = 0;

bool InCodeRange(uint64_t address) {
  return g_code_cache != nullptr && address >= g_code_base && address < g_code_end;
}

struct UnwindState {
  uint64_t* out;
  size_t skip;
  size_t capacity;
  size_t stored;
};

_Unwind_Reason_Code CollectFrame(struct _Unwind_Context* context, void* data) {
  auto* state = static_cast<UnwindState*>(data);
  if (state->stored >= state->capacity) return _URC_END_OF_STACK;
  uint64_t ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  if (state->skip > 0) {
    --state->skip;
    return _URC_NO_REASON;
  }
  state->out[state->stored++] = ip;
  return _URC_NO_REASON;
}

// Walking another thread: the walker sends the thread a signal, and the
// thread's handler copies its own interrupted context and unwinds from there
// into the caller's buffer, then posts the semaphore. One walk at a time.
//
// The ticket is generation << 2 | state. The handler only writes after it
// moved the current generation from pending to running, and a walker that
// gives up moves it from pending to abandoned, so a late signal (of this or
// an earlier walk) can never write into a buffer that is gone.
enum WalkState : uint64_t { kWalkPending = 0, kWalkRunning = 1, kWalkDone = 2, kWalkAbandoned = 3 };

// Where an unwind stores its frames.
struct FrameSink {
  uint64_t* out = nullptr;
  size_t skip = 0;
  size_t capacity = 0;
  size_t stored = 0;
};

struct ThreadWalk {
  std::mutex mutex;  // one walk at a time
  bool handler_installed = false;
  sem_t done;
  std::atomic<uint64_t> ticket{kWalkDone};
  FrameSink sink;
  HostContext context = {};
};

ThreadWalk& GetThreadWalk() {
  static ThreadWalk* walk = [] {
    auto* w = new ThreadWalk();
    sem_init(&w->done, 0, 0);
    return w;
  }();
  return *walk;
}

int WalkSignal() { return SIGRTMIN + 3; }

void CopyContext(const ucontext_t* uc, HostContext* out) {
  const greg_t* g = uc->uc_mcontext.gregs;
  out->rip = static_cast<uint64_t>(g[REG_RIP]);
  out->eflags = static_cast<uint32_t>(g[REG_EFL]);
  const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                         REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                         REG_R12, REG_R13, REG_R14, REG_R15};
  for (int i = 0; i < 16; ++i) out->int_registers[i] = static_cast<uint64_t>(g[order[i]]);
  if (uc->uc_mcontext.fpregs) {
    for (int i = 0; i < 16; ++i) {
      std::memcpy(&out->xmm_registers[i], &uc->uc_mcontext.fpregs->_xmm[i], 16);
    }
  }
}

struct InterruptedUnwind {
  FrameSink* sink;
  uint64_t interrupted_ip;
  bool reached;  // past the frames above the interrupted instruction
};

// Skips the frames up to the interrupted instruction, then stores as the
// own-stack walk does.
_Unwind_Reason_Code CollectInterruptedFrame(struct _Unwind_Context* context, void* data) {
  auto* state = static_cast<InterruptedUnwind*>(data);
  FrameSink* sink = state->sink;
  int before_instruction = 0;
  uint64_t ip = _Unwind_GetIPInfo(context, &before_instruction);
  if (ip == 0) return _URC_END_OF_STACK;
  if (!state->reached) {
    if (ip != state->interrupted_ip) return _URC_NO_REASON;
    state->reached = true;
  }
  if (sink->stored >= sink->capacity) return _URC_END_OF_STACK;
  if (sink->skip > 0) {
    --sink->skip;
    return _URC_NO_REASON;
  }
  sink->out[sink->stored++] = ip;
  return _URC_NO_REASON;
}

// Unwinds the calling thread from here, through the signal frame of the
// handler it runs in, and stores the frames from the interrupted
// instruction on. When that instruction is not reached (not called below a
// signal frame of that context), only the instruction itself is stored.
void UnwindFromInterruptedInstruction(uint64_t interrupted_ip, FrameSink* sink) {
  InterruptedUnwind state = {sink, interrupted_ip, false};
  _Unwind_Backtrace(&CollectInterruptedFrame, &state);
  if (!state.reached && sink->stored == 0) {
    if (sink->skip > 0) {
      --sink->skip;
    } else if (sink->capacity > 0) {
      sink->out[sink->stored++] = interrupted_ip;
    }
  }
}

void OnWalkSignal(int, siginfo_t* info, void* ucontext) {
  ThreadWalk& walk = GetThreadWalk();
  uint64_t generation = reinterpret_cast<uintptr_t>(info->si_value.sival_ptr);
  uint64_t expected = generation << 2 | kWalkPending;
  if (!walk.ticket.compare_exchange_strong(expected, generation << 2 | kWalkRunning)) return;
  int saved_errno = errno;
  CopyContext(static_cast<ucontext_t*>(ucontext), &walk.context);
  UnwindFromInterruptedInstruction(walk.context.rip, &walk.sink);
  walk.ticket.store(generation << 2 | kWalkDone);
  sem_post(&walk.done);
  errno = saved_errno;
}

// Copies text into the fixed name field: at most its size, and terminated
// only when it does not fill it.
void StoreName(char (&field)[256], const char* text) {
  size_t n = std::min(std::strlen(text), sizeof(field));
  std::memcpy(field, text, n);
  if (n < sizeof(field)) field[n] = '\0';
}

// Waits up to two seconds for the walked thread's handler.
bool WaitForWalk(ThreadWalk* walk) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 2;
  while (sem_timedwait(&walk->done, &deadline) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

class LinuxStackWalker : public StackWalker {
 public:
  explicit LinuxStackWalker(backend::CodeCache* code_cache) : code_cache_(code_cache) {}
  ~LinuxStackWalker() override {
    // The cache goes with the CPU that owns this walker: forget its range.
    if (g_code_cache == code_cache_) {
      g_code_cache = nullptr;
      g_code_base = g_code_end = 0;
    }
  }

  size_t WalkThreadStack(pthread_t thread, uint64_t* frame_host_addresses, size_t frame_offset,
                         size_t frame_count, const HostContext* in_context,
                         HostContext* out_context) override {
    if (in_context) {
      if (out_context) *out_context = *in_context;
      FrameSink sink = {frame_host_addresses, frame_offset, frame_count, 0};
      if (pthread_equal(thread, pthread_self())) {
        // A fault's context, walked from its handler on the faulting
        // thread: the unwinder steps out through the signal frame.
        UnwindFromInterruptedInstruction(in_context->rip, &sink);
        return sink.stored;
      }
      // The unwinder cannot start from another thread's registers alone:
      // only the frame the context names is known.
      if (frame_offset > 0 || frame_count == 0) return 0;
      frame_host_addresses[0] = in_context->rip;
      return 1;
    }
    ThreadWalk& walk = GetThreadWalk();
    std::lock_guard<std::mutex> lock(walk.mutex);
    if (!walk.handler_installed) {
      struct sigaction action;
      std::memset(&action, 0, sizeof(action));
      action.sa_sigaction = &OnWalkSignal;
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&action.sa_mask);
      if (sigaction(WalkSignal(), &action, nullptr) != 0) {
        LogPrintf(LogLevel::Error, "Unable to read thread context for stack walk");
        return 0;
      }
      walk.handler_installed = true;
    }
    uint64_t generation = (walk.ticket.load() >> 2) + 1;
    walk.sink = {frame_host_addresses, frame_offset, frame_count, 0};
    walk.context = {};
    walk.ticket.store(generation << 2 | kWalkPending);
    union sigval value;
    value.sival_ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(generation));
    if (pthread_sigqueue(thread, WalkSignal(), value) != 0) {
      walk.ticket.store(generation << 2 | kWalkAbandoned);
      LogPrintf(LogLevel::Error, "Unable to read thread context for stack walk");
      return 0;
    }
    if (!WaitForWalk(&walk)) {
      uint64_t expected = generation << 2 | kWalkPending;
      if (walk.ticket.compare_exchange_strong(expected, generation << 2 | kWalkAbandoned)) {
        // The thread never ran the handler (it blocks the signal or is
        // stuck); nothing will write into the buffer now.
        LogPrintf(LogLevel::Error, "Unable to read thread context for stack walk");
        return 0;
      }
      // The handler is running: it finishes on its own.
      while (sem_wait(&walk.done) != 0 && errno == EINTR) {
      }
    }
    if (out_context) *out_context = walk.context;
    return walk.sink.stored;
  }

  // Not inlined, so that "this call's own" frame is a real one to skip.
  __attribute__((noinline)) size_t WalkOwnStack(uint64_t* frame_host_addresses,
                                                size_t frame_offset, size_t frame_count,
                                                uint64_t* out_stack_hash) override {
    // The same bound as the system capture this stands in for.
    constexpr size_t kMaxCapture = 0xFFFE;
    size_t capacity =
        frame_offset >= kMaxCapture ? 0 : std::min(frame_count, kMaxCapture - frame_offset);
    UnwindState state = {frame_host_addresses, frame_offset + 1, capacity, 0};
    _Unwind_Backtrace(&CollectFrame, &state);
    if (out_stack_hash) {
      uint32_t hash = 2166136261u;
      for (size_t i = 0; i < state.stored; ++i) {
        uint64_t address = frame_host_addresses[i];
        for (int b = 0; b < 8; ++b) {
          hash = (hash ^ static_cast<uint8_t>(address >> (b * 8))) * 16777619u;
        }
      }
      *out_stack_hash = hash;
    }
    return state.stored;
  }

  bool DescribeFrames(const uint64_t* frame_host_addresses, StackFrame* frames,
                      size_t count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
      StackFrame& frame = frames[i];
      std::memset(&frame, 0, sizeof(frame));
      uint64_t address = frame_host_addresses[i];
      frame.host_address = address;
      if (!InCodeRange(address)) {
        frame.type = StackFrameType::kHost;
        DescribeHostFrame(address, &frame);
        continue;
      }
      frame.type = StackFrameType::kGuest;
      GuestFunction* function = g_code_cache->FindFunction(address);
      frame.guest_function = function;
      if (function && !function->is_builtin()) {
        frame.guest_address =
            function->GuestAddressForCode(reinterpret_cast<const void*>(address));
      }
    }
    return true;
  }

  backend::CodeCache* code_cache() const { return code_cache_; }

 private:
  static void DescribeHostFrame(uint64_t address, StackFrame* frame) {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr) {
      return;
    }
    frame->host_symbol_address = reinterpret_cast<uint64_t>(info.dli_saddr);
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    StoreName(frame->name, status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
  }

  std::mutex mutex_;
  backend::CodeCache* code_cache_;
};

}  // namespace

StackWalker::~StackWalker() = default;

std::unique_ptr<StackWalker> StackWalker::Create(backend::CodeCache* code_cache) {
  auto walker = std::make_unique<LinuxStackWalker>(code_cache);
  g_code_cache = code_cache;
  g_code_base = code_cache ? code_cache->BaseAddress() : 0;
  g_code_end = code_cache ? g_code_base + code_cache->TotalSize() : 0;
  if (FLAGS_debug_symbol_loader) {
    LogPrintf(LogLevel::Debug, "StackWalker::Create code range %.16llX-%.16llX",
              static_cast<unsigned long long>(g_code_base),
              static_cast<unsigned long long>(g_code_end));
  }
  return walker;
}

}  // namespace cvr::cpu
