#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/memory/fault_dispatcher.h"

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

  // Watches writes to a physical range: its pages (at the physical membase
  // and the 0xA0000000, 0xC0000000 and 0xE0000000 aliases) become read-only
  // until the first write, which calls the callback once. Answers the watch.
  WriteWatch* AddWriteWatch(uint32_t physical_address, uint32_t length,
                            WriteWatchCallback callback, void* callback_context,
                            void* callback_data);
  // Reports and removes every watch overlapping [address, address + length).
  void InvalidateRange(uint32_t physical_address, uint32_t length);
  // Whether the fault was a watched write that is now served.
  bool CheckWriteWatch(uint64_t fault_address);

  static bool HandleFault(HostFault* fault, void* data);

  uint8_t* virtual_membase() const { return virtual_membase_; }
  uint8_t* physical_membase() const { return physical_membase_; }

 private:
  MMIOHandler(uint8_t* virtual_membase, uint8_t* physical_membase, uint8_t* membase_end);
  void UnprotectWatch(WriteWatch* watch);

  uint8_t* virtual_membase_;
  uint8_t* physical_membase_;
  uint8_t* membase_end_;  // inclusive
  std::vector<MMIOMapping> mappings_;
  WriteWatch* watches_ = nullptr;
};

}  // namespace cvr::cpu
