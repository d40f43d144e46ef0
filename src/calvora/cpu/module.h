#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "calvora/cpu/function.h"
#include "calvora/cpu/symbol.h"

namespace cvr {
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu {

class GuestCpu;

// Registration codes: 0 a new symbol was made, 5 a symbol of the other kind
// holds the address; any other value is the existing symbol's state.
constexpr uint32_t kRegistrationNew = 0;
constexpr uint32_t kRegistrationKindMismatch = 5;

// A range of guest addresses and the symbols found in it.
class Module {
 public:
  explicit Module(GuestCpu* cpu);
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual const std::string& ModuleName() const = 0;
  virtual bool OwnsAddress(uint32_t address) const;
  virtual uint32_t RegisterFunctionAt(uint32_t address, Function** out_function);
  virtual uint32_t RegisterVariableAt(uint32_t address, Symbol** out_symbol);

  GuestCpu* cpu() const { return cpu_; }
  GuestMemory* memory() const { return memory_; }
  // The symbol at the address, or null.
  Symbol* LookupSymbol(uint32_t address) const;
  const std::vector<std::unique_ptr<Symbol>>& symbols() const { return symbol_list_; }

 protected:
  virtual std::unique_ptr<Function> MakeFunction(uint32_t address) = 0;

  GuestCpu* cpu_;
  GuestMemory* memory_;

 private:
  uint32_t RegisterSymbol(uint32_t address, SymbolKind kind, Symbol** out_symbol);

  std::unordered_map<uint32_t, Symbol*> symbol_map_;
  std::vector<std::unique_ptr<Symbol>> symbol_list_;
};

// A flat image loaded at a fixed guest address.
class RawModule : public Module {
 public:
  static constexpr uint32_t kLoadAddress = 0x80000000;

  explicit RawModule(GuestCpu* cpu);
  ~RawModule() override;

  // Loads the file at 0x80000000 and declares its range to the backend as
  // code. False (logged) when the file cannot be read, the image does not
  // fit its heap, or the CPU has no backend.
  bool LoadFile(const std::wstring& path);

  const std::string& ModuleName() const override { return name_; }
  bool OwnsAddress(uint32_t address) const override;

  uint32_t base_address() const { return base_address_; }
  uint32_t low_address() const { return low_address_; }
  uint32_t high_address() const { return high_address_; }

 protected:
  std::unique_ptr<Function> MakeFunction(uint32_t address) override;

 private:
  std::string name_;
  uint32_t base_address_ = 0;
  uint32_t low_address_ = 0;
  uint32_t high_address_ = 0;
};

// The module of the host builtins, named "builtin".
class BuiltinModule : public Module {
 public:
  explicit BuiltinModule(GuestCpu* cpu);
  ~BuiltinModule() override;

  const std::string& ModuleName() const override { return name_; }
  bool OwnsAddress(uint32_t address) const override;

 protected:
  std::unique_ptr<Function> MakeFunction(uint32_t address) override;

 private:
  std::string name_ = "builtin";
};

}  // namespace cvr::cpu
