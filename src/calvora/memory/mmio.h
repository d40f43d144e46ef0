#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/memory/fault_dispatcher.h"

namespace cvr {
class BaseHeap;
}  // namespace cvr

namespace cvr::cpu {

struct GuestContext;

// Callbacks of a memory-mapped device range. Generated code calls them with
// its GuestContext; the fault path passes null.
using MMIOReadCallback = __attribute__((ms_abi)) uint32_t (*)(GuestContext* context,
                                                              void* callback_context,
                                                              uint32_t address);
using MMIOWriteCallback = __attribute__((ms_abi)) void (*)(GuestContext* context,
                                                           void* callback_context,
                                                           uint32_t address, uint32_t value);
// Reported once when a write reaches a watched physical range.
using WriteWatchCallback = void (*)(void* callback_context, void* callback_data,
                                    uint32_t physical_address);

// A guest range whose accesses go to callbacks: an address a belongs to it
// when (a & mask) == address.
struct MMIOMapping {
  uint32_t address;
  uint32_t mask;
  uint32_t size;
  void* callback_context;
  MMIOReadCallback read_callback;
  MMIOWriteCallback write_callback;
};

struct WriteWatch {
  uint32_t address;  // physical
  uint32_t length;
  WriteWatchCallback callback;
  void* callback_context;
  void* callback_data;
  WriteWatch* next;
};

// One register-to-memory 32-bit move as the fault path decodes it.
struct DecodedMov {
  uint32_t length = 0;
  bool is_load = false;
  bool byte_swap = false;  // MOVBE: the value is already swapped by the instruction
  uint8_t value_register = 0;
  bool mem_has_base = false;
  uint8_t mem_base_register = 0;
  bool mem_has_index = false;
  uint8_t mem_index_register = 0;
  uint8_t mem_scale = 1;
  int32_t mem_displacement = 0;
  bool is_constant = false;
  uint32_t constant = 0;
};

// Decodes the 32-bit MOV/MOVBE forms that guest memory accesses compile to.
// Answers false for anything else.
bool DecodeMovInstruction(const uint8_t* bytes, DecodedMov* out);

// Serves faults on MMIO ranges and write-watched physical pages. At most one
// exists per process.
class MMIOHandler {
 public:
  // Answers the new handler, or null when one exists already.
  static std::unique_ptr<MMIOHandler> Install(uint8_t* virtual_membase,
                                              uint8_t* physical_membase,
                                              uint8_t* membase_end);
  // The live handler, or null.
  static MMIOHandler* global_handler();

  virtual ~MMIOHandler();

  // Registers a device range and makes its host pages inaccessible so that
  // every access faults into the handler. Answers false when the range is
  // not page aligned or cannot be protected.
  bool RegisterRange(uint32_t virtual_address, uint32_t mask, uint32_t size, void* context,
                     MMIOReadCallback read_callback, MMIOWriteCallback write_callback);
  // The first mapping that owns the guest address, or null.
  const MMIOMapping* LookupMapping(uint32_t virtual_address) const;
  const std::vector<MMIOMapping>& mappings() const { return mappings_; }

  // Watches writes to a physical range: its pages, in every view of
  // physical memory, become read-only (those without access stay so) until
  // the first write, which calls the callback once. Answers the watch.
  WriteWatch* AddWriteWatch(uint32_t physical_address, uint32_t length,
                            WriteWatchCallback callback, void* callback_context,
                            void* callback_data);
  // Reports and removes every watch overlapping [address, address + length).
  void InvalidateRange(uint32_t physical_address, uint32_t length);
  // Whether the fault is to be retried: a write to a watched page, now
  // served, or to a page made writable meanwhile. Reads, fetches and every
  // other write answer false.
  bool CheckWriteWatch(uint64_t fault_address, HostAccess access);

  // Puts the handler's protection back over host pages a heap has just
  // changed: device ranges without access, watched pages at most read-only.
  void ReimposeProtection(uint8_t* host_address, size_t length);
  // The heap whose records give a watched page its protection back once the
  // watch ends; without one the page becomes read/write.
  void set_physical_heap(BaseHeap* heap) { physical_heap_ = heap; }

  static bool HandleFault(HostFault* fault, void* data);

  uint8_t* virtual_membase() const { return virtual_membase_; }
  uint8_t* physical_membase() const { return physical_membase_; }

 private:
  MMIOHandler(uint8_t* virtual_membase, uint8_t* physical_membase, uint8_t* membase_end);
  // For a watch that is out of the list already.
  void UnprotectWatch(WriteWatch* watch);
  // Lowers the watch's pages inside [window, window + window_length) to at
  // most read-only.
  void ProtectWatch(const WriteWatch* watch, uint8_t* window, size_t window_length);

  uint8_t* virtual_membase_;
  uint8_t* physical_membase_;
  uint8_t* membase_end_;  // inclusive
  std::vector<MMIOMapping> mappings_;
  WriteWatch* watches_ = nullptr;
  BaseHeap* physical_heap_ = nullptr;
};

}  // namespace cvr::cpu
