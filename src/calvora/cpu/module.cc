/*
 * Keeps a table of symbols, functions and variables, keyed by guest address and creates a symbol
 * the first time its address is registered. Both registration calls pass through RegisterSymbol,
 * which gets new functions from the module's own MakeFunction and works on the table under the
 * global lock. A raw module also copies a flat image into guest memory, and the address range it
 * then records is what its OwnsAddress tests. A builtin module has no image and claims a fixed
 * range at the top of the address space.
 */
#include "calvora/cpu/module.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "calvora/base/logging.h"
#include "calvora/base/string_util.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu {

// A null cpu is accepted and leaves memory_ null, which LoadFile checks before using it.
Module::Module(GuestCpu* cpu) : cpu_(cpu), memory_(cpu ? cpu->memory() : nullptr) {}

// The map holds plain pointers to symbols owned by symbol_list_, so it is emptied before they are
// destroyed.
Module::~Module() {
  symbol_map_.clear();
  symbol_list_.clear();
}

bool Module::OwnsAddress(uint32_t address) const {
  (void)address;
  return true;
}

// Unlike RegisterSymbol, this neither creates a symbol nor waits, so the result may still be in
// the kRegistering state.
Symbol* Module::LookupSymbol(uint32_t address) const {
  std::lock_guard<GlobalLock> lock(GetGlobalLock());
  auto it = symbol_map_.find(address);
  return it == symbol_map_.end() ? nullptr : it->second;
}

// The downcast relies on RegisterSymbol returning a symbol only when its kind is kFunction, and
// those come from MakeFunction. On a kind mismatch the result is null.
uint32_t Module::RegisterFunctionAt(uint32_t address, Function** out_function) {
  Symbol* symbol = nullptr;
  uint32_t code = RegisterSymbol(address, SymbolKind::kFunction, &symbol);
  *out_function = static_cast<Function*>(symbol);
  return code;
}

uint32_t Module::RegisterVariableAt(uint32_t address, Symbol** out_symbol) {
  return RegisterSymbol(address, SymbolKind::kVariable, out_symbol);
}

uint32_t Module::RegisterSymbol(uint32_t address, SymbolKind kind, Symbol** out_symbol) {
  *out_symbol = nullptr;
  std::unique_lock<GlobalLock> lock(GetGlobalLock());
  auto it = symbol_map_.find(address);
  if (it == symbol_map_.end()) {
    std::unique_ptr<Symbol> symbol;
    if (kind == SymbolKind::kFunction) {
      symbol = MakeFunction(address);
    } else {
      symbol = std::make_unique<Symbol>(SymbolKind::kVariable, this, address);
    }
    if (!symbol) {
      // Nothing could be made (no backend): no symbol, as for a clash.
      return kRegistrationKindMismatch;
    }
    *out_symbol = symbol.get();
    // The raw pointer is taken before the move below, which leaves the local unique_ptr empty.
    symbol_map_.emplace(address, symbol.get());
    symbol_list_.push_back(std::move(symbol));
    return kRegistrationNew;
  }
  Symbol* symbol = it->second;
  if (symbol->kind() != kind) return kRegistrationKindMismatch;
  // The lock is dropped on each pass so that the registering thread can take it and finish. Other
  // threads may insert meanwhile and invalidate the iterator, so the loop uses the symbol pointer
  // copied out earlier.
  while (symbol->state() == SymbolState::kRegistering) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  *out_symbol = symbol;
  return uint32_t(symbol->state());
}

RawModule::RawModule(GuestCpu* cpu) : Module(cpu) {}

RawModule::~RawModule() = default;

// The end is exclusive: an image of 0x100 bytes owns offsets 0 to 0xFF.
bool RawModule::OwnsAddress(uint32_t address) const {
  return address >= low_address_ && address < high_address_;
}

std::unique_ptr<Function> RawModule::MakeFunction(uint32_t address) {
  backend::Backend* backend = cpu_ ? cpu_->backend() : nullptr;
  if (!backend) return nullptr;
  return backend->MakeGuestFunction(this, address);
}

bool RawModule::LoadFile(const std::wstring& path) {
  const std::string utf8_path = WideToUtf8(NormalizePathSeparators(path, L'/'));
  backend::Backend* backend = cpu_ ? cpu_->backend() : nullptr;
  if (!backend || !memory_) {
    LogPrintf(LogLevel::Error, "RawModule::LoadFile %s: no backend to declare the code to",
              utf8_path.c_str());
    return false;
  }
  FILE* file = std::fopen(utf8_path.c_str(), "rb");
  if (!file) {
    LogPrintf(LogLevel::Error, "RawModule::LoadFile unable to open %s", utf8_path.c_str());
    return false;
  }
  // Only a regular file has a length to load (a directory opens, too).
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    LogPrintf(LogLevel::Error, "RawModule::LoadFile unable to read %s", utf8_path.c_str());
    std::fclose(file);
    return false;
  }
  const long length = long(info.st_size);
  const uint32_t base = kLoadAddress;
  BaseHeap* heap = memory_->HeapForAddress(base);
  // Computed in 64 bits because a heap reaching the top of the 32-bit space ends at 0x100000000,
  // which would wrap to 0. For example, a heap at 0x80000000 of size 0x10000000 leaves 0x0E000000
  // bytes from a base of 0x82000000.
  const uint64_t room = heap ? uint64_t(heap->heap_base()) + heap->heap_size() - base : 0;
  if (uint64_t(length) > room) {
    LogPrintf(LogLevel::Error,
              "RawModule::LoadFile image %s of %ld bytes does not fit the %llu bytes at %.8X",
              utf8_path.c_str(), length, static_cast<unsigned long long>(room), base);
    std::fclose(file);
    return false;
  }
  heap->AllocFixed(base, uint32_t(length), 0, kHeapAllocReserveCommit, kHeapProtectReadWrite);
  const size_t read = length ? std::fread(memory_->TranslateVirtual(base), 1, size_t(length), file)
                             : 0;
  // The error flag must be read before fclose, which ends the stream's life.
  const bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (read != size_t(length) || read_error) {
    LogPrintf(LogLevel::Error, "RawModule::LoadFile unable to read %s", utf8_path.c_str());
    return false;
  }

  // Separators were normalized to '/' above, so one search suffices: "roms/test.bin" gives
  // "test.bin". Name and range change only after a complete read, so a failed load keeps the
  // earlier ones.
  const size_t slash = utf8_path.find_last_of('/');
  name_ = slash == std::string::npos ? utf8_path : utf8_path.substr(slash + 1);
  base_address_ = base;
  low_address_ = base;
  high_address_ = base + uint32_t(length);
  backend->DeclareCodeRange(low_address_, high_address_);
  return true;
}

BuiltinModule::BuiltinModule(GuestCpu* cpu) : Module(cpu) {}

BuiltinModule::~BuiltinModule() = default;

// Covers the last 16 addresses; a uint32_t cannot exceed 0xFFFFFFFF, so no upper test is needed.
bool BuiltinModule::OwnsAddress(uint32_t address) const { return address >= 0xFFFFFFF0; }

// Needs no backend, unlike the raw module's version.
std::unique_ptr<Function> BuiltinModule::MakeFunction(uint32_t address) {
  return std::make_unique<BuiltinFunction>(this, address);
}

}  // namespace cvr::cpu
