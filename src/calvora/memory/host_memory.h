#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Host pages at fixed addresses and named shared sections mapped as views.
// Guest memory and the code cache both go through these functions; they keep
// their own book of every range they mapped (reservations and views) so that
// protection queries and commits inside an existing mapping work the same way
// for both users.

namespace cvr {

// Allocation type bits of the guest heaps and the host page functions.
enum HeapAllocFlags : uint32_t {
  kHeapAllocReserve = 1,
  kHeapAllocCommit = 2,
  kHeapAllocReserveCommit = 3,
};

// Protection bits of the guest heaps and the host page functions.
enum HeapProtectFlags : uint32_t {
  kHeapProtectNoAccess = 0,
  kHeapProtectRead = 1,
  kHeapProtectWrite = 2,
  kHeapProtectExecute = 4,
  kHeapProtectReadWrite = 3,
  kHeapProtectAll = 7,
};

// The host page size, read once per process.
size_t HostPageSize();

// Reserves and/or commits host pages at exactly `address` (type: 1 reserve,
// 2 commit, 3 both; protection: 1 read-only, 3 read/write, 7 read/write/
// execute, anything else no access). Inside a range that is already mapped
// (a view or an earlier reservation) a commit changes the pages' protection
// and a reserve only checks; elsewhere a new mapping is made that never
// replaces what is there. Answers the address, or null.
void* HostAllocFixed(void* address, size_t size, uint32_t alloc_type, uint32_t protect);

// Changes the protection of committed or mapped pages (same protection
// mapping as HostAllocFixed). Answers false when the range is not ours or
// the host refuses.
bool HostProtect(void* address, size_t size, uint32_t protect);

// Releases a whole reservation made by HostAllocFixed, given its base.
// Pages inside a view are not released this way (answers false).
bool HostRelease(void* address);

// Protection of the pages at `address`: on success `*length` becomes the size
// of the run of pages from the page of `address` that share its protection,
// `*protect` that protection (1, 3 or 7, else 0). Answers false for an
// address that no mapping of ours covers.
bool HostQueryProtect(void* address, size_t* length, uint32_t* protect);

// A named shared-memory section: a memfd whose name is the section's name.
struct HostMapping {
  int fd = -1;
  uint64_t size = 0;
  std::wstring name;
};

// Creates a section of `size` bytes. `protect` is the widest access its views
// may get (1, 3 or 7). Answers null on failure.
HostMapping* CreateHostMapping(const std::wstring& name, uint64_t size, uint32_t protect);

// Maps `length` bytes of the section from `offset` at exactly `address`,
// shared, with `protect`. The pages count as reserved (not committed) with
// that protection in the book. Answers the address, or null.
void* MapHostView(HostMapping* mapping, void* address, uint64_t offset, size_t length,
                  uint32_t protect);

// Unmaps a view made by MapHostView (whole view, given its base).
bool UnmapHostView(void* address);

// Closes the section's descriptor; views stay valid. Frees the handle.
void CloseHostMapping(HostMapping* mapping);

// A monotonic host counter for unique section names.
uint64_t HostPerformanceCounter();

}  // namespace cvr
