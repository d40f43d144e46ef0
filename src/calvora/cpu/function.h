#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calvora/cpu/symbol.h"

namespace cvr::cpu {

struct GuestContext;
class GuestThread;

enum class FunctionRole : uint32_t {
  kPlain = 0,
  kHostBuiltin = 4,
  kExternal = 5,
};

// The word of debug options passed with every translation.
using TranslationFlags = uint32_t;

// Host routines that generated code calls keep the ms_abi convention (arguments in rcx, rdx, r8, r9).
using BuiltinHandler = __attribute__((ms_abi)) void (*)(GuestContext* context, void* arg0,
                                                        void* arg1);
using ExternHandler = __attribute__((ms_abi)) void (*)(GuestContext* context, uint64_t argument);

// A function's optional texts, each an owned NUL-terminated string made with
// DuplicateListingText (malloc), or null when not produced.
struct FunctionListings {
  char* source = nullptr;         // guest listing
  char* raw_hir = nullptr;        // HIR after emission
  char* optimized_hir = nullptr;  // HIR after the passes
  char* machine_code = nullptr;   // host listing
};

// A new record with all four texts null.
FunctionListings* NewFunctionListings();
// Frees the four texts and the record; null is fine.
void FreeFunctionListings(FunctionListings* listings);
// A malloc'd NUL-terminated copy of `length` bytes of `text`.
char* DuplicateListingText(const char* text, size_t length);

// Maps a guest address and an HIR position to an offset in the host code.
struct SourceOffsetEntry {
  uint32_t guest_address;
  uint32_t hir_offset;  // block ordinal << 16 | instruction ordinal
  uint32_t code_offset;
};
static_assert(sizeof(SourceOffsetEntry) == 12);

// Header of a function's trace-data block; one u64 counter per guest
// instruction follows at offset 48.
struct FunctionTraceData {
  uint32_t size;
  uint32_t start_address;
  uint32_t end_address;
  uint32_t reserved;
  uint64_t thread_mask;
  uint64_t call_count;
  uint32_t recent_return_addresses[4];
};
static_assert(sizeof(FunctionTraceData) == 48);

// A symbol that can be called.
class Function : public Symbol {
 public:
  Function(Module* module, uint32_t address);
  ~Function() override;

  uint32_t end_address() const { return end_address_; }
  void set_end_address(uint32_t address) { end_address_ = address; }
  FunctionRole role() const { return role_; }
  void set_role(FunctionRole role) { role_ = role; }
  bool is_builtin() const { return role_ == FunctionRole::kHostBuiltin; }

  // Runs the function on the thread; the thread is the current guest thread
  // for the duration of the call.
  bool Invoke(GuestThread* thread, uint32_t return_address);

 protected:
  virtual bool CallImpl(GuestThread* thread, uint32_t return_address) = 0;

  uint32_t end_address_ = 0;
  FunctionRole role_ = FunctionRole::kPlain;
};

// A host routine with a guest address of its own.
class BuiltinFunction : public Function {
 public:
  BuiltinFunction(Module* module, uint32_t address);
  ~BuiltinFunction() override;

  void SetupBuiltin(BuiltinHandler handler, void* arg0, void* arg1);
  BuiltinHandler handler() const { return handler_; }
  void* arg0() const { return arg0_; }
  void* arg1() const { return arg1_; }

 protected:
  bool CallImpl(GuestThread* thread, uint32_t return_address) override;

  BuiltinHandler handler_ = nullptr;
  void* arg0_ = nullptr;
  void* arg1_ = nullptr;
};

// A guest function translated into host code; the backend supplies the code.
class GuestFunction : public Function {
 public:
  GuestFunction(Module* module, uint32_t address);
  ~GuestFunction() override;

  virtual uint8_t* CodeStart() const = 0;
  virtual size_t CodeLength() const = 0;

  FunctionListings* listings() const { return listings_; }
  // Takes ownership, freeing the record held before.
  void SetListings(FunctionListings* listings);

  FunctionTraceData* trace_data() const { return trace_data_; }
  void set_trace_data(FunctionTraceData* data) { trace_data_ = data; }

  std::vector<SourceOffsetEntry>& source_map() { return source_map_; }
  const std::vector<SourceOffsetEntry>& source_map() const { return source_map_; }

  ExternHandler extern_handler() const { return extern_handler_; }
  // Makes the function an external one served by the handler.
  void SetupExtern(ExternHandler handler);

  // The guest address a host code address was translated from.
  uint32_t GuestAddressForCode(const void* host_address) const;

  // Enters the translated code; Invoke calls it for every role but External.
  virtual bool InvokeTranslated(GuestThread* thread, uint32_t return_address) = 0;

 protected:
  bool CallImpl(GuestThread* thread, uint32_t return_address) override;

  FunctionListings* listings_ = nullptr;
  FunctionTraceData* trace_data_ = nullptr;
  std::vector<SourceOffsetEntry> source_map_;
  ExternHandler extern_handler_ = nullptr;
};

}  // namespace cvr::cpu
