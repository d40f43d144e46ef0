#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace cvr::cpu::backend::x64 {

// The host pages of the indirection table. Every cache's table lies at the
// same host range, and filling fresh pages with slots costs a page fault
// for each and a pass over a megabyte or more, more than the rest of a
// cache's set-up. So the range is reserved once per process and lent to one
// cache at a time with its pages kept. Each page remembers what it holds
// (all zero, all one slot value, or a mix), so that a page filled with the
// same value for the next cache is not written again, while every page
// still reads for each cache as a fresh commit would: its slots in the
// range committed hold the value, all others zero. Pages not committed by
// the present holder have no access.
class IndirectionPages {
 public:
  static IndirectionPages& Get();

  // The table's base, or null while another cache holds it or when the
  // range cannot be reserved.
  uint8_t* Acquire();
  // Takes every page committed since Acquire back to no access.
  void Release();

  // Commits the pages of the host range [start, end) (4-byte aligned) and
  // sets its slots to `value`. False when the pages cannot be committed.
  bool Commit(uintptr_t start, uintptr_t end, uint32_t value);
  // Whether the slot at host address `slot` lies in a committed page.
  bool IsCommitted(uintptr_t slot);
  // Writes one slot of a committed page.
  void Store(uintptr_t slot, uint32_t value);

  // Bit of a page's state byte set while the holder has the page committed.
  static constexpr uint8_t kCurrent = 1;
  // One state byte per table page, for generated code to test before it
  // reads a slot: page (slot - table base) >> page_shift(). Fixed once the
  // range is reserved; null before.
  const uint8_t* page_states() const { return state_.empty() ? nullptr : state_.data(); }
  int page_shift() const { return page_shift_; }

 private:
  IndirectionPages() = default;

  enum : uint8_t { kMixed = 2 };

  size_t PageOf(uintptr_t address) const;
  uintptr_t PageAddress(size_t page) const;
  void NoteWritten(size_t page, uint32_t value, bool whole_page);

  std::mutex mutex_;
  bool reserved_ = false;
  bool in_use_ = false;
  size_t page_size_ = 0;
  int page_shift_ = 0;
  // Per page: kCurrent when committed by the holder, kMixed when its slots
  // differ; otherwise every slot holds value_[page].
  std::vector<uint8_t> state_;
  std::vector<uint32_t> value_;
  std::vector<size_t> current_pages_;
};

}  // namespace cvr::cpu::backend::x64
