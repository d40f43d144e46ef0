#include "calvora/cpu/stack_walker.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// Copies text into the fixed name field: at most its size, and terminated
// only when it does not fill it.
void StoreName(char (&field)[256], const char* text) {
  size_t n = std::min(std::strlen(text), sizeof(field));
  std::memcpy(field, text, n);
  if (n < sizeof(field)) field[n] = '\0';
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
    (void)thread;
    if (in_context == nullptr) {
      LogPrintf(LogLevel::Error, "Unable to read thread context for stack walk");
      return 0;
    }
    if (out_context) *out_context = *in_context;
    if (frame_offset > 0 || frame_count == 0) return 0;
    frame_host_addresses[0] = in_context->rip;
    return 1;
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
