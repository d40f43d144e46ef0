/*
 * Places generated code one piece after another in a fixed host range and keeps the ways to reach
 * it: an indirection slot from guest address to code, and a sorted map from host address back to
 * function. InstallCode reserves space, commits storage and adds the map entry under the global
 * lock, then copies the code, writes unwind data and stores the slot outside it. Initialize must
 * succeed first. The Linux subclass fills the two unwind hooks with .eh_frame images, which its
 * destructor deregisters.
 */
#include "calvora/cpu/backend/x64/x64_code_cache.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/x64/x64_indirection_pages.h"
#include "calvora/memory/global_lock.h"
#include "calvora/memory/host_memory.h"

extern "C" void __register_frame(void* begin);
extern "C" void __deregister_frame(void* begin);

namespace cvr::cpu::backend::x64 {
namespace {

constexpr char kRangeInUse[] =
    "This is likely because the %.8X-%.8X range is in use by some other system DLL";

uint64_t RoundUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

std::unique_ptr<X64CodeCache> X64CodeCache::Make() {
  return std::make_unique<LinuxX64CodeCache>();
}

X64CodeCache::~X64CodeCache() {
  if (indirection_table_base_) IndirectionPages::Get().Release();
  if (generated_code_base_) UnmapHostView(generated_code_base_);
  CloseHostMapping(mapping_);
}

bool X64CodeCache::Initialize() {
  indirection_table_base_ = IndirectionPages::Get().Acquire();
  // A missing table is not fatal: slots are then never committed or stored, but code can still be
  // placed and found.
  if (!indirection_table_base_) {
    LogPrintf(LogLevel::Error, "Unable to allocate code cache indirection table");
    LogPrintf(LogLevel::Error, kRangeInUse, uint32_t(kIndirectionTableBase),
              uint32_t(kIndirectionTableBase + kIndirectionTableSize));
  }

  mapping_name_ = L"Local\\calvora_code_cache_" + std::to_wstring(HostPerformanceCounter());
  mapping_ = CreateHostMapping(mapping_name_, kGeneratedCodeSize, kHeapProtectAll);
  if (!mapping_) {
    LogPrintf(LogLevel::Error, "Unable to create code cache mmap");
    return false;
  }
  generated_code_base_ = static_cast<uint8_t*>(
      MapHostView(mapping_, reinterpret_cast<void*>(kGeneratedCodeBase), 0, kGeneratedCodeSize,
                  kHeapProtectAll));
  // The view keeps the section alive; no descriptor stays open per cache.
  CloseHostMapping(mapping_);
  mapping_ = nullptr;
  if (!generated_code_base_) {
    LogPrintf(LogLevel::Error, "Unable to allocate code cache generated code storage");
    LogPrintf(LogLevel::Error, kRangeInUse, uint32_t(kGeneratedCodeBase),
              uint32_t(kGeneratedCodeBase + kGeneratedCodeSize));
    return false;
  }
  // Room for 30000 entries up front spares reallocations under the global lock until that many
  // pieces are placed.
  if (function_map_.capacity() < 30000) function_map_.reserve(30000);
  return true;
}

GuestFunction* X64CodeCache::FindFunction(uintptr_t host_address) const {
  if (!ContainsAddress(host_address)) return nullptr;
  uint32_t key = uint32_t(host_address - kGeneratedCodeBase);
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  // Entries are in ascending order because the code offset only grows, so the first entry ending
  // after the key is the only candidate. With ranges [0, 64) and [64, 160), key 64 skips the
  // first, whose end is exclusive, and finds the second.
  auto it = std::upper_bound(
      function_map_.begin(), function_map_.end(), key,
      [](uint32_t k, const FunctionMapEntry& entry) { return k < entry.end_offset; });
  if (it == function_map_.end() || key < it->start_offset) return nullptr;
  return it->function;
}

void X64CodeCache::CommitIndirectionRange(uint32_t low, uint32_t high) {
  if (!indirection_table_base_ || high <= low) return;
  // The table's last slot lies partly past its nominal size, in the same
  // reserved page.
  uintptr_t table_end = kIndirectionTableBase + RoundUp(kIndirectionTableSize, 4);
  // Widens the range to whole 4-byte slots and clips it to the table. [0x80000002, 0x80000005)
  // becomes [0x80000000, 0x80000008), two slots.
  uintptr_t start = std::max<uintptr_t>(low, kIndirectionTableBase) & ~uintptr_t(3);
  uintptr_t end = std::min<uintptr_t>(RoundUp(high, 4), table_end);
  if (end <= start) return;
  if (!IndirectionPages::Get().Commit(start, end, indirection_default_)) {
    LogPrintf(LogLevel::Error, "Unable to commit code cache indirection slots %.8X-%.8X", low,
              high);
  }
}

bool X64CodeCache::SlotCommitted(uint32_t guest_address) const {
  return indirection_table_base_ && IndirectionPages::Get().IsCommitted(guest_address);
}

uint32_t X64CodeCache::SlotValue(uint32_t guest_address) const {
  if (guest_address % 4 != 0 || !SlotCommitted(guest_address)) return 0;
  return *reinterpret_cast<const uint32_t*>(uintptr_t{guest_address});
}

bool X64CodeCache::CommitCodeUpTo(uint64_t end_offset) {
  if (end_offset <= committed_size_) return true;
  // The first byte commits 16 MiB, and end offset 0x1000001 commits 32 MiB; the last step is cut
  // to the size of the area. The size is recorded only on success, so a later placement tries a
  // failed step again.
  uint64_t target = std::min<uint64_t>(RoundUp(end_offset, kCommitStep), kGeneratedCodeSize);
  if (!HostAllocFixed(generated_code_base_, target, kHeapAllocCommit, kHeapProtectAll)) {
    return false;
  }
  committed_size_ = target;
  return true;
}

void* X64CodeCache::InstallCode(uint32_t guest_address, const void* code, size_t size,
                                size_t stack_size, GuestFunction* function) {
  return InstallCode(guest_address, code, size, UnwindFrame::ForStackSize(uint32_t(stack_size)),
                     function);
}

void* X64CodeCache::InstallCode(uint32_t guest_address, const void* code, size_t size,
                                const UnwindFrame& frame, GuestFunction* function) {
  if (!generated_code_base_) return nullptr;
  uint8_t* placed;
  UnwindReservation reservation;
  bool store_slot = false;
  {
    std::lock_guard<GlobalLock> lock(GetGlobalLock());
    store_slot = guest_address && SlotCommitted(guest_address);
    uint64_t start = generated_code_offset_;
    // Size 0 still takes 16 bytes, so no two placements share an address. A huge size is clamped
    // to keep the sum from wrapping, and the unclamped size is rejected below. From offset 0, 20
    // bytes of code end at 32, and a 96-byte reservation moves the next start to 128.
    uint64_t code_end = start + RoundUp(std::clamp<size_t>(size, 1, kGeneratedCodeSize), 16);
    reservation = ReserveUnwindData(kGeneratedCodeBase + code_end, frame);
    uint64_t end = code_end + reservation.size;
    if (size > kGeneratedCodeSize || end > kGeneratedCodeSize) {
      LogPrintf(LogLevel::Error, "Code cache full: %zu bytes of code do not fit", size);
      return nullptr;
    }
    // Committing under the lock keeps a failed commit from leaving an entry
    // behind for code that never got storage.
    if (!CommitCodeUpTo(end)) {
      LogPrintf(LogLevel::Error, "Unable to commit code cache storage up to offset %.8X",
                uint32_t(end));
      return nullptr;
    }
    // From here the range belongs to this placement alone, so the copy below needs no lock.
    generated_code_offset_ = end;
    placed = generated_code_base_ + start;
    function_map_.push_back(FunctionMapEntry{uint32_t(end), uint32_t(start), function});
  }
  if (size) std::memcpy(placed, code, size);
  OnCodePlaced(guest_address, code, size, frame, placed, reservation);
  // Stored last: generated code may jump through the slot once it is written, so the code and its
  // unwind data must already be in place.
  if (store_slot) {
    IndirectionPages::Get().Store(guest_address, uint32_t(reinterpret_cast<uintptr_t>(placed)));
  }
  return placed;
}

UnwindReservation X64CodeCache::ReserveUnwindData(uintptr_t, const UnwindFrame&) { return {}; }

void X64CodeCache::OnCodePlaced(uint32_t, const void*, size_t, const UnwindFrame&, void*,
                                const UnwindReservation&) {}

LinuxX64CodeCache::~LinuxX64CodeCache() {
  // The unwinder keeps pointers into the images: drop them while mapped.
  std::lock_guard<std::mutex> lock(images_mutex_);
  for (auto it = registered_images_.rbegin(); it != registered_images_.rend(); ++it) {
    __deregister_frame(*it);
  }
  registered_images_.clear();
}

UnwindReservation LinuxX64CodeCache::ReserveUnwindData(uintptr_t address,
                                                       const UnwindFrame& frame) {
  // Rounding to 16 keeps the next placement's start aligned. The image begins right where the
  // rounded code ends.
  return UnwindReservation{RoundUp(EhFrameImageSize(frame), 16), 0, address};
}

void LinuxX64CodeCache::OnCodePlaced(uint32_t, const void*, size_t size, const UnwindFrame& frame,
                                     void* placed_address, const UnwindReservation& reservation) {
  auto* image = reinterpret_cast<uint8_t*>(reservation.address);
  // Empty code is described as one byte long, so the image never covers an empty range.
  WriteEhFrameImage(image, reinterpret_cast<uintptr_t>(placed_address), size ? size : 1, frame);
  __builtin___clear_cache(static_cast<char*>(placed_address),
                          static_cast<char*>(placed_address) + size);
  // The image is complete before the unwinder can see it. This runs outside the global lock, so
  // the list has its own mutex.
  std::lock_guard<std::mutex> lock(images_mutex_);
  __register_frame(image);
  registered_images_.push_back(image);
}

}  // namespace cvr::cpu::backend::x64
