#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cvr {
struct HostContext;
}  // namespace cvr

namespace cvr::cpu {

namespace backend {
class CodeCache;
}  // namespace backend

class Function;

enum class StackFrameType : uint32_t {
  kHost = 0,
  kGuest = 1,
};

// One resolved host stack address.
struct StackFrame {
  StackFrameType type;
  uint64_t host_address;
  // Guest frames: the guest address the code was translated from (0 when
  // there is no function or it is a builtin).
  uint32_t guest_address;
  union {
    uint64_t host_symbol_address;  // host frames: start of the symbol
    Function* guest_function;      // guest frames: null when none
  };
  // Host frames: the symbol's name; not terminated when it fills the field.
  char name[256];
};
static_assert(sizeof(StackFrame) == 288);
static_assert(offsetof(StackFrame, host_address) == 8);
static_assert(offsetof(StackFrame, guest_address) == 16);
static_assert(offsetof(StackFrame, host_symbol_address) == 24);
static_assert(offsetof(StackFrame, name) == 32);

// Captures host call stacks and resolves their addresses: those inside the
// code cache to guest functions and guest addresses, the others to host
// symbols.
class StackWalker {
 public:
  // The CPU owns its walker through this base.
  virtual ~StackWalker();

  // A walker over the code cache (which may be null: then no address is
  // generated code), or null when it cannot be made.
  static std::unique_ptr<StackWalker> Create(backend::CodeCache* code_cache);

  // Walks another thread's stack. Without an input context the thread is
  // sent a signal (a real-time one the walker reserves) whose handler, on
  // that thread, copies the interrupted registers and unwinds from them; a
  // thread that does not take the signal within two seconds fails the walk
  // (logged, 0). out_context, when given, gets the registers the walk
  // started from. An input context of the calling thread is taken for the
  // one a signal interrupted (a fault's, given to its handler): the walk
  // unwinds from the handler through the signal frame and starts at the
  // frame of the context's instruction pointer, through generated code as
  // through host code. Of another thread's input context only the frame it
  // names is known (the unwinder cannot start from a register set alone),
  // and so it is when the calling thread's stack holds no such frame.
  // Answers the number of addresses written.
  virtual size_t WalkThreadStack(pthread_t thread, uint64_t* frame_host_addresses,
                                 size_t frame_offset, size_t frame_count,
                                 const HostContext* in_context, HostContext* out_context) = 0;

  // Captures the calling thread's stack through the unwinder, skipping
  // frame_offset frames beyond this call's own. out_stack_hash, when given,
  // gets a 32-bit hash of the captured addresses. Answers the number of
  // frames stored.
  virtual size_t WalkOwnStack(uint64_t* frame_host_addresses, size_t frame_offset,
                              size_t frame_count, uint64_t* out_stack_hash) = 0;

  // Fills one record per address. Answers true.
  virtual bool DescribeFrames(const uint64_t* frame_host_addresses, StackFrame* frames,
                              size_t count) = 0;

 protected:
  StackWalker() = default;
};

}  // namespace cvr::cpu
