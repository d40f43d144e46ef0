#include "calvora/memory/host_memory.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "calvora/base/logging.h"

namespace cvr {
namespace {

// What we know of one run of host pages.
struct PageRun {
  uintptr_t end;
  bool committed;
  uint32_t protect;
};

// One mapping we made: an anonymous reservation or a view of a section.
struct HostRange {
  uintptr_t size;
  bool is_view;
};

// The book of host mappings. Runs never overlap and together cover exactly
// the mapped ranges.
struct HostBook {
  std::mutex mutex;
  std::map<uintptr_t, HostRange> ranges;
  std::map<uintptr_t, PageRun> runs;
};

HostBook& Book() {
  static HostBook* book = new HostBook();
  return *book;
}

int HostProt(uint32_t protect) {
  switch (protect) {
    case kHeapProtectRead:
      return PROT_READ;
    case kHeapProtectReadWrite:
      return PROT_READ | PROT_WRITE;
    case kHeapProtectAll:
      return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
      return PROT_NONE;
  }
}

uint32_t NormalizedProtect(uint32_t protect) {
  switch (protect) {
    case kHeapProtectRead:
    case kHeapProtectReadWrite:
    case kHeapProtectAll:
      return protect;
    default:
      return kHeapProtectNoAccess;
  }
}

uintptr_t RoundUpPage(uintptr_t value) {
  uintptr_t page = HostPageSize();
  return (value + page - 1) & ~(page - 1);
}

// The mapping that covers [start, end) entirely, or ranges.end().
std::map<uintptr_t, HostRange>::iterator FindRange(HostBook& book, uintptr_t start,
                                                   uintptr_t end) {
  auto it = book.ranges.upper_bound(start);
  if (it == book.ranges.begin()) return book.ranges.end();
  --it;
  if (end <= it->first + it->second.size) return it;
  return book.ranges.end();
}

bool OverlapsAnyRange(HostBook& book, uintptr_t start, uintptr_t end) {
  auto it = book.ranges.lower_bound(start);
  if (it != book.ranges.end() && it->first < end) return true;
  if (it == book.ranges.begin()) return false;
  --it;
  return it->first + it->second.size > start;
}

// Splits the run containing `at` so that a run starts there.
void SplitAt(HostBook& book, uintptr_t at) {
  auto it = book.runs.upper_bound(at);
  if (it == book.runs.begin()) return;
  --it;
  if (it->first == at || it->second.end <= at) return;
  PageRun tail = it->second;
  it->second.end = at;
  book.runs.emplace(at, tail);
}

template <typename Fn>
void ForRuns(HostBook& book, uintptr_t start, uintptr_t end, Fn&& fn) {
  SplitAt(book, start);
  SplitAt(book, end);
  for (auto it = book.runs.lower_bound(start); it != book.runs.end() && it->first < end; ++it) {
    fn(it->second);
  }
}

void EraseRuns(HostBook& book, uintptr_t start, uintptr_t end) {
  SplitAt(book, start);
  SplitAt(book, end);
  book.runs.erase(book.runs.lower_bound(start), book.runs.lower_bound(end));
}

void AddRange(HostBook& book, uintptr_t start, uintptr_t size, bool is_view, bool committed,
              uint32_t protect) {
  book.ranges[start] = HostRange{size, is_view};
  book.runs[start] = PageRun{start + size, committed, protect};
}

void RemoveRange(HostBook& book, std::map<uintptr_t, HostRange>::iterator it) {
  EraseRuns(book, it->first, it->first + it->second.size);
  book.ranges.erase(it);
}

// Maps at exactly `address` without replacing anything there. Some kernels
// (and valgrind) take MAP_FIXED_NOREPLACE as a hint and map elsewhere: that
// mapping is undone and the request fails.
bool MapExactly(void* address, size_t size, int prot, int flags, int fd, off_t offset) {
  void* result = mmap(address, size, prot, flags | MAP_FIXED_NOREPLACE, fd, offset);
  if (result == MAP_FAILED) return false;
  if (result != address) {
    munmap(result, size);
    return false;
  }
  return true;
}

// Unmaps one whole mapping of ours, given its base, when it is of the kind
// asked for (a view or an anonymous reservation).
bool UnmapWholeRange(void* address, bool is_view) {
  HostBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  auto it = book.ranges.find(reinterpret_cast<uintptr_t>(address));
  if (it == book.ranges.end() || it->second.is_view != is_view) return false;
  munmap(address, it->second.size);
  RemoveRange(book, it);
  return true;
}

std::string NarrowName(const std::wstring& name) {
  std::string out;
  for (wchar_t c : name) out.push_back(c < 0x80 ? char(c) : '_');
  return out;
}

}  // namespace

size_t HostPageSize() {
  static const size_t page_size = size_t(sysconf(_SC_PAGESIZE));
  return page_size;
}

uint64_t HostPerformanceCounter() {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void* HostAllocFixed(void* address, size_t size, uint32_t alloc_type, uint32_t protect) {
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (start % HostPageSize() != 0 || size == 0 ||
      (alloc_type & kHeapAllocReserveCommit) == 0) {
    return nullptr;
  }
  uintptr_t end = start + RoundUpPage(size);
  bool commit = (alloc_type & kHeapAllocCommit) != 0;
  HostBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  auto range = FindRange(book, start, end);
  if (range != book.ranges.end()) {
    // Already reserved (by a view or an earlier reservation): reserving
    // again fails, committing sets the protection of those pages.
    if (!commit) return nullptr;
    if (mprotect(address, end - start, HostProt(protect)) != 0) return nullptr;
    uint32_t recorded = NormalizedProtect(protect);
    ForRuns(book, start, end, [&](PageRun& run) {
      run.committed = true;
      run.protect = recorded;
    });
    return address;
  }
  if (OverlapsAnyRange(book, start, end)) return nullptr;
  int prot = commit ? HostProt(protect) : PROT_NONE;
  if (!MapExactly(address, end - start, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                  0)) {
    return nullptr;
  }
  AddRange(book, start, end - start, false, commit,
           commit ? NormalizedProtect(protect) : kHeapProtectNoAccess);
  return address;
}

bool HostProtect(void* address, size_t size, uint32_t protect) {
  uintptr_t page = HostPageSize();
  uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  uintptr_t end = RoundUpPage(reinterpret_cast<uintptr_t>(address) + size);
  if (end <= start) return false;
  HostBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  if (FindRange(book, start, end) == book.ranges.end()) return false;
  if (mprotect(reinterpret_cast<void*>(start), end - start, HostProt(protect)) != 0) {
    return false;
  }
  uint32_t recorded = NormalizedProtect(protect);
  ForRuns(book, start, end, [&](PageRun& run) { run.protect = recorded; });
  return true;
}

bool HostRelease(void* address) { return UnmapWholeRange(address, false); }

bool HostQueryProtect(void* address, size_t* length, uint32_t* protect) {
  uintptr_t page = HostPageSize();
  uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  HostBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  auto it = book.runs.upper_bound(start);
  if (it == book.runs.begin()) return false;
  --it;
  if (it->second.end <= start) return false;
  uint32_t found = it->second.protect;
  uintptr_t end = it->second.end;
  for (++it; it != book.runs.end() && it->first == end && it->second.protect == found; ++it) {
    end = it->second.end;
  }
  if (length) *length = end - start;
  if (protect) *protect = found;
  return true;
}

HostMapping* CreateHostMapping(const std::wstring& name, uint64_t size, uint32_t protect) {
  // Views choose their own protection; a section for code asks to be
  // executable, which kernels without that flag refuse with EINVAL.
  constexpr unsigned kMfdExec = 0x10;
  int fd = -1;
  if (protect & kHeapProtectExecute) {
    fd = memfd_create(NarrowName(name).c_str(), MFD_CLOEXEC | kMfdExec);
    if (fd < 0 && errno != EINVAL) return nullptr;
  }
  if (fd < 0) fd = memfd_create(NarrowName(name).c_str(), MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // Sections span whole pages, so a view's last page is backed to its end.
  if (ftruncate(fd, off_t(RoundUpPage(size))) != 0) {
    close(fd);
    return nullptr;
  }
  auto* mapping = new HostMapping();
  mapping->fd = fd;
  mapping->size = size;
  mapping->name = name;
  return mapping;
}

void* MapHostView(HostMapping* mapping, void* address, uint64_t offset, size_t length,
                  uint32_t protect) {
  if (!mapping || mapping->fd < 0 || length == 0) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (start % HostPageSize() != 0) return nullptr;
  uintptr_t size = RoundUpPage(length);
  HostBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  if (OverlapsAnyRange(book, start, start + size)) return nullptr;
  if (!MapExactly(address, size, HostProt(protect), MAP_SHARED, mapping->fd, off_t(offset))) {
    return nullptr;
  }
  AddRange(book, start, size, true, false, NormalizedProtect(protect));
  return address;
}

bool UnmapHostView(void* address) { return UnmapWholeRange(address, true); }

void CloseHostMapping(HostMapping* mapping) {
  if (!mapping) return;
  if (mapping->fd >= 0) close(mapping->fd);
  delete mapping;
}

}  // namespace cvr
