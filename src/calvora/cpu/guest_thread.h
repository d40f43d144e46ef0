#pragma once

#include <cstdint>
#include <string>

#include "calvora/cpu/guest_context.h"

namespace cvr {
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu {

class GuestCpu;

// What lwarx or ldarx reserved: the store-conditional that follows succeeds
// only for this address and width while memory still holds the value.
struct GuestReservation {
  uint32_t address = 0;
  uint32_t width = 0;  // 4 or 8; 0 when there is no reservation
  uint64_t value = 0;  // the bytes loaded, as they lie in guest memory
};

// One guest thread of execution: its stack, its processor control region and
// the register context translated code works on.
class GuestThread {
 public:
  // A thread id of 0xFFFFFFFF becomes the host thread id with bit 31 set.
  GuestThread(GuestCpu* cpu, uint32_t thread_id, uint32_t stack_address, uint32_t stack_size,
              uint32_t stack_base, uint32_t stack_limit, uint32_t pcr_address);
  ~GuestThread();
  GuestThread(const GuestThread&) = delete;
  GuestThread& operator=(const GuestThread&) = delete;

  // The guest thread whose function runs on this host thread, or null.
  static GuestThread* GetCurrent();
  static void SetCurrent(GuestThread* thread);

  GuestCpu* cpu() const { return cpu_; }
  GuestMemory* memory() const { return memory_; }
  uint32_t thread_id() const { return thread_id_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  void* backend_data() const { return backend_data_; }
  uint32_t stack_address() const { return stack_address_; }
  uint32_t stack_size() const { return stack_size_; }
  uint32_t stack_base() const { return stack_base_; }
  uint32_t stack_limit() const { return stack_limit_; }
  uint32_t pcr_address() const { return pcr_address_; }
  GuestContext* context() const { return context_; }
  // Only the host thread running this guest thread touches it.
  GuestReservation& reservation() { return reservation_; }

 private:
  GuestCpu* cpu_;
  GuestMemory* memory_;
  uint32_t thread_id_;
  std::string name_;
  void* backend_data_ = nullptr;
  uint32_t stack_address_;
  bool stack_allocated_ = false;
  uint32_t stack_size_;
  uint32_t stack_base_;
  uint32_t stack_limit_;
  uint32_t pcr_address_;
  GuestContext* context_ = nullptr;
  GuestReservation reservation_;
};

}  // namespace cvr::cpu
