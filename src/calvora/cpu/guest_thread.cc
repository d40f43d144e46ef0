/*
 * Creates and tears down the host side of a guest thread and tracks, per host thread, which guest
 * thread is current. Construction fills a fresh register context with the pointers and starting
 * registers translated code needs. The GuestCpu must outlive the thread, because destruction asks
 * it for the backend.
 */
#include "calvora/cpu/guest_thread.h"

#include <unistd.h>

#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu {
namespace {

thread_local GuestThread* t_current_thread = nullptr;

uint32_t ResolveThreadId(uint32_t thread_id) {
  if (thread_id != 0xFFFFFFFF) return thread_id;
  // The id is that of the host thread running the constructor. Host id 0x4D2, for example, becomes
  // 0x800004D2.
  return uint32_t(gettid()) | 0x80000000u;
}

}  // namespace

GuestThread* GuestThread::GetCurrent() { return t_current_thread; }

void GuestThread::SetCurrent(GuestThread* thread) { t_current_thread = thread; }

GuestThread::GuestThread(GuestCpu* cpu, uint32_t thread_id, uint32_t stack_address,
                         uint32_t stack_size, uint32_t stack_base, uint32_t stack_limit,
                         uint32_t pcr_address)
    : cpu_(cpu),
      memory_(cpu->memory()),
      thread_id_(ResolveThreadId(thread_id)),
      stack_address_(stack_address),
      stack_size_(stack_size),
      stack_base_(stack_base),
      stack_limit_(stack_limit),
      pcr_address_(pcr_address) {
  if (backend::Backend* backend = cpu_->backend()) backend_data_ = backend->AllocThreadData();
  context_ = new GuestContext();  // zero-filled, 64-byte aligned
  context_->global_lock = &GetGlobalLock();
  context_->virtual_membase = memory_ ? memory_->virtual_membase() : nullptr;
  context_->physical_membase = memory_ ? memory_->physical_membase() : nullptr;
  context_->cpu = cpu_;
  context_->thread = this;
  context_->thread_id = thread_id_;
  // By PowerPC convention r1 is the stack pointer, so execution starts at the stack base.
  context_->r[1] = stack_base_;
  context_->r[13] = pcr_address_;
}

GuestThread::~GuestThread() {
  if (backend_data_) {
    if (backend::Backend* backend = cpu_->backend()) backend->FreeThreadData(backend_data_);
    backend_data_ = nullptr;
  }
  // Clears the pointer for the destroying host thread; the variable is thread-local, so other host
  // threads keep theirs.
  if (t_current_thread == this) t_current_thread = nullptr;
  delete context_;
  context_ = nullptr;
  if (stack_allocated_ && memory_) {
    if (BaseHeap* heap = memory_->HeapForAddress(stack_address_)) {
      heap->Decommit(stack_address_, stack_size_);
    }
  }
}

}  // namespace cvr::cpu
