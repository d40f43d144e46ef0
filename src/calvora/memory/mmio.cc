/*
 * Turns host access faults in guest memory into device accesses and write notifications.
 * Registered device ranges lose all access, so a touch faults; HandleFault then decodes the mov
 * that caused it, calls the range's callback and steps over the instruction. Watched physical
 * ranges become read-only in their views; a write to one takes the watch off the list, restores
 * the pages, runs the callback and lets the write run again. ReimposeProtection puts both kinds of
 * protection back on a host range.
 */
#include "calvora/memory/mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "calvora/base/logging.h"
#include "calvora/memory/global_lock.h"
#include "calvora/memory/guest_views.h"
#include "calvora/memory/heap.h"
#include "calvora/memory/host_memory.h"

namespace cvr::cpu {
namespace {

MMIOHandler* g_handler = nullptr;

uint32_t ByteSwap32(uint32_t value) { return __builtin_bswap32(value); }

// Host page range covering [address, address + length).
void PageSpan(uint8_t* address, uint32_t length, uint8_t** out_start, size_t* out_length) {
  uintptr_t page = HostPageSize();
  uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  // Rounds the end up. With 4 KiB pages, address 0x1FF0 and length 0x20 give 0x1000 to 0x3000, the
  // two pages touched.
  uintptr_t end = (reinterpret_cast<uintptr_t>(address) + length + page - 1) & ~(page - 1);
  *out_start = reinterpret_cast<uint8_t*>(start);
  *out_length = end - start;
}

// Clips the host range [*start, *end) to the window; false when nothing is
// left.
bool Clip(uint8_t** start, size_t* length, uint8_t* window, size_t window_length) {
  // A null window with length SIZE_MAX covers the whole address space, so nothing is cut.
  uintptr_t begin = std::max(reinterpret_cast<uintptr_t>(*start),
                             reinterpret_cast<uintptr_t>(window));
  uintptr_t end = std::min(reinterpret_cast<uintptr_t>(*start) + *length,
                           reinterpret_cast<uintptr_t>(window) + window_length);
  if (begin >= end) return false;
  *start = reinterpret_cast<uint8_t*>(begin);
  *length = end - begin;
  return true;
}

// Writable pages of the range become read-only; the others keep what they
// have (pages without access must not become readable).
void LowerToReadOnly(uint8_t* start, size_t length) {
  for (uint8_t* at = start; at < start + length;) {
    size_t run = 0;
    uint32_t protect = 0;
    if (!HostQueryProtect(at, &run, &protect) || run == 0) return;
    // The run can reach past the range, and pages there are not to be lowered.
    run = std::min<size_t>(run, size_t(start + length - at));
    if (protect & kHeapProtectWrite) HostProtect(at, run, kHeapProtectRead);
    at += run;
  }
}

}  // namespace

// Accepts mov and movbe between a register and memory, and mov of an immediate to memory; other
// forms return false, perhaps with *out partly filled. Bytes are read in encoding order: prefix,
// opcode, ModRM, SIB, displacement, immediate. For 41 89 44 24 08 the SIB base 4 plus 8 from the
// prefix makes r12, the displacement is 8, the stored register is 0 and the length is 5.
bool DecodeMovInstruction(const uint8_t* p, DecodedMov* out) {
  *out = DecodedMov{};
  uint32_t i = 0;
  uint8_t rex = 0;
  // A REX prefix; its bits 4, 2 and 1 add 8 to the value, index and base register numbers.
  if ((p[i] & 0xF0) == 0x40) rex = p[i++];
  bool has_immediate = false;
  // movbe swaps the bytes itself, so HandleFault must not swap them again.
  if (p[i] == 0x0F && p[i + 1] == 0x38 && (p[i + 2] == 0xF0 || p[i + 2] == 0xF1)) {
    out->is_load = p[i + 2] == 0xF0;
    out->byte_swap = true;
    i += 3;
  } else if (p[i] == 0x89) {
    out->is_load = false;
    ++i;
  } else if (p[i] == 0x8B) {
    out->is_load = true;
    ++i;
  } else if (p[i] == 0xC7) {
    out->is_load = false;
    has_immediate = true;
    ++i;
  } else {
    return false;
  }
  const uint8_t modrm = p[i++];
  const uint8_t mod = modrm >> 6;
  const uint8_t reg = (modrm >> 3) & 7;
  const uint8_t rm = modrm & 7;
  if (mod == 3) return false;  // register operand: no memory access
  out->value_register = reg + ((rex & 0x4) ? 8 : 0);
  out->mem_has_base = true;
  out->mem_base_register = rm + ((rex & 0x1) ? 8 : 0);
  out->mem_scale = 1;
  // A base number of 4 means that a SIB byte follows and names the real base.
  if (rm == 4) {
    const uint8_t sib = p[i++];
    const uint8_t index = (sib >> 3) & 7;
    const uint8_t base = sib & 7;
    if (index != 4) {
      out->mem_has_index = true;
      out->mem_index_register = index + ((rex & 0x2) ? 8 : 0);
    }
    if (base == 5) return false;
    out->mem_base_register = base + ((rex & 0x1) ? 8 : 0);
  } else if (rm == 5 && mod == 0) {
    return false;  // instruction-relative or absolute
  }
  if (mod == 1) {
    out->mem_displacement = int8_t(p[i]);
    i += 1;
  } else if (mod == 2) {
    int32_t displacement;
    std::memcpy(&displacement, p + i, 4);
    out->mem_displacement = displacement;
    i += 4;
  }
  if (has_immediate) {
    out->is_constant = true;
    std::memcpy(&out->constant, p + i, 4);
    i += 4;
  }
  out->length = i;
  return true;
}

MMIOHandler::MMIOHandler(uint8_t* virtual_membase, uint8_t* physical_membase,
                         uint8_t* membase_end)
    : virtual_membase_(virtual_membase),
      physical_membase_(physical_membase),
      membase_end_(membase_end) {}

std::unique_ptr<MMIOHandler> MMIOHandler::Install(uint8_t* virtual_membase,
                                                  uint8_t* physical_membase,
                                                  uint8_t* membase_end) {
  if (g_handler) return nullptr;
  std::unique_ptr<MMIOHandler> handler(
      new MMIOHandler(virtual_membase, physical_membase, membase_end));
  g_handler = handler.get();
  FaultDispatcher::Install(&MMIOHandler::HandleFault, handler.get());
  return handler;
}

MMIOHandler* MMIOHandler::global_handler() { return g_handler; }

MMIOHandler::~MMIOHandler() {
  // Stops faults from arriving before the lists they walk are freed.
  FaultDispatcher::Uninstall(&MMIOHandler::HandleFault, this);
  if (g_handler == this) g_handler = nullptr;
  // Watches still pending are dropped without running their callbacks.
  while (watches_) {
    WriteWatch* next = watches_->next;
    delete watches_;
    watches_ = next;
  }
  mappings_.clear();
}

bool MMIOHandler::RegisterRange(uint32_t virtual_address, uint32_t mask, uint32_t size,
                                void* context, MMIOReadCallback read_callback,
                                MMIOWriteCallback write_callback) {
  if (virtual_address % HostPageSize() != 0 || size == 0) return false;
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  uint8_t* start;
  size_t length;
  PageSpan(virtual_membase_ + virtual_address, size, &start, &length);
  // With no access left, a touch faults and so reaches HandleFault. Whole pages are closed: a size
  // of 0x10 still takes a full host page. A failure here registers nothing.
  if (!HostProtect(start, length, 0)) return false;
  mappings_.push_back(
      MMIOMapping{virtual_address, mask, size, context, read_callback, write_callback});
  return true;
}

const MMIOMapping* MMIOHandler::LookupMapping(uint32_t virtual_address) const {
  for (const MMIOMapping& mapping : mappings_) {
    // With mask 0xFFFF0000 and address 0x70010000, 0x70012345 matches. The first match wins, and
    // the size plays no part.
    if ((virtual_address & mapping.mask) == mapping.address) return &mapping;
  }
  return nullptr;
}

// Lowers the watched pages in each physical view, since a write through an alias changes the same
// bytes. The window limits which host pages are touched.
void MMIOHandler::ProtectWatch(const WriteWatch* watch, uint8_t* window, size_t window_length) {
  ForEachPhysicalView(virtual_membase_, watch->address, watch->length,
                      [&](uint8_t* host, size_t length) {
                        uint8_t* start;
                        size_t span;
                        PageSpan(host, uint32_t(length), &start, &span);
                        if (Clip(&start, &span, window, window_length)) {
                          LowerToReadOnly(start, span);
                        }
                      });
}

void MMIOHandler::ReimposeProtection(uint8_t* host_address, size_t length) {
  if (mappings_.empty() && !watches_) return;
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  for (const MMIOMapping& mapping : mappings_) {
    uint8_t* start;
    size_t span;
    PageSpan(virtual_membase_ + mapping.address, mapping.size, &start, &span);
    if (Clip(&start, &span, host_address, length)) HostProtect(start, span, kHeapProtectNoAccess);
  }
  // Lowering touches only writable pages, so it cannot reopen a device page that the loop above
  // has just closed.
  for (const WriteWatch* watch = watches_; watch; watch = watch->next) {
    ProtectWatch(watch, host_address, length);
  }
}

// The handler owns the watch, which fires once: CheckWriteWatch and InvalidateRange delete it
// after its callback, so the returned pointer must not be used after that.
WriteWatch* MMIOHandler::AddWriteWatch(uint32_t physical_address, uint32_t length,
                                       WriteWatchCallback callback, void* callback_context,
                                       void* callback_data) {
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  auto* watch = new WriteWatch{physical_address, length, callback, callback_context,
                               callback_data, watches_};
  watches_ = watch;
  ProtectWatch(watch, nullptr, SIZE_MAX);
  return watch;
}

// The watch must be off the list first, or restoring through the heap would apply its own
// read-only protection again.
void MMIOHandler::UnprotectWatch(WriteWatch* watch) {
  if (physical_heap_) {
    // What the heap records, under whatever the other watches still hold.
    physical_heap_->RestoreHostProtection(watch->address, watch->length);
    return;
  }
  ForEachPhysicalView(virtual_membase_, watch->address, watch->length,
                      [](uint8_t* host, size_t length) {
                        uint8_t* start;
                        size_t span;
                        PageSpan(host, uint32_t(length), &start, &span);
                        HostProtect(start, span, kHeapProtectReadWrite);
                      });
}

void MMIOHandler::InvalidateRange(uint32_t physical_address, uint32_t length) {
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  const uint64_t begin = physical_address;
  const uint64_t end = begin + length;
  WriteWatch** link = &watches_;
  while (*link) {
    WriteWatch* watch = *link;
    // 64-bit ends cannot wrap, and both ranges are half open: a watch on 0x1000 to 0x1FFF overlaps
    // a range starting at 0x1FFF, but not one starting at 0x2000.
    const uint64_t watch_begin = watch->address;
    const uint64_t watch_end = watch_begin + watch->length;
    if (watch_begin < end && begin < watch_end) {
      *link = watch->next;
      UnprotectWatch(watch);
      // Runs with the global lock held and gets the watch's own start, whereas CheckWriteWatch
      // calls back outside its locked block, with the address written.
      watch->callback(watch->callback_context, watch->callback_data, watch->address);
      delete watch;
    } else {
      link = &watch->next;
    }
  }
}

bool MMIOHandler::CheckWriteWatch(uint64_t fault_address, HostAccess access) {
  // Only a write can be served: a read or a fetch would fault again on
  // every retry.
  if (access == HostAccess::kRead || access == HostAccess::kExecute) return false;
  uint32_t physical_address = uint32_t(fault_address);
  // Turns an address in a physical view into the physical address: 0xC0FEF010 becomes 0x00FEF010.
  if (physical_address > 0x1FFFFFFF) physical_address &= 0x1FFFFFFF;

  WriteWatch* moved = nullptr;  // last moved first
  {
    std::lock_guard<GlobalLock> lock(GetGlobalLock());
    if (access == HostAccess::kWrite) {
      size_t length = HostPageSize();
      uint32_t protect = 0;
      // Another thread may have hit the same page and already had its watch removed.
      uintptr_t page = uintptr_t(fault_address) & ~(uintptr_t(HostPageSize()) - 1);
      if (HostQueryProtect(reinterpret_cast<void*>(page), &length, &protect) &&
          (protect & kHeapProtectWrite)) {
        // Made writable meanwhile: the access is simply retried.
        return true;
      }
    }
    WriteWatch** link = &watches_;
    while (*link) {
      WriteWatch* watch = *link;
      if (physical_address >= watch->address &&
          uint64_t(physical_address) < uint64_t(watch->address) + watch->length) {
        *link = watch->next;
        // Keeps the watch on a private list until the locked block ends, so that the callbacks run
        // after it.
        watch->next = moved;
        moved = watch;
      } else {
        link = &watch->next;
      }
    }
    // Out of the list first, so that no moved watch protects a page again.
    for (WriteWatch* watch = moved; watch; watch = watch->next) UnprotectWatch(watch);
  }
  bool any = false;
  while (moved) {
    WriteWatch* next = moved->next;
    moved->callback(moved->callback_context, moved->callback_data, physical_address);
    delete moved;
    moved = next;
    any = true;
  }
  return any;
}

// True means the fault was served and the thread can go on with the context as left here; false
// leaves it unserved. A device access is emulated and its instruction skipped, while a watch fault
// leaves rip alone so that the write runs again.
bool MMIOHandler::HandleFault(HostFault* fault, void* data) {
  auto* handler = static_cast<MMIOHandler*>(data);
  // A fetch is never served: there is no move to decode at a page that
  // cannot be read, and a retry would fault again.
  if (fault->kind != HostFaultKind::kAccessViolation || fault->access == HostAccess::kExecute) {
    return false;
  }
  auto* address = reinterpret_cast<uint8_t*>(fault->fault_address);
  // membase_end_ is the last byte itself, so only addresses past it are rejected.
  if (address < handler->virtual_membase_ || address > handler->membase_end_) return false;
  const uint32_t guest_address = uint32_t(fault->fault_address);
  if (address < handler->physical_membase_) {
    for (const MMIOMapping& mapping : handler->mappings_) {
      if ((guest_address & mapping.mask) != mapping.address) continue;
      HostContext* context = fault->context;
      const auto* instruction = reinterpret_cast<const uint8_t*>(context->rip);
      DecodedMov mov;
      if (!DecodeMovInstruction(instruction, &mov)) {
        LogPrintf(LogLevel::Error, "Unable to decode MMIO mov at %p", instruction);
        return false;
      }
      if (mov.is_load) {
        uint32_t value = mapping.read_callback(nullptr, mapping.callback_context, guest_address);
        // The callback's value is in host order, while a plain mov has to deliver the guest's
        // big-endian bytes: 0x12345678 arrives as 0x78563412. movbe would swap those back, so its
        // result is the value itself.
        if (!mov.byte_swap) value = ByteSwap32(value);
        // A 32-bit register write clears the upper half.
        context->int_registers[mov.value_register] = value;
      } else {
        uint32_t value = mov.is_constant ? mov.constant
                                         : uint32_t(context->int_registers[mov.value_register]);
        if (!mov.byte_swap) value = ByteSwap32(value);
        mapping.write_callback(nullptr, mapping.callback_context, guest_address, value);
      }
      context->rip += mov.length;
      return true;
    }
  }
  return handler->CheckWriteWatch(fault->fault_address, fault->access);
}

}  // namespace cvr::cpu
