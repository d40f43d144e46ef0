#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "calvora/memory/guest_views.h"
#include "calvora/memory/heap.h"
#include "calvora/memory/host_memory.h"

namespace cvr {
namespace cpu {
class MMIOHandler;
}  // namespace cpu

// The guest's 32-bit address space: one named section mapped as nine views so
// that guest address a is at virtual membase + a and physical address p at
// physical membase + p, with the aliased ranges sharing their backing; the
// eight heaps that keep its page tables; and the process's MMIO handler.
class GuestMemory {
 public:
  static constexpr int kViewCount = kGuestViewCount;
  static constexpr uint64_t kSectionSize = 0x11FFFFFFFull;

  GuestMemory();
  ~GuestMemory();
  GuestMemory(const GuestMemory&) = delete;
  GuestMemory& operator=(const GuestMemory&) = delete;

  // Answers 0 on success, 1 on failure (logged).
  int MapAddressSpace();
  // Maps the nine views at `base`; answers 0, or 1 after unmapping what this
  // attempt mapped.
  int PlaceViews(uint8_t* base);
  // The heap that owns the guest address, or null.
  BaseHeap* HeapForAddress(uint32_t address);
  // Zeroed, 32-byte aligned read/write memory in heap 00; 0 on failure.
  uint32_t AllocSystemBlock(uint32_t length);
  // Whether the host lets every byte of guest [address, address + length)
  // be read, or written when `write` is set, without a fault: committed
  // with that access, outside device ranges and (to write) watched pages.
  // The range wraps at 4 GiB as guest addresses do.
  bool IsAccessible(uint32_t address, uint32_t length, bool write) const;

  const std::wstring& name() const { return name_; }
  uint64_t system_page_size() const { return system_page_size_; }
  uint8_t* virtual_membase() const { return virtual_membase_; }
  uint8_t* physical_membase() const { return physical_membase_; }
  uint8_t* mapping_base() const { return mapping_base_; }
  uint8_t* view(int index) const { return views_[index]; }
  cpu::MMIOHandler* mmio_handler() const { return mmio_handler_.get(); }

  template <typename T = uint8_t>
  T* TranslateVirtual(uint32_t guest_address) const {
    return reinterpret_cast<T*>(virtual_membase_ + guest_address);
  }
  template <typename T = uint8_t>
  T* TranslatePhysical(uint32_t physical_address) const {
    return reinterpret_cast<T*>(physical_membase_ + physical_address);
  }

  VirtualHeap& heap_00() { return heap_00_; }
  VirtualHeap& heap_40() { return heap_40_; }
  VirtualHeap& heap_80() { return heap_80_; }
  VirtualHeap& heap_90() { return heap_90_; }
  VirtualHeap& physical_heap() { return physical_heap_; }
  PhysicalHeap& heap_a0() { return heap_a0_; }
  PhysicalHeap& heap_c0() { return heap_c0_; }
  PhysicalHeap& heap_e0() { return heap_e0_; }

 private:
  void UnmapViews();

  std::wstring name_;
  uint64_t system_page_size_ = 0;
  uint8_t* virtual_membase_ = nullptr;
  uint8_t* physical_membase_ = nullptr;
  HostMapping* mapping_ = nullptr;
  uint8_t* mapping_base_ = nullptr;
  uint8_t* views_[kViewCount] = {};
  std::unique_ptr<cpu::MMIOHandler> mmio_handler_;
  VirtualHeap heap_00_;
  VirtualHeap heap_40_;
  VirtualHeap heap_80_;
  VirtualHeap heap_90_;
  VirtualHeap physical_heap_;
  PhysicalHeap heap_a0_;
  PhysicalHeap heap_c0_;
  PhysicalHeap heap_e0_;
};

}  // namespace cvr
