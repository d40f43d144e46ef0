/*
 * Hands out and tracks guest memory by page: one record per page holds its region, its protections
 * and whether it is reserved or committed. An allocation picks or checks pages, changes the host
 * through SetHostProtection and only then writes the records, so a host refusal leaves the table
 * as it was. A physical heap makes each change in its parent heap first, which also covers the
 * host side, and then mirrors it in its own records at the translated address. The process-wide
 * lock is recursive, so these nested calls can take it again.
 */
#include "calvora/memory/heap.h"

#include <gflags/gflags.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "calvora/base/logging.h"
#include "calvora/memory/global_lock.h"
#include "calvora/memory/guest_views.h"
#include "calvora/memory/mmio.h"

DECLARE_bool(scribble_heap);

namespace cvr {
namespace {

using cpu::GetGlobalLock;
using Lock = std::lock_guard<cpu::GlobalLock>;

// Guest pages never get execute access, and a request that asks for more
// than the host offers keeps what it can: read/write, or read-only.
uint32_t HostProtectFor(uint32_t protect) {
  bool read = protect & kHeapProtectRead;
  bool write = protect & kHeapProtectWrite;
  if (read && write) return kHeapProtectReadWrite;
  if (read) return kHeapProtectRead;
  // Write without read ends here too and gives no access.
  return kHeapProtectNoAccess;
}

// Rounds up and never answers 0: 0x1001 bytes in 0x1000-byte pages are 2 pages, and 0 bytes are 1.
// An alignment of 0 therefore becomes one page, which keeps the divisor in RoundUp from being
// zero.
uint64_t PagesFor(uint64_t bytes, uint32_t page_size) {
  return std::max<uint64_t>(1, (bytes + page_size - 1) / page_size);
}

// Works for multiples that are not powers of two as well; the multiple must not be zero.
uint64_t RoundUp(uint64_t value, uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

namespace {

// Tables given back, with every record written zeroed again, for the next
// heap of the same size: the pages a fixture touched are then not faulted
// in afresh for each one.
struct TablePool {
  static constexpr size_t kMaxKept = 16;
  std::mutex mutex;
  // Only mapped tables enter, each with the record count it was mapped for.
  std::vector<std::pair<PageRecord*, size_t>> kept;  // records, count
};

// The pool is never destroyed, so a heap that goes away during static destruction can still give
// its table back.
TablePool& Pool() {
  static auto* pool = new TablePool();
  return *pool;
}

}  // namespace

PageTable::~PageTable() { Free(); }

// Answers a record for writing and notes its index, so that Free knows what to zero. A write that
// bypasses this would leave stale data in a pooled table.
PageRecord& PageTable::Mutable(size_t index) {
  // Only the newest run is tried, which suits ascending writes: indices 5, 6 and 7 end as the one
  // run {5, 8}, its end exclusive. Runs may overlap, which only means zeroing some records twice.
  if (!written_.empty() && index >= written_.back().first && index <= written_.back().second) {
    written_.back().second = std::max(written_.back().second, index + 1);
  } else if (written_.size() < kMaxWrittenRuns) {
    written_.emplace_back(index, index + 1);
  } else {
    // Too scattered to list: remember their span instead.
    size_t low = index, high = index + 1;
    for (const auto& run : written_) {
      low = std::min(low, run.first);
      high = std::max(high, run.second);
    }
    written_.assign(1, {low, high});
  }
  return records_[index];
}

// Gives the table up and leaves the object empty, so calling it again does no harm.
void PageTable::Free() {
  if (mapped_) {
    // Records outside the written runs are still zero, so clearing the runs restores the state of
    // a new mapping without touching the other pages.
    for (const auto& [low, high] : written_) {
      std::memset(static_cast<void*>(records_ + low), 0, (high - low) * sizeof(PageRecord));
    }
    TablePool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.kept.size() < TablePool::kMaxKept) {
      pool.kept.emplace_back(records_, count_);
    } else {
      munmap(records_, count_ * sizeof(PageRecord));
    }
  } else {
    // A table from new[] stays out of the pool, because pooled tables are later given to munmap.
    delete[] records_;
  }
  records_ = nullptr;
  count_ = 0;
  mapped_ = false;
  written_.clear();
}

// Replaces the table with one of `count` free records, or with none when count is 0. The old table
// goes back first, so a reset to the same size can pick it up again.
void PageTable::Reset(size_t count) {
  Free();
  if (count == 0) return;
  {
    TablePool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it) {
      // The count must match exactly, since it is also the length that munmap gets later.
      if (it->second == count) {
        records_ = it->first;
        count_ = count;
        mapped_ = true;
        pool.kept.erase(it);
        return;
      }
    }
  }
  void* memory = mmap(nullptr, count * sizeof(PageRecord), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory != MAP_FAILED) {
    // Zero bytes are free records; nothing is written until a page is used.
    records_ = std::launder(static_cast<PageRecord*>(memory));
    mapped_ = true;
  } else {
    // The parentheses zero the records, so they start out free just like mapped ones.
    records_ = new PageRecord[count]();
  }
  count_ = count;
}

BaseHeap::~BaseHeap() = default;

void BaseHeap::Initialize(uint8_t* membase, uint32_t heap_base, uint32_t heap_size,
                          uint32_t page_size) {
  membase_ = membase;
  heap_base_ = heap_base;
  // Keeping the last offset instead of the end lets a heap reach the top of the 32-bit space:
  // 0xE0000000 + 0x1FFFFFFF is 0xFFFFFFFF, while the end would wrap to 0.
  heap_last_offset_ = heap_size - 1;
  page_size_ = page_size;
  page_table_.Reset(heap_size / page_size);
  region_starts_.clear();
  host_pages_ = HeapHostPages::kOwnView;
  sharing_heap_ = nullptr;
}

// The host protection this heap wants at an offset from its base. Offsets past its table and
// uncommitted pages answer no access, the lowest value, so they never widen what a sharing heap
// asks for.
uint32_t BaseHeap::HostProtectAt(uint64_t offset) const {
  const uint64_t page = offset / page_size_;
  if (page >= page_table_.size() || !page_table_[page].committed()) return kHeapProtectNoAccess;
  return HostProtectFor(page_table_[page].current_protect());
}

// Commits or reprotects the host pages behind a run of heap pages, in whichever views host_pages_
// selects. It reads no records of this heap, so callers may update theirs before or after; the
// records of a sharing heap do count.
bool BaseHeap::SetHostProtection(uint64_t first_page, uint64_t page_count,
                                 uint32_t host_protect, bool commit) {
  const uint64_t begin = first_page * page_size_;  // from the heap base
  const uint64_t end = begin + page_count * page_size_;
  bool ok = true;
  auto apply = [&](uint8_t* host, size_t bytes, uint32_t protect) {
    // A failure is remembered but does not stop the remaining ranges or views from being handled.
    ok &= commit ? HostAllocFixed(host, bytes, kHeapAllocCommit, protect) != nullptr
                 : HostProtect(host, bytes, protect);
    // Device ranges and watched pages keep the handler's protection.
    if (cpu::MMIOHandler* handler = cpu::MMIOHandler::global_handler()) {
      handler->ReimposeProtection(host, bytes);
    }
  };
  switch (host_pages_) {
    case HeapHostPages::kOwnView:
      if (!sharing_heap_) {
        apply(membase_ + heap_base_ + begin, end - begin, host_protect);
        break;
      }
      {
        // Both views get the wider of the two heaps' protections (no access,
        // read-only and read/write are 0, 1 and 3), in runs that share one.
        const BaseHeap& other = *sharing_heap_;
        // The smaller page size is the step, so that a change of protection in either heap is
        // seen.
        const uint64_t step = std::min(page_size_, other.page_size_);
        auto wider = [&](uint64_t offset) {
          return std::max(host_protect, other.HostProtectAt(offset));
        };
        // If this heap asks for read-only (1) where the other has read/write (3), both views get
        // 3. Taking the narrower value would cut off accesses that the other heap still allows.
        for (uint64_t at = begin; at < end;) {
          const uint32_t protect = wider(at);
          uint64_t run_end = at + step;
          while (run_end < end && wider(run_end) == protect) run_end += step;
          apply(membase_ + heap_base_ + at, run_end - at, protect);
          apply(other.membase_ + other.heap_base_ + at, run_end - at, protect);
          at = run_end;
        }
      }
      break;
    case HeapHostPages::kPhysicalViews:
      // Here membase_ is the physical membase, so subtracting the section offset gives the virtual
      // one that the views count from. Physical page 0 is reached through five views; a page above
      // the first 16 MiB through four.
      ForEachPhysicalView(membase_ - kPhysicalSectionOffset, heap_base_ + begin, end - begin,
                          [&](uint8_t* host, size_t bytes) { apply(host, bytes, host_protect); });
      break;
    // The parent heap has already changed the host pages through its own views, so only the
    // records of this heap matter.
    case HeapHostPages::kParentHeap:
      break;
  }
  return ok;
}

// Fills new pages with 0xCD while the flag is set. It runs after the host commit, and ranges
// without write access are skipped because the fill itself would fault there.
void BaseHeap::ScribbleIfAsked(uint64_t first_page, uint64_t page_count,
                               uint32_t host_protect) {
  // A physical-kind heap's own range may show other physical pages than
  // the ones its parent committed (and scribbled) for it.
  if (!FLAGS_scribble_heap || !(host_protect & kHeapProtectWrite) ||
      host_pages_ == HeapHostPages::kParentHeap) {
    return;
  }
  std::memset(membase_ + heap_base_ + first_page * page_size_, 0xCD, page_count * page_size_);
}

// Sets the host protection back to what the records say, with no access for uncommitted pages. A
// length that runs past the heap is cut at its last page.
void BaseHeap::RestoreHostProtection(uint32_t address, uint32_t length) {
  if (!Contains(address) || length == 0) return;
  const uint64_t last_index = page_table_.size() - 1;
  const uint64_t first = (address - heap_base_) / page_size_;
  // Counts the page of the last byte: with 0x1000-byte pages, offset 0x1800 and length 0x1000 end
  // at 0x27FF, so pages 1 and 2 are covered.
  const uint64_t last =
      std::min<uint64_t>((uint64_t(address - heap_base_) + length - 1) / page_size_, last_index);
  auto host_protect_of = [&](uint64_t page) { return HostProtectAt(page * page_size_); };
  Lock lock(GetGlobalLock());
  // One host change per run of pages that share a protection.
  for (uint64_t start = first; start <= last;) {
    const uint32_t host_protect = host_protect_of(start);
    uint64_t end = start + 1;
    while (end <= last && host_protect_of(end) == host_protect) ++end;
    SetHostProtection(start, end - start, host_protect, false);
    start = end;
  }
}

void BaseHeap::FreeHostReservations() {
  for (uint32_t page : region_starts_) {
    if (page >= page_table_.size() || page_table_[page].is_free()) continue;
    // Pages inside the section's views are not separate reservations; the
    // host refuses those and the views go with the guest memory.
    HostRelease(membase_ + heap_base_ + uint64_t(page) * page_size_);
  }
}

bool BaseHeap::Alloc(uint32_t size, uint32_t alignment, uint32_t alloc_type, uint32_t protect,
                     bool top_down, uint32_t* out_address) {
  return AllocWithin(heap_base_, heap_base_ + heap_last_offset_, size, alignment, alloc_type,
                     protect, top_down, out_address);
}

// Finds a run of free pages within the address limits, from the top or the bottom, and makes it
// one region. On failure the out address stays 0.
bool BaseHeap::AllocWithin(uint32_t low_address, uint32_t high_address, uint32_t size,
                           uint32_t alignment, uint32_t alloc_type, uint32_t protect,
                           bool top_down, uint32_t* out_address) {
  *out_address = 0;
  const int64_t page_count = int64_t(PagesFor(size, page_size_));
  const int64_t align_pages = int64_t(PagesFor(alignment, page_size_));
  const uint64_t align_bytes = uint64_t(align_pages) * page_size_;
  const uint64_t heap_last = uint64_t(heap_base_) + heap_last_offset_;
  const int64_t last_index = int64_t(page_table_.size()) - 1;

  uint64_t low = std::max<uint64_t>(RoundUp(low_address, align_bytes), heap_base_);
  // high_address is inclusive, so rounding up usually yields the first page after the range: with
  // 64 KiB pages, 0x1FFFF becomes 0x20000, page 2, and a single page can then be placed at page 1.
  // At the end of the heap the limit is the last page itself.
  uint64_t high = std::min<uint64_t>(RoundUp(high_address, align_bytes), heap_last);
  int64_t start_page = std::min<int64_t>(int64_t((low - heap_base_) / page_size_), last_index);
  int64_t end_page = high >= heap_base_
                         ? std::min<int64_t>(int64_t((high - heap_base_) / page_size_), last_index)
                         : -1;
  // The difference is one less than the number of pages from start to end: in a heap with pages 0
  // to 255, a request for all 256 fails here.
  if (page_count > end_page - start_page) {
    LogPrintf(LogLevel::Error, "BaseHeap::Alloc page count too big for requested range");
    return false;
  }

  Lock lock(GetGlobalLock());
  auto is_free = [&](int64_t page) { return page_table_[size_t(page)].is_free(); };
  // The first used page of the range starting at `candidate`, or -1.
  auto first_used = [&](int64_t candidate) -> int64_t {
    for (int64_t page = candidate; page < candidate + page_count; ++page) {
      if (!is_free(page)) return page;
    }
    return -1;
  };
  // Highest aligned start below which a range of page_count pages still
  // leaves the last aligned block free.
  int64_t top_candidate = end_page - (end_page % align_pages) - page_count;
  // Division truncates towards zero, which would turn a small negative start into 0. The explicit
  // negative value keeps both searches from running.
  top_candidate = top_candidate >= 0 ? top_candidate / align_pages * align_pages
                                     : -align_pages;

  int64_t found = -1;
  if (top_down) {
    int64_t candidate = top_candidate;
    while (candidate >= start_page) {
      if (!is_free(candidate)) {
        candidate -= align_pages;
        continue;
      }
      int64_t used = first_used(candidate);
      if (used < 0) {
        found = candidate;
        break;
      }
      // No run of page_count pages fits below the used page.
      if (used < page_count) break;
      // Jumps to the highest aligned start whose run ends before the used page: with page 20 used,
      // 8 pages and alignment 4, that is 12, covering 12 to 19.
      candidate = (used - page_count) / align_pages * align_pages;
    }
  } else {
    int64_t candidate = start_page;
    while (candidate <= top_candidate) {
      if (!is_free(candidate)) {
        candidate += align_pages;
        continue;
      }
      int64_t used = first_used(candidate);
      if (used < 0) {
        found = candidate;
        break;
      }
      // Continues at the aligned block after the used page: page 5 with alignment 4 leads to 8.
      candidate = (used / align_pages + 1) * align_pages;
    }
  }
  if (found < 0) {
    LogPrintf(LogLevel::Error, "BaseHeap::Alloc failed to find contiguous range");
    return false;
  }

  const uint32_t host_protect = HostProtectFor(protect);
  const bool commit = alloc_type & kHeapAllocCommit;
  if (alloc_type != kHeapAllocReserve) {
    // The host cannot reserve inside the section's views again: only a
    // commit reaches it.
    if (!commit || !SetHostProtection(uint64_t(found), uint64_t(page_count), host_protect, true)) {
      LogPrintf(LogLevel::Error, "BaseHeap::Alloc failed to alloc range from host");
      return false;
    }
    ScribbleIfAsked(uint64_t(found), uint64_t(page_count), host_protect);
  }
  region_starts_.insert(uint32_t(found));
  // Each page names the start and length of its region, so a query can begin at any page of it.
  for (int64_t page = found; page < found + page_count; ++page) {
    PageRecord& record = page_table_.Mutable(size_t(page));
    record.set_region(uint32_t(found), uint32_t(page_count));
    record.set_allocation_protect(protect);
    record.set_current_protect(protect);
    record.set_reserved(true);
    record.set_committed(commit);
  }
  *out_address = heap_base_ + uint32_t(uint64_t(found) * page_size_);
  return true;
}

// Allocates at a given address, taken down to its page. The alignment only rounds the size: 0x1800
// bytes aligned to 0x1000 take two 4 KiB pages.
bool BaseHeap::AllocFixed(uint32_t address, uint32_t size, uint32_t alignment,
                          uint32_t alloc_type, uint32_t protect) {
  const uint64_t align_bytes = PagesFor(alignment, page_size_) * page_size_;
  const uint64_t page_count = PagesFor(RoundUp(size, align_bytes), page_size_);
  // An address below the heap gets an index past the table, so the range check refuses it.
  const uint64_t first = address >= heap_base_ ? uint64_t(address - heap_base_) / page_size_
                                               : page_table_.size();
  const uint64_t last = first + page_count - 1;
  if (first >= page_table_.size() || last >= page_table_.size()) {
    LogPrintf(LogLevel::Error, "BaseHeap::AllocFixed passed out of range address range");
    return false;
  }

  Lock lock(GetGlobalLock());
  if (alloc_type == kHeapAllocReserve) {
    for (uint64_t page = first; page <= last; ++page) {
      if (!page_table_[page].is_free()) {
        LogPrintf(LogLevel::Error,
                  "BaseHeap::AllocFixed attempting to reserve an already reserved range");
        return false;
      }
    }
  } else if (alloc_type == kHeapAllocCommit) {
    for (uint64_t page = first; page <= last; ++page) {
      if (!page_table_[page].reserved()) {
        LogPrintf(LogLevel::Warning, "BaseHeap::AllocFixed attempting commit on unreserved page");
        // From here on the request also reserves, so the whole range is recorded as one region
        // starting at its first page.
        alloc_type = kHeapAllocReserveCommit;
        break;
      }
    }
  }

  const uint32_t host_protect = HostProtectFor(protect);
  const bool commit = alloc_type & kHeapAllocCommit;
  if (alloc_type != kHeapAllocReserve) {
    if (!commit || !SetHostProtection(first, page_count, host_protect, true)) {
      LogPrintf(LogLevel::Error, "BaseHeap::AllocFixed failed to alloc range from host");
      return false;
    }
    ScribbleIfAsked(first, page_count, host_protect);
  }
  // A plain commit inside a reserved region keeps the region's start and length, so Release still
  // finds and frees all of it.
  if (alloc_type & kHeapAllocReserve) region_starts_.insert(uint32_t(first));
  for (uint64_t page = first; page <= last; ++page) {
    PageRecord& record = page_table_.Mutable(page);
    if (alloc_type & kHeapAllocReserve) record.set_region(uint32_t(first), uint32_t(page_count));
    record.set_allocation_protect(protect);
    record.set_current_protect(protect);
    record.set_reserved(true);
    record.set_committed(commit);
  }
  return true;
}

// Ends access to the pages but keeps their reservation and region. A size of 0 still covers one
// page.
bool BaseHeap::Decommit(uint32_t address, uint32_t size) {
  const int64_t last_index = int64_t(page_table_.size()) - 1;
  // The subtraction is signed, so an address below the heap clamps to page 0 instead of wrapping
  // to a huge index.
  int64_t first = std::clamp<int64_t>((int64_t(address) - heap_base_) / page_size_, 0,
                                      last_index);
  int64_t last = std::min<int64_t>(first + int64_t(PagesFor(size, page_size_)) - 1, last_index);
  Lock lock(GetGlobalLock());
  for (int64_t page = first; page <= last; ++page) {
    page_table_.Mutable(size_t(page)).set_committed(false);
  }
  // The contents stay in the section; only access to them ends.
  SetHostProtection(uint64_t(first), uint64_t(last - first + 1), kHeapProtectNoAccess, false);
  return true;
}

// Frees a whole region, and only from the address of its first page; the size answered is that of
// the region.
bool BaseHeap::Release(uint32_t address, uint32_t* out_region_size) {
  if (!Contains(address)) return false;
  const uint32_t page = (address - heap_base_) / page_size_;
  Lock lock(GetGlobalLock());
  const PageRecord record = page_table_[page];
  if (record.base_page() != page) {
    LogPrintf(LogLevel::Error, "BaseHeap::Release failed because address is not a region start");
    return false;
  }
  const uint64_t count = record.region_page_count();
  if (out_region_size) *out_region_size = uint32_t(count * page_size_);
  const uint64_t host_page = HostPageSize();
  const uint64_t bytes = count * page_size_;
  const uint64_t offset = uint64_t(page) * page_size_;
  // Host protection changes in whole host pages. If those are larger than the heap's, a region
  // that does not fill them is left alone, since its neighbours would lose access: three 4 KiB
  // pages do not fill a 64 KiB host page.
  if (bytes != 0 &&
      (host_page == page_size_ || (bytes % host_page == 0 && offset % host_page == 0))) {
    if (!SetHostProtection(page, count, kHeapProtectNoAccess, false)) {
      LogPrintf(LogLevel::Warning, "BaseHeap::Release failed due to host VirtualProtect failure");
    }
  }
  // Zeroing the record makes the page free for the searches in AllocWithin.
  for (uint64_t i = page; i < page + count && i < page_table_.size(); ++i) {
    page_table_.Mutable(i).qword = 0;
  }
  region_starts_.erase(page);
  return true;
}

// Changes the protection of committed pages within one region. All pages are checked before
// anything changes, so a refused request leaves no page half done.
bool BaseHeap::Protect(uint32_t address, uint32_t size, uint32_t protect) {
  const int64_t last_index = int64_t(page_table_.size()) - 1;
  int64_t first = std::clamp<int64_t>((int64_t(address) - heap_base_) / page_size_, 0,
                                      last_index);
  int64_t last = std::min<int64_t>(first + int64_t(PagesFor(size, page_size_)) - 1, last_index);
  Lock lock(GetGlobalLock());
  const uint32_t region = page_table_[size_t(first)].base_page();
  for (int64_t page = first; page <= last; ++page) {
    const PageRecord& record = page_table_[size_t(page)];
    if (record.base_page() != region) {
      LogPrintf(LogLevel::Error, "BaseHeap::Protect failed due to request spanning regions");
      return false;
    }
    if (!record.committed()) {
      LogPrintf(LogLevel::Error, "BaseHeap::Protect failed due to uncommitted page");
      return false;
    }
  }
  const uint64_t host_page = HostPageSize();
  const uint64_t bytes = uint64_t(last - first + 1) * page_size_;
  const uint64_t offset = uint64_t(first) * page_size_;
  // As in Release, a range that does not fill whole host pages would change its neighbours as
  // well.
  if (host_page != page_size_ && (bytes % host_page != 0 || offset % host_page != 0)) {
    LogPrintf(LogLevel::Warning, "BaseHeap::Protect: ignoring request as not 64k page aligned");
  } else if (!SetHostProtection(uint64_t(first), uint64_t(last - first + 1),
                                HostProtectFor(protect), false)) {
    LogPrintf(LogLevel::Error, "BaseHeap::Protect failed due to host VirtualProtect failure");
    return false;
  }
  for (int64_t page = first; page <= last; ++page) {
    // Only the current protection changes; the one given at allocation stays on record.
    page_table_.Mutable(size_t(page)).set_current_protect(protect);
  }
  return true;
}

// Answers the size of the whole region around the address, not what remains from the address on.
bool BaseHeap::QuerySize(uint32_t address, uint32_t* out_size) {
  if (!Contains(address)) {
    LogPrintf(LogLevel::Error, "BaseHeap::QuerySize base page out of range");
    *out_size = 0;
    return false;
  }
  Lock lock(GetGlobalLock());
  const PageRecord& record = page_table_[(address - heap_base_) / page_size_];
  *out_size = uint32_t(uint64_t(record.region_page_count()) * page_size_);
  return true;
}

// Answers the protection as it was asked for, which can hold more than HostProtectFor passes on to
// the host.
bool BaseHeap::QueryProtect(uint32_t address, uint32_t* out_protect) {
  if (!Contains(address)) {
    LogPrintf(LogLevel::Error, "BaseHeap::QueryProtect base page out of range");
    *out_protect = 0;
    return false;
  }
  Lock lock(GetGlobalLock());
  *out_protect = page_table_[(address - heap_base_) / page_size_].current_protect();
  return true;
}

VirtualHeap::~VirtualHeap() = default;

PhysicalHeap::~PhysicalHeap() = default;

void PhysicalHeap::Initialize(uint8_t* membase, uint32_t heap_base, uint32_t heap_size,
                              uint32_t page_size, VirtualHeap* parent_heap) {
  BaseHeap::Initialize(membase, heap_base, heap_size, page_size);
  // Must follow the base call, which sets host_pages_ to kOwnView.
  host_pages_ = HeapHostPages::kParentHeap;
  parent_heap_ = parent_heap;
}

// The low 29 bits select the byte in 512 MiB of physical memory. From 0xE0000000 on, addresses lie
// one 4 KiB page further: 0xE0000000 is physical 0x1000.
uint32_t PhysicalHeap::GetPhysicalAddress(uint32_t address) const {
  uint32_t physical = address & 0x1FFFFFFF;
  if (address >= 0xE0000000) physical += 0x1000;
  return physical;
}

// The inverse for this heap's range: physical 0x1000 is 0xE0000000 in a heap based there, and
// 0xA0001000 in one based at 0xA0000000.
uint32_t PhysicalHeap::GetGuestAddress(uint32_t physical_address) const {
  uint32_t address = heap_base_ + physical_address;
  if (heap_base_ >= 0xE0000000) address -= 0x1000;
  return address;
}

bool PhysicalHeap::Alloc(uint32_t size, uint32_t alignment, uint32_t alloc_type,
                         uint32_t protect, bool top_down, uint32_t* out_address) {
  (void)top_down;  // physical memory is always taken from the top
  return AllocWithin(heap_base_, heap_base_ + heap_last_offset_, size, alignment, alloc_type,
                     protect, true, out_address);
}

// Lets the parent choose the physical range and then pins the same range in this heap. The search
// runs over the parent's records only, so memory taken through another heap of the same parent is
// not handed out twice.
bool PhysicalHeap::AllocWithin(uint32_t low_address, uint32_t high_address, uint32_t size,
                               uint32_t alignment, uint32_t alloc_type, uint32_t protect,
                               bool top_down, uint32_t* out_address) {
  *out_address = 0;
  // Whole pages and alignment of this heap, so the pinned range lines up
  // with the parent's.
  const uint64_t align_bytes = PagesFor(alignment, page_size_) * page_size_;
  const uint64_t rounded = PagesFor(size, page_size_) * page_size_;
  // Both values are narrowed to 32 bits for the parent. With 64 KiB pages, a size of 0xFFFFFFFF
  // rounds to 0x100000000, which would be cut to 0.
  if (rounded > 0xFFFFFFFFull || align_bytes > 0xFFFFFFFFull) return false;
  // The limits are clipped to this heap before translation, because masking would turn an outside
  // address into an unrelated physical one.
  low_address = std::max(low_address, heap_base_);
  high_address = std::min(high_address, heap_base_ + heap_last_offset_);

  // Held over both steps, so no other thread that takes the lock sees the range in one heap and
  // not yet in the other.
  Lock lock(GetGlobalLock());
  uint32_t physical = 0;
  if (!parent_heap_->AllocWithin(GetPhysicalAddress(low_address),
                                 GetPhysicalAddress(high_address), uint32_t(rounded),
                                 uint32_t(align_bytes), alloc_type, protect, top_down,
                                 &physical)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Alloc unable to alloc physical memory in parent heap");
    return false;
  }
  const uint32_t address = GetGuestAddress(physical);
  if (!BaseHeap::AllocFixed(address, uint32_t(rounded), uint32_t(align_bytes), alloc_type,
                            protect)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Alloc unable to pin physical memory in physical heap");
    return false;
  }
  *out_address = address;
  return true;
}

bool PhysicalHeap::AllocFixed(uint32_t address, uint32_t size, uint32_t alignment,
                              uint32_t alloc_type, uint32_t protect) {
  // The parent gets the whole pages of this heap, as the pin will take them.
  const uint64_t align_bytes = PagesFor(alignment, page_size_) * page_size_;
  // In a heap with 64 KiB pages, 0x1800 bytes become 0x10000, so a parent with smaller pages takes
  // all the memory that the one page here shows.
  const uint64_t rounded = PagesFor(RoundUp(size, align_bytes), page_size_) * page_size_;
  if (rounded > 0xFFFFFFFFull || align_bytes > 0xFFFFFFFFull) {
    LogPrintf(LogLevel::Error, "BaseHeap::AllocFixed passed out of range address range");
    return false;
  }
  size = uint32_t(rounded);
  Lock lock(GetGlobalLock());
  const uint32_t physical = GetPhysicalAddress(address);
  if (!parent_heap_->AllocFixed(physical, size, alignment, alloc_type, protect)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Alloc unable to alloc physical memory in parent heap");
    return false;
  }
  if (!BaseHeap::AllocFixed(GetGuestAddress(physical), size, alignment, alloc_type, protect)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Alloc unable to pin physical memory in physical heap");
    return false;
  }
  return true;
}

bool PhysicalHeap::Decommit(uint32_t address, uint32_t size) {
  Lock lock(GetGlobalLock());
  if (!parent_heap_->Decommit(GetPhysicalAddress(address), size)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Decommit failed due to parent heap failure");
    return false;
  }
  // This only updates the records here; the parent's call has already ended access on the host.
  return BaseHeap::Decommit(address, size);
}

// The region size must be read first, because releasing clears the records that hold it and the
// handler needs the full physical range.
bool PhysicalHeap::Release(uint32_t address, uint32_t* out_region_size) {
  Lock lock(GetGlobalLock());
  uint32_t region_size = 0;
  if (QuerySize(address, &region_size)) {
    if (cpu::MMIOHandler* handler = cpu::MMIOHandler::global_handler()) {
      handler->InvalidateRange(GetPhysicalAddress(address), region_size);
    }
  }
  if (!parent_heap_->Release(GetPhysicalAddress(address), out_region_size)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Release failed due to parent heap failure");
    return false;
  }
  // Writes out_region_size again, so the caller gets the size from this heap's records.
  return BaseHeap::Release(address, out_region_size);
}

// The handler drops the range before either heap changes its protection, and the parent must
// accept the change before this heap records it.
bool PhysicalHeap::Protect(uint32_t address, uint32_t size, uint32_t protect) {
  Lock lock(GetGlobalLock());
  if (cpu::MMIOHandler* handler = cpu::MMIOHandler::global_handler()) {
    handler->InvalidateRange(GetPhysicalAddress(address), size);
  }
  if (!parent_heap_->Protect(GetPhysicalAddress(address), size, protect)) {
    LogPrintf(LogLevel::Error, "PhysicalHeap::Protect failed due to parent heap failure");
    return false;
  }
  return BaseHeap::Protect(address, size, protect);
}

}  // namespace cvr
