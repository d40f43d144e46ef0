#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "calvora/memory/host_memory.h"

namespace cvr {

// One entry of a heap's page table. Only the first 64 bits carry data.
struct PageRecord {
  uint64_t qword = 0;
  uint64_t unused = 0;

  uint32_t base_page() const { return uint32_t(qword & 0xFFFFF); }
  uint32_t region_page_count() const { return uint32_t((qword >> 32) & 0xFFFFF); }
  uint32_t allocation_protect() const { return uint32_t((qword >> 52) & 0xF); }
  uint32_t current_protect() const { return uint32_t((qword >> 56) & 0xF); }
  bool reserved() const { return (qword >> 60) & 1; }
  bool committed() const { return (qword >> 61) & 1; }
  bool is_free() const { return !reserved() && !committed(); }

  void set_region(uint32_t base_page, uint32_t page_count) {
    qword = (qword & ~0x000FFFFF000FFFFFull) | (uint64_t(base_page & 0xFFFFF)) |
            (uint64_t(page_count & 0xFFFFF) << 32);
  }
  void set_allocation_protect(uint32_t p) {
    qword = (qword & ~(0xFull << 52)) | (uint64_t(p & 0xF) << 52);
  }
  void set_current_protect(uint32_t p) {
    qword = (qword & ~(0xFull << 56)) | (uint64_t(p & 0xF) << 56);
  }
  void set_reserved(bool v) { qword = (qword & ~(1ull << 60)) | (uint64_t(v) << 60); }
  void set_committed(bool v) { qword = (qword & ~(1ull << 61)) | (uint64_t(v) << 61); }
};
static_assert(sizeof(PageRecord) == 16);

// The records of a heap's pages in anonymous host memory, which the kernel
// hands out zeroed on first touch: a fresh table of a million free records
// costs nothing until its pages are used. A table given back keeps its
// memory for the next table of its size, with the records written zeroed
// again, so every write goes through Mutable, which notes it.
class PageTable {
 public:
  PageTable() = default;
  ~PageTable();
  PageTable(const PageTable&) = delete;
  PageTable& operator=(const PageTable&) = delete;

  // Replaces the table with `count` free records.
  void Reset(size_t count);

  size_t size() const { return count_; }
  const PageRecord& operator[](size_t index) const { return records_[index]; }
  PageRecord& Mutable(size_t index);
  std::span<const PageRecord> records() const { return {records_, count_}; }

 private:
  void Free();

  static constexpr size_t kMaxWrittenRuns = 64;

  PageRecord* records_ = nullptr;
  size_t count_ = 0;
  bool mapped_ = false;
  // Runs [first, end) of records written since Reset.
  std::vector<std::pair<size_t, size_t>> written_;
};

// Which host pages show a heap's pages, and so take the protection its
// records give them.
enum class HeapHostPages {
  kOwnView,        // the heap's own range at membase + heap base
  kPhysicalViews,  // every view of physical memory (the physical heap)
  kParentHeap,     // none of its own: its parent heap sets them
};

// The page table of one range of the guest address space. Host pages follow
// the table: a page that is not committed has no access, a committed one
// the host form of its current protection.
class BaseHeap {
 public:
  BaseHeap() = default;
  virtual ~BaseHeap();
  BaseHeap(const BaseHeap&) = delete;
  BaseHeap& operator=(const BaseHeap&) = delete;

  // Sets the heap up over `membase` (host address of guest address 0, or of
  // physical address 0 for the physical heap); the table starts all free.
  void Initialize(uint8_t* membase, uint32_t heap_base, uint32_t heap_size, uint32_t page_size);

  virtual void FreeHostReservations();
  virtual bool Alloc(uint32_t size, uint32_t alignment, uint32_t alloc_type, uint32_t protect,
                     bool top_down, uint32_t* out_address);
  virtual bool AllocFixed(uint32_t address, uint32_t size, uint32_t alignment,
                          uint32_t alloc_type, uint32_t protect);
  virtual bool AllocWithin(uint32_t low_address, uint32_t high_address, uint32_t size,
                           uint32_t alignment, uint32_t alloc_type, uint32_t protect,
                           bool top_down, uint32_t* out_address);
  virtual bool Decommit(uint32_t address, uint32_t size);
  virtual bool Release(uint32_t address, uint32_t* out_region_size = nullptr);
  virtual bool Protect(uint32_t address, uint32_t size, uint32_t protect);

  bool QuerySize(uint32_t address, uint32_t* out_size);
  bool QueryProtect(uint32_t address, uint32_t* out_protect);

  // Gives the host pages of [address, address + length) the protection the
  // table records for them again (after something else changed them).
  void RestoreHostProtection(uint32_t address, uint32_t length);

  void set_host_pages(HeapHostPages host_pages) { host_pages_ = host_pages; }
  // A heap of its own view over the same backing, at the same offsets: a
  // backing page is reachable through both views as far as either heap
  // allows. Set on both heaps.
  void set_sharing_heap(BaseHeap* heap) { sharing_heap_ = heap; }

  uint8_t* membase() const { return membase_; }
  uint32_t heap_base() const { return heap_base_; }
  uint32_t heap_last_offset() const { return heap_last_offset_; }
  uint32_t heap_size() const { return heap_last_offset_ + 1; }
  uint32_t page_size() const { return page_size_; }
  // Whether the guest address lies inside this heap.
  bool Contains(uint32_t address) const {
    return address >= heap_base_ && address - heap_base_ <= heap_last_offset_;
  }
  std::span<const PageRecord> page_table() const { return page_table_.records(); }

 protected:
  // Sets the host pages of table pages [first, first + count) to the host
  // protection, committing them when asked; answers false when the host
  // refused any part.
  bool SetHostProtection(uint64_t first_page, uint64_t page_count, uint32_t host_protect,
                         bool commit);
  // The host protection the table gives the byte at this offset from the
  // heap base (none outside the heap).
  uint32_t HostProtectAt(uint64_t offset) const;
  // With flag scribble_heap, fills newly committed writable pages with 0xCD.
  void ScribbleIfAsked(uint64_t first_page, uint64_t page_count, uint32_t host_protect);

  uint8_t* membase_ = nullptr;
  uint32_t heap_base_ = 0;
  uint32_t heap_last_offset_ = 0;
  uint32_t page_size_ = 0;
  PageTable page_table_;
  HeapHostPages host_pages_ = HeapHostPages::kOwnView;
  BaseHeap* sharing_heap_ = nullptr;
  // First pages of the regions reserved so far, so that freeing the host
  // reservations visits only those.
  std::set<uint32_t> region_starts_;
};

// A heap of plain guest memory.
class VirtualHeap : public BaseHeap {
 public:
  VirtualHeap() = default;
  ~VirtualHeap() override;
};

// A heap whose guest range aliases physical memory: every allocation is made
// in the physical heap (the parent) first and then pinned here.
class PhysicalHeap : public BaseHeap {
 public:
  PhysicalHeap() = default;
  ~PhysicalHeap() override;

  void Initialize(uint8_t* membase, uint32_t heap_base, uint32_t heap_size, uint32_t page_size,
                  VirtualHeap* parent_heap);

  bool Alloc(uint32_t size, uint32_t alignment, uint32_t alloc_type, uint32_t protect,
             bool top_down, uint32_t* out_address) override;
  bool AllocFixed(uint32_t address, uint32_t size, uint32_t alignment, uint32_t alloc_type,
                  uint32_t protect) override;
  bool AllocWithin(uint32_t low_address, uint32_t high_address, uint32_t size,
                   uint32_t alignment, uint32_t alloc_type, uint32_t protect, bool top_down,
                   uint32_t* out_address) override;
  bool Decommit(uint32_t address, uint32_t size) override;
  bool Release(uint32_t address, uint32_t* out_region_size = nullptr) override;
  bool Protect(uint32_t address, uint32_t size, uint32_t protect) override;

  // Guest address of this heap to physical address and back.
  uint32_t GetPhysicalAddress(uint32_t address) const;
  uint32_t GetGuestAddress(uint32_t physical_address) const;

  VirtualHeap* parent_heap() const { return parent_heap_; }

 private:
  VirtualHeap* parent_heap_ = nullptr;
};

}  // namespace cvr
