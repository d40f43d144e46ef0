#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "calvora/cpu/backend/code_cache.h"
#include "calvora/cpu/backend/x64/x64_unwind_data.h"

namespace cvr {
struct HostMapping;
}  // namespace cvr

namespace cvr::cpu::backend::x64 {

// One placed piece of code: [start offset, end offset) from the code base
// covers its code and the unwind data after it. Null function for thunks.
struct FunctionMapEntry {
  uint32_t end_offset;
  uint32_t start_offset;
  GuestFunction* function;
};

// Room reserved after a placement's code for its unwind data.
struct UnwindReservation {
  uint64_t size = 0;
  uint64_t slot = 0;
  uint64_t address = 0;
};

// The host memory of generated code: the indirection table (the 4-byte slot
// of guest address a lies at host address a and holds the low 32 bits of the
// host code to run), the code area at a fixed address into which every
// function is placed after the previous one, and the map from code ranges
// back to functions. Nothing is freed before the cache is destroyed.
class X64CodeCache : public CodeCache {
 public:
  static constexpr uintptr_t kIndirectionTableBase = 0x80000000;
  static constexpr size_t kIndirectionTableSize = 0x1FFFFFFF;
  static constexpr uintptr_t kGeneratedCodeBase = 0xA0000000;
  static constexpr size_t kGeneratedCodeSize = 0x0FFFFFFF;
  // Code storage is committed in steps of this size.
  static constexpr uint64_t kCommitStep = 0x1000000;
  static constexpr uint32_t kDefaultIndirection = 0xFEEDF00D;

  // The cache of this host; nothing is mapped before Initialize.
  static std::unique_ptr<X64CodeCache> Make();

  ~X64CodeCache() override;

  // Maps the table (going on without it when its range is taken) and the
  // code area. Answers false, with log lines, when the code area cannot be
  // created or mapped.
  virtual bool Initialize();

  std::wstring MappingName() const override { return mapping_name_; }
  uintptr_t BaseAddress() const override { return kGeneratedCodeBase; }
  size_t TotalSize() const override { return kGeneratedCodeSize; }
  GuestFunction* FindFunction(uintptr_t host_address) const override;

  bool has_indirection_table() const { return indirection_table_base_ != nullptr; }
  uint32_t indirection_default() const { return indirection_default_; }
  void set_indirection_default(uint32_t value) { indirection_default_ = value; }

  // Commits the table's slots of guest addresses [low, high) and fills them
  // with the indirection default. Nothing without a table.
  void CommitIndirectionRange(uint32_t low, uint32_t high);
  // What the slot of a 4-byte aligned guest address holds now; 0 when it has
  // no committed slot (reading one there would fault).
  uint32_t SlotValue(uint32_t guest_address) const;

  // Places `size` bytes of code at the next 16-byte boundary, with unwind
  // data for `frame` behind it, records the map entry and, for a non-zero
  // guest address whose slot is committed, points that slot at the code.
  // Answers the host address of the code, or null (with a log line) when the
  // code area is full or its storage cannot be committed.
  void* InstallCode(uint32_t guest_address, const void* code, size_t size,
                    const UnwindFrame& frame, GuestFunction* function);
  // The same for an emitted function whose prolog is `sub rsp, stack_size`.
  void* InstallCode(uint32_t guest_address, const void* code, size_t size, size_t stack_size,
                    GuestFunction* function);

  // Read by tests and tools; not synchronised with placement.
  uint64_t generated_code_offset() const { return generated_code_offset_; }
  uint64_t committed_size() const { return committed_size_; }
  const std::vector<FunctionMapEntry>& function_map() const { return function_map_; }

 protected:
  X64CodeCache() = default;

  // Reserves unwind room at `address` (right after the code); called under
  // the global lock. The base reserves nothing.
  virtual UnwindReservation ReserveUnwindData(uintptr_t address, const UnwindFrame& frame);
  // Called after the code was copied, outside the lock.
  virtual void OnCodePlaced(uint32_t guest_address, const void* code, size_t size,
                            const UnwindFrame& frame, void* placed_address,
                            const UnwindReservation& reservation);

 private:
  // Commits code storage up to `end_offset`; false when it cannot.
  bool CommitCodeUpTo(uint64_t end_offset);
  // Whether the guest address's slot lies in committed table pages (a slot
  // elsewhere is not written: its page would fault). Under the global lock.
  bool SlotCommitted(uint32_t guest_address) const;

  std::wstring mapping_name_;
  HostMapping* mapping_ = nullptr;
  uint32_t indirection_default_ = kDefaultIndirection;
  uint8_t* indirection_table_base_ = nullptr;
  uint8_t* generated_code_base_ = nullptr;
  uint64_t generated_code_offset_ = 0;
  uint64_t committed_size_ = 0;
  std::vector<FunctionMapEntry> function_map_;
};

// The cache on Linux: each placement's unwind data is an .eh_frame image
// registered with the host unwinder, so backtraces and the unwinder walk
// through generated frames; every image is deregistered before the code
// area goes away.
class LinuxX64CodeCache final : public X64CodeCache {
 public:
  LinuxX64CodeCache() = default;
  ~LinuxX64CodeCache() override;

 protected:
  UnwindReservation ReserveUnwindData(uintptr_t address, const UnwindFrame& frame) override;
  void OnCodePlaced(uint32_t guest_address, const void* code, size_t size,
                    const UnwindFrame& frame, void* placed_address,
                    const UnwindReservation& reservation) override;

 private:
  std::mutex images_mutex_;
  std::vector<void*> registered_images_;
};

}  // namespace cvr::cpu::backend::x64
