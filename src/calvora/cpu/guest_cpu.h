#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "calvora/cpu/function.h"
#include "calvora/cpu/module.h"
#include "calvora/cpu/translation_service.h"
#include "calvora/memory/global_lock.h"

namespace cvr {
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu {

namespace backend {
class Backend;
class CodeCache;
}  // namespace backend

class Debugger;
class StackWalker;

enum class SlotState : uint32_t {
  kCreated = 0,  // answered by FunctionSlotTable::Acquire for a slot it just made
  kTranslating = 1,
  kAvailable = 2,
  kUnavailable = 3,
};

// One guest address that was asked for.
struct FunctionSlot {
  uint32_t address;
  uint32_t end_address;
  SlotState state;
  Function* function;  // not owned
};

// Guest address to slot; changed only under GlobalLock.
class FunctionSlotTable {
 public:
  FunctionSlotTable() = default;
  ~FunctionSlotTable();
  FunctionSlotTable(const FunctionSlotTable&) = delete;
  FunctionSlotTable& operator=(const FunctionSlotTable&) = delete;

  // Answers kCreated for a slot it has just made (state Translating; the
  // caller finishes it), else the slot's state after waiting out another
  // thread's translation.
  SlotState Acquire(uint32_t address, FunctionSlot** out_slot);
  // The slot when it is Available, else null.
  FunctionSlot* FindAvailable(uint32_t address);

 private:
  std::unordered_map<uint32_t, std::unique_ptr<FunctionSlot>> slots_;
};

using StackWalkerPtr = std::unique_ptr<StackWalker>;

// How GuestCpu::Prepare makes its parts. The defaults live in their own
// units; tests put in fakes with GuestCpu::SetFactoriesForTesting.
struct GuestCpuFactories {
  std::function<std::unique_ptr<TranslationService>(GuestCpu*)> make_frontend;
  // Called with the value of flag `cpu`; null means no backend for it.
  std::function<std::unique_ptr<backend::Backend>(GuestCpu*, const std::string&)> make_backend;
  std::function<StackWalkerPtr(backend::CodeCache*)> make_stack_walker;
};

// The default factories. The frontend and backend defaults each live in a
// unit of their own (default_frontend.cc, default_backend.cc).
std::unique_ptr<TranslationService> CreateDefaultFrontend(GuestCpu* cpu);
std::unique_ptr<backend::Backend> CreateDefaultBackend(GuestCpu* cpu, const std::string& name);
StackWalkerPtr CreateDefaultStackWalker(backend::CodeCache* code_cache);

// Ties the runtime together: owns the frontend, the backend, the modules,
// the slot table and the stack walker, and answers which callable function
// lives at a guest address, translating it on first use.
class GuestCpu {
 public:
  static constexpr uint32_t kFirstBuiltinAddress = 0xFFFF0000;

  explicit GuestCpu(GuestMemory* memory);
  ~GuestCpu();
  GuestCpu(const GuestCpu&) = delete;
  GuestCpu& operator=(const GuestCpu&) = delete;

  // Replaces the factories used by later Prepare calls (members left empty
  // keep the defaults); ResetFactories puts the defaults back.
  static void SetFactoriesForTesting(GuestCpuFactories factories);
  static void ResetFactories();

  // Makes the frontend, the builtin module, the backend chosen by flag
  // `cpu` and the stack walker. False when any of them fails; the CPU then
  // has no backend and no frontend.
  bool Prepare();

  bool AttachModule(std::unique_ptr<Module> module);
  BuiltinFunction* AddBuiltin(const std::string& name, BuiltinHandler handler, void* arg0,
                              void* arg1);
  // The built function at the address, or null (then and on every later
  // request) when no module owns it or it cannot be translated.
  Function* ObtainFunction(uint32_t address);
  Function* RegisterInOwningModule(uint32_t address);
  bool EnsureBuilt(Function* function);

  GuestMemory* memory() const { return memory_; }
  Debugger* debugger() const { return debugger_; }
  StackWalker* stack_walker() const { return stack_walker_.get(); }
  TranslationFlags translation_flags() const { return translation_flags_; }
  void set_translation_flags(TranslationFlags flags) { translation_flags_ = flags; }
  TranslationService* frontend() const { return frontend_.get(); }
  backend::Backend* backend() const { return backend_.get(); }
  FunctionSlotTable& slot_table() { return slot_table_; }
  const std::vector<std::unique_ptr<Module>>& modules() const { return modules_; }
  BuiltinModule* builtin_module() const { return builtin_module_; }

 private:
  GuestMemory* memory_;
  Debugger* debugger_ = nullptr;
  StackWalkerPtr stack_walker_;
  TranslationFlags translation_flags_ = 0;
  std::unique_ptr<TranslationService> frontend_;
  std::unique_ptr<backend::Backend> backend_;
  FunctionSlotTable slot_table_;
  std::vector<std::unique_ptr<Module>> modules_;
  BuiltinModule* builtin_module_ = nullptr;
  uint32_t next_builtin_address_ = kFirstBuiltinAddress;
};

}  // namespace cvr::cpu
