#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Where the guest address space lives in its section: the views that map
// it, and the host ranges through which one physical page is reached.

namespace cvr {

struct GuestView {
  uint64_t first_address;  // offset from the virtual membase
  uint64_t last_address;   // inclusive
  uint64_t section_offset;
};

// 0x80000000 and 0x90000000 share one 256 MiB; the 512 MiB of physical
// memory appears at 0xA0000000, 0xC0000000, 0xE0000000, its first 16 MiB at
// 0x7F000000, and all of it above 4 GiB at the physical membase.
inline constexpr int kGuestViewCount = 9;
inline constexpr GuestView kGuestViews[kGuestViewCount] = {
    {0x00000000, 0x3FFFFFFF, 0x000000000}, {0x40000000, 0x7EFFFFFF, 0x040000000},
    {0x7F000000, 0x7FFFFFFF, 0x100000000}, {0x80000000, 0x8FFFFFFF, 0x080000000},
    {0x90000000, 0x9FFFFFFF, 0x080000000}, {0xA0000000, 0xBFFFFFFF, 0x100000000},
    {0xC0000000, 0xDFFFFFFF, 0x100000000}, {0xE0000000, 0xFFFFFFFF, 0x100000000},
    {0x100000000, 0x11FFFFFFF, 0x100000000},
};

// Physical memory starts here in the section (and above the virtual
// membase, as the physical membase).
inline constexpr uint64_t kPhysicalSectionOffset = 0x100000000ull;

// Calls fn(host address, length) for every host range that shows part of
// physical [physical, physical + length): one per view of physical memory
// that reaches it, the physical membase's own view included.
template <typename Fn>
void ForEachPhysicalView(uint8_t* virtual_membase, uint64_t physical, uint64_t length, Fn&& fn) {
  const uint64_t end = physical + length;
  for (const GuestView& view : kGuestViews) {
    if (view.section_offset < kPhysicalSectionOffset) continue;
    const uint64_t view_first = view.section_offset - kPhysicalSectionOffset;
    const uint64_t view_end = view_first + (view.last_address - view.first_address + 1);
    const uint64_t first = std::max(physical, view_first);
    const uint64_t last = std::min(end, view_end);
    if (first >= last) continue;
    fn(virtual_membase + view.first_address + (first - view_first), size_t(last - first));
  }
}

}  // namespace cvr
