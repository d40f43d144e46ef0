/*
 * Lays out the guest address space on the host and answers questions about it by guest address.
 * Mapping runs in a fixed order: a section is created, its views are placed at the first host base
 * that takes all of them, the membases follow from that base, the heaps are set over the views,
 * and then the fault handler goes in. Guest addresses become host addresses by plain addition, and
 * pages open only as heaps commit them. Destruction starts with the handler.
 */
#include "calvora/memory/memory.h"

#include <gflags/gflags.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "calvora/base/logging.h"
#include "calvora/memory/mmio.h"

DEFINE_bool(protect_zero, false, "Protect the zero page from reads and writes.");
DEFINE_bool(scribble_heap, false, "Scribble 0xCD into all allocated heap memory.");

namespace cvr {

GuestMemory::GuestMemory() {
  static const uint64_t page_size = HostPageSize();
  system_page_size_ = page_size;
}

GuestMemory::~GuestMemory() {
  // The handler goes first, so no fault reaches it while the heaps and views it points into are
  // taken away.
  mmio_handler_.reset();
  heap_00_.FreeHostReservations();
  heap_40_.FreeHostReservations();
  heap_80_.FreeHostReservations();
  heap_90_.FreeHostReservations();
  heap_a0_.FreeHostReservations();
  heap_c0_.FreeHostReservations();
  heap_e0_.FreeHostReservations();
  physical_heap_.FreeHostReservations();
  UnmapViews();
  if (mapping_) {
    CloseHostMapping(mapping_);
    mapping_ = nullptr;
  }
  virtual_membase_ = nullptr;
  physical_membase_ = nullptr;
}

// Skips empty slots and clears those it unmaps, so it can run on a half-placed set and again from
// the destructor.
void GuestMemory::UnmapViews() {
  for (auto& view : views_) {
    if (view) {
      UnmapHostView(view);
      view = nullptr;
    }
  }
}

int GuestMemory::MapAddressSpace() {
  name_ = L"Local\\calvora_memory_" + std::to_wstring(HostPerformanceCounter());
  mapping_ = CreateHostMapping(name_, kSectionSize, kHeapProtectReadWrite);
  if (!mapping_) {
    LogPrintf(LogLevel::Error, "Unable to reserve the 4gb guest address space.");
    return 1;
  }
  // Tries 4 GiB, 8 GiB, 16 GiB and so on. Each base is a multiple of 4 GiB, so the low 32 bits of
  // a host address are the guest address: 0x100000000 + 0x80001230 cuts to 0x80001230. The MMIO
  // handler relies on this.
  for (int n = 32; n < 64; ++n) {
    if (PlaceViews(reinterpret_cast<uint8_t*>(uintptr_t(1) << n)) == 0) {
      mapping_base_ = reinterpret_cast<uint8_t*>(uintptr_t(1) << n);
      break;
    }
  }
  // The views keep the section alive; the descriptor is not needed again.
  CloseHostMapping(mapping_);
  mapping_ = nullptr;
  if (!mapping_base_) {
    LogPrintf(LogLevel::Error, "Unable to find a continuous block in the 64bit address space.");
    return 1;
  }
  virtual_membase_ = mapping_base_;
  physical_membase_ = virtual_membase_ + kPhysicalSectionOffset;

  heap_00_.Initialize(virtual_membase_, 0x00000000, 0x40000000, 0x1000);
  heap_40_.Initialize(virtual_membase_, 0x40000000, 0x3F000000, 0x10000);
  heap_80_.Initialize(virtual_membase_, 0x80000000, 0x10000000, 0x10000);
  heap_90_.Initialize(virtual_membase_, 0x90000000, 0x10000000, 0x1000);
  physical_heap_.Initialize(physical_membase_, 0x00000000, 0x20000000, 0x1000);
  // Physical pages are reached through several views; all of them follow
  // the physical heap.
  physical_heap_.set_host_pages(HeapHostPages::kPhysicalViews);
  // Heaps 80 and 90 show the same section bytes, one in 64 KiB pages and one in 4 KiB pages, so
  // each is given the other.
  heap_80_.set_sharing_heap(&heap_90_);
  heap_90_.set_sharing_heap(&heap_80_);
  heap_a0_.Initialize(virtual_membase_, 0xA0000000, 0x20000000, 0x1000, &physical_heap_);
  heap_c0_.Initialize(virtual_membase_, 0xC0000000, 0x20000000, 0x1000000, &physical_heap_);
  heap_e0_.Initialize(virtual_membase_, 0xE0000000, 0x1FD00000, 0x1000, &physical_heap_);

  heap_00_.AllocFixed(0x00000000, 0x10000, 0x10000, kHeapAllocReserveCommit,
                      FLAGS_protect_zero ? kHeapProtectNoAccess : kHeapProtectReadWrite);
  // Also commits the first 16 MiB of physical memory, which makes the guest
  // stack and control region at 0x7F000000.. (which alias it) reachable.
  heap_c0_.AllocFixed(0xC0000000, 0x1000000, 32, kHeapAllocReserveCommit,
                      kHeapProtectReadWrite);

  mmio_handler_ =
      cpu::MMIOHandler::Install(virtual_membase_, physical_membase_, physical_membase_ + 0x1FFFFFFF);
  if (!mmio_handler_) {
    LogPrintf(LogLevel::Error, "Unable to install MMIO handlers");
    return 1;
  }
  // Without this heap the handler would reopen a page after a watch as read/write, whatever
  // protection had been recorded for it.
  mmio_handler_->set_physical_heap(&physical_heap_);

  uint32_t unused_address = 0;
  heap_a0_.Alloc(0x340000, 0x10000, kHeapAllocReserve, kHeapProtectNoAccess, true,
                 &unused_address);
  return 0;
}

// Needs mapping_ still open, so it has to run before MapAddressSpace closes the section. One view
// that does not fit rejects the whole base.
int GuestMemory::PlaceViews(uint8_t* base) {
  for (int i = 0; i < kViewCount; ++i) {
    const GuestView& view = kGuestViews[i];
    // Nothing is reachable until a heap commits it; the heaps give each
    // committed range its protection.
    views_[i] = static_cast<uint8_t*>(MapHostView(mapping_, base + view.first_address,
                                                  view.section_offset,
                                                  view.last_address - view.first_address + 1,
                                                  kHeapProtectNoAccess));
    if (!views_[i]) {
      UnmapViews();
      return 1;
    }
  }
  return 0;
}

BaseHeap* GuestMemory::HeapForAddress(uint32_t address) {
  if (address < 0x40000000) return &heap_00_;
  if (address < 0x7F000000) return &heap_40_;
  // No heap owns 0x7F000000 to 0x7FFFFFFF; heap C0's first page commits the physical memory it
  // aliases.
  if (address < 0x80000000) return nullptr;
  if (address < 0x90000000) return &heap_80_;
  if (address < 0xA0000000) return &heap_90_;
  if (address < 0xC0000000) return &heap_a0_;
  if (address < 0xE0000000) return &heap_c0_;
  if (address < 0xFFD00000) return &heap_e0_;
  return nullptr;
}

uint32_t GuestMemory::AllocSystemBlock(uint32_t length) {
  uint32_t address = 0;
  if (!heap_00_.Alloc(length, 32, kHeapAllocReserveCommit, kHeapProtectReadWrite, false,
                      &address)) {
    // Cannot be mistaken for a real block: the first 64 KiB of heap 00 are allocated while the
    // space is mapped.
    return 0;
  }
  std::memset(TranslateVirtual(address), 0, length);
  return address;
}

bool GuestMemory::IsAccessible(uint32_t address, uint32_t length, bool write) const {
  if (!virtual_membase_) return length == 0;
  const uint32_t needed = write ? kHeapProtectWrite : kHeapProtectRead;
  uint32_t at = address;
  for (uint64_t left = length; left > 0;) {
    uint8_t* host = virtual_membase_ + at;
    // The run is counted from the start of the page. For address 0xFFFF in the last committed
    // page, 0xF000 + 0x1000 - 0xFFFF gives a step of 1, and the next query starts at 0x10000.
    const uintptr_t page = reinterpret_cast<uintptr_t>(host) & ~uintptr_t(system_page_size_ - 1);
    size_t run = 0;
    uint32_t protect = 0;
    if (!HostQueryProtect(host, &run, &protect) || !(protect & needed)) return false;
    // The run of pages that share the protection, cut where the guest
    // address wraps.
    const uint64_t step = std::min<uint64_t>(
        {left, page + run - reinterpret_cast<uintptr_t>(host), 0x100000000ull - at});
    left -= step;
    at = uint32_t(at + step);
  }
  return true;
}

}  // namespace cvr
