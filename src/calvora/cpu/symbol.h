#pragma once

#include <cstdint>
#include <string>

namespace cvr::cpu {

class Module;

enum class SymbolKind : uint32_t {
  kFunction = 0,
  kVariable = 1,
};

enum class SymbolState : uint32_t {
  kFresh = 0,
  kRegistering = 1,
  kRegistered = 2,
  kBuilding = 3,
  kBuilt = 4,
  kBroken = 5,
};

// A guest function or variable at one address, owned by its module.
class Symbol {
 public:
  // A new symbol starts in state Building.
  Symbol(SymbolKind kind, Module* module, uint32_t address);
  virtual ~Symbol();
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  SymbolKind kind() const { return kind_; }
  Module* module() const { return module_; }
  SymbolState state() const { return state_; }
  void set_state(SymbolState state) { state_ = state; }
  uint32_t address() const { return address_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

 protected:
  SymbolKind kind_;
  Module* module_;
  SymbolState state_ = SymbolState::kBuilding;
  uint32_t address_;
  std::string name_;
};

}  // namespace cvr::cpu
