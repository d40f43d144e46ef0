/*
 * Lends one fixed host range to one holder at a time and avoids rewriting pages whose contents
 * already fit. Acquire reserves the range on first use, Commit opens pages and fills slots, Store
 * changes single slots, and Release closes the pages again. The per-page state and value record
 * what memory holds across holders, so every write to a slot must go through NoteWritten. One
 * mutex guards all of this.
 */
#include "calvora/cpu/backend/x64/x64_indirection_pages.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/memory/host_memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

constexpr uintptr_t kBase = X64CodeCache::kIndirectionTableBase;

void FillSlots(uintptr_t start, uintptr_t end, uint32_t value) {
  std::fill(reinterpret_cast<uint32_t*>(start), reinterpret_cast<uint32_t*>(end), value);
}

}  // namespace

// Allocated once and not deleted, so no destructor runs at process exit while a cache may still
// use it.
IndirectionPages& IndirectionPages::Get() {
  static auto* pages = new IndirectionPages();
  return *pages;
}

size_t IndirectionPages::PageOf(uintptr_t address) const {
  return (address - kBase) / page_size_;
}

uintptr_t IndirectionPages::PageAddress(size_t page) const { return kBase + page * page_size_; }

uint8_t* IndirectionPages::Acquire() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (in_use_) return nullptr;
  if (!reserved_) {
    if (!HostAllocFixed(reinterpret_cast<void*>(kBase), X64CodeCache::kIndirectionTableSize,
                        kHeapAllocReserve, kHeapProtectReadWrite)) {
      return nullptr;
    }
    reserved_ = true;
    page_size_ = HostPageSize();
    // The shift and the masks in Commit need a page size that is a power of two; 4096 gives a
    // shift of 12.
    page_shift_ = std::countr_zero(page_size_);
    size_t pages = (X64CodeCache::kIndirectionTableSize + page_size_ - 1) / page_size_;
    state_.assign(pages, 0);
    value_.assign(pages, 0);
  }
  in_use_ = true;
  return reinterpret_cast<uint8_t*>(kBase);
}

void IndirectionPages::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::sort(current_pages_.begin(), current_pages_.end());
  for (size_t page : current_pages_) {
    // Mixed pages are zeroed here, while they can still be written; the protection change comes
    // after. Uniform pages keep their contents and their value_ entry for the next holder.
    if (state_[page] & kMixed) {
      std::memset(reinterpret_cast<void*>(PageAddress(page)), 0, page_size_);
      value_[page] = 0;
    }
    state_[page] = 0;
  }
  // One protection change per run of neighbouring pages.
  for (size_t i = 0; i < current_pages_.size();) {
    // Needs the sorted order: pages 3, 4, 5 and 9 give one call for three pages and one for a
    // single page.
    size_t j = i + 1;
    while (j < current_pages_.size() && current_pages_[j] == current_pages_[j - 1] + 1) ++j;
    HostProtect(reinterpret_cast<void*>(PageAddress(current_pages_[i])),
                (j - i) * page_size_, kHeapProtectNoAccess);
    i = j;
  }
  current_pages_.clear();
  in_use_ = false;
}

// A partial write of the value the page already holds leaves it uniform. Any other partial write
// marks it mixed, and only a whole-page write or zeroing clears that.
void IndirectionPages::NoteWritten(size_t page, uint32_t value, bool whole_page) {
  if (whole_page) {
    state_[page] &= ~kMixed;
    value_[page] = value;
  } else if (value_[page] != value) {
    state_[page] |= kMixed;
  }
}

bool IndirectionPages::Commit(uintptr_t start, uintptr_t end, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!in_use_ || end <= start) return false;
  uintptr_t page_start = start & ~(page_size_ - 1);
  uintptr_t page_end = (end + page_size_ - 1) & ~(page_size_ - 1);
  if (!HostAllocFixed(reinterpret_cast<void*>(page_start), page_end - page_start,
                      kHeapAllocCommit, kHeapProtectAll)) {
    return false;
  }
  for (uintptr_t at = page_start; at < page_end; at += page_size_) {
    size_t page = PageOf(at);
    // With 4 KB pages, a range from offset 0x1800 to 0x2400 touches pages 1 and 2, both partly,
    // and fills 0x1800-0x2000 and 0x2000-0x2400.
    uintptr_t low = std::max(start, at);
    uintptr_t high = std::min(end, at + page_size_);
    bool whole = low == at && high == at + page_size_;
    if (!(state_[page] & kCurrent)) {
      // Left over from an earlier holder: outside the range it must read
      // zero, as a fresh page does.
      state_[page] |= kCurrent;
      current_pages_.push_back(page);
      bool holds_value = !(state_[page] & kMixed) && value_[page] == value;
      bool holds_zero = !(state_[page] & kMixed) && value_[page] == 0;
      // The saving: a page left full of this value needs no write, and its record is already
      // right.
      if (whole && holds_value) continue;
      if (!whole && !holds_zero) {
        std::memset(reinterpret_cast<void*>(at), 0, page_size_);
        state_[page] &= ~kMixed;
        value_[page] = 0;
      }
    }
    FillSlots(low, high, value);
    NoteWritten(page, value, whole);
  }
  return true;
}

bool IndirectionPages::IsCommitted(uintptr_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
  // address.
  if (!in_use_ || slot < kBase || slot - kBase >= state_.size() * page_size_) return false;
  return state_[PageOf(slot)] & kCurrent;
}

void IndirectionPages::Store(uintptr_t slot, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  *reinterpret_cast<uint32_t*>(slot) = value;
  NoteWritten(PageOf(slot), value, false);
}

}  // namespace cvr::cpu::backend::x64
