/*
 * Brings up the guest CPU from replaceable factories and turns guest addresses into callable
 * functions. A request in ObtainFunction first claims a slot for the address, then registers the
 * function in the module that owns it, has the frontend translate it, and publishes the result in
 * the slot for later requests. Slot states, function states and the module list are guarded by the
 * global lock, but translation itself runs with that lock released. Prepare has to succeed before
 * guest code can be translated, since it installs the frontend and backend.
 */
#include "calvora/cpu/guest_cpu.h"

#include <gflags/gflags.h>

#include <mutex>
#include <thread>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/debugger.h"
#include "calvora/cpu/stack_walker.h"
#include "calvora/memory/memory.h"

DECLARE_string(cpu);

namespace cvr::cpu {
namespace {

using Lock = std::lock_guard<GlobalLock>;

GuestCpuFactories DefaultFactories() {
  GuestCpuFactories factories;
  factories.make_frontend = CreateDefaultFrontend;
  factories.make_backend = CreateDefaultBackend;
  factories.make_stack_walker = CreateDefaultStackWalker;
  return factories;
}

// One set of factories for the whole process, built on first use, so an override made by one test
// stays in force for later GuestCpu objects until it is replaced or reset.
GuestCpuFactories& Factories() {
  static GuestCpuFactories factories = DefaultFactories();
  return factories;
}

}  // namespace

StackWalkerPtr CreateDefaultStackWalker(backend::CodeCache* code_cache) {
  return StackWalker::Create(code_cache);
}

FunctionSlotTable::~FunctionSlotTable() {
  Lock lock(GetGlobalLock());
  slots_.clear();
}

// The thread that receives kCreated owes the slot a final state. Until it stores Available or
// Unavailable, other callers for the same address keep looping here.
SlotState FunctionSlotTable::Acquire(uint32_t address, FunctionSlot** out_slot) {
  std::unique_lock<GlobalLock> lock(GetGlobalLock());
  auto it = slots_.find(address);
  if (it != slots_.end()) {
    FunctionSlot* slot = it->second.get();
    while (slot->state == SlotState::kTranslating) {
      // The lock is dropped between looks because the translating thread needs it to store the
      // final state; holding it while waiting would block both threads.
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
    }
    *out_slot = slot;
    return slot->state;
  }
  // The slot lives on the heap behind a unique_ptr, so the pointer handed out stays valid when
  // later insertions rehash the map.
  auto slot = std::make_unique<FunctionSlot>(
      FunctionSlot{address, 0, SlotState::kTranslating, nullptr});
  *out_slot = slot.get();
  slots_.emplace(address, std::move(slot));
  return SlotState::kCreated;
}

// Unlike Acquire, this neither waits nor creates a slot: an address still being translated gives
// null, just like one nobody has asked for.
FunctionSlot* FunctionSlotTable::FindAvailable(uint32_t address) {
  Lock lock(GetGlobalLock());
  auto it = slots_.find(address);
  if (it == slots_.end() || it->second->state != SlotState::kAvailable) return nullptr;
  return it->second.get();
}

// An empty member falls back to the default factory, not to an override set by an earlier call.
void GuestCpu::SetFactoriesForTesting(GuestCpuFactories factories) {
  GuestCpuFactories& current = Factories();
  GuestCpuFactories defaults = DefaultFactories();
  current.make_frontend = factories.make_frontend ? factories.make_frontend : defaults.make_frontend;
  current.make_backend = factories.make_backend ? factories.make_backend : defaults.make_backend;
  current.make_stack_walker =
      factories.make_stack_walker ? factories.make_stack_walker : defaults.make_stack_walker;
}

void GuestCpu::ResetFactories() { Factories() = DefaultFactories(); }

GuestCpu::GuestCpu(GuestMemory* memory) : memory_(memory) {}

// The builtin module pointer refers into modules_, so it is cleared before the list that owns the
// module. Modules and their functions go before the frontend and backend.
GuestCpu::~GuestCpu() {
  {
    Lock lock(GetGlobalLock());
    builtin_module_ = nullptr;
    modules_.clear();
  }
  frontend_.reset();
  backend_.reset();
}

bool GuestCpu::Prepare() {
  translation_flags_ = 0;
  const GuestCpuFactories& factories = Factories();
  std::unique_ptr<TranslationService> frontend = factories.make_frontend(this);

  // The builtin module is attached before the frontend defines its builtins, because AddBuiltin
  // answers null without it.
  auto builtin_module = std::make_unique<BuiltinModule>(this);
  builtin_module_ = builtin_module.get();
  AttachModule(std::move(builtin_module));

  if (frontend_ || backend_) return false;
  if (!frontend) return false;  // the factory says why

  const std::string cpu_name = FLAGS_cpu;
  if (cpu_name != "x64" && cpu_name != "any") {
    LogPrintf(LogLevel::Error, "GuestCpu::Prepare: unknown cpu backend '%s'", cpu_name.c_str());
    return false;
  }
  std::unique_ptr<backend::Backend> backend = factories.make_backend(this, cpu_name);
  if (!backend) return false;
  if (!backend->Initialize()) return false;

  // The frontend's builtins may look at the backend, so it is in place
  // before they are defined.
  backend_ = std::move(backend);
  // While this call runs, backend() already answers the new backend but frontend() is still null;
  // the frontend is stored once its builtins exist.
  if (!frontend->DefineGlobalLockBuiltins()) {
    frontend.reset();
    backend_.reset();
    return false;
  }
  frontend_ = std::move(frontend);

  stack_walker_ = factories.make_stack_walker(backend_->code_cache());
  if (!stack_walker_) {
    LogPrintf(LogLevel::Error, "Unable to create stack walker");
    // Nobody may go on with a half-made CPU.
    frontend_.reset();
    backend_.reset();
    return false;
  }
  return true;
}

bool GuestCpu::AttachModule(std::unique_ptr<Module> module) {
  Lock lock(GetGlobalLock());
  modules_.push_back(std::move(module));
  return true;
}

// Builtins take successive 4-byte addresses from kFirstBuiltinAddress: the first covers 0xFFFF0000
// up to 0xFFFF0004, the next starts at 0xFFFF0004. An address is used up even when registration
// yields no function.
BuiltinFunction* GuestCpu::AddBuiltin(const std::string& name, BuiltinHandler handler,
                                      void* arg0, void* arg1) {
  if (!builtin_module_) return nullptr;
  Lock lock(GetGlobalLock());
  const uint32_t address = next_builtin_address_;
  next_builtin_address_ += 4;
  Function* function = nullptr;
  builtin_module_->RegisterFunctionAt(address, &function);
  auto* builtin = static_cast<BuiltinFunction*>(function);
  if (!builtin) return nullptr;
  builtin->set_end_address(address + 4);
  builtin->set_name(name);
  builtin->SetupBuiltin(handler, arg0, arg1);
  builtin->set_role(FunctionRole::kHostBuiltin);
  builtin->set_state(SymbolState::kRegistered);
  return builtin;
}

Function* GuestCpu::ObtainFunction(uint32_t address) {
  FunctionSlot* slot = nullptr;
  SlotState state = slot_table_.Acquire(address, &slot);
  if (state == SlotState::kCreated) {
    Function* function = RegisterInOwningModule(address);
    // No lock is held here, so other threads can look up and translate different addresses
    // meanwhile. Any failure is recorded in the slot, which is what makes later requests fail
    // without another attempt.
    if (!function || !EnsureBuilt(function)) {
      Lock lock(GetGlobalLock());
      slot->state = SlotState::kUnavailable;
      return nullptr;
    }
    Lock lock(GetGlobalLock());
    slot->function = function;
    slot->end_address = function->end_address();
    slot->state = SlotState::kAvailable;
    return function;
  }
  if (state == SlotState::kAvailable) return slot->function;
  return nullptr;
}

// The first module in attach order that owns the address decides the answer; later modules are not
// asked, even if it yields no function.
Function* GuestCpu::RegisterInOwningModule(uint32_t address) {
  Lock lock(GetGlobalLock());
  for (const auto& module : modules_) {
    if (!module->OwnsAddress(address)) continue;
    Function* function = nullptr;
    uint32_t code = module->RegisterFunctionAt(address, &function);
    // Only a new registration moves the state to Registered. Resetting a function that was already
    // known would make EnsureBuilt translate it again.
    if (code == kRegistrationNew && function) function->set_state(SymbolState::kRegistered);
    return function;
  }
  return nullptr;
}

bool GuestCpu::EnsureBuilt(Function* function) {
  {
    std::unique_lock<GlobalLock> lock(GetGlobalLock());
    switch (function->state()) {
      case SymbolState::kRegistered:
        // Changing Registered to Building under the lock claims the work, so a second thread
        // arriving now takes the waiting branch instead of translating too.
        function->set_state(SymbolState::kBuilding);
        break;
      case SymbolState::kBuilding:
        // Another thread builds it.
        while (function->state() == SymbolState::kBuilding) {
          lock.unlock();
          std::this_thread::yield();
          lock.lock();
        }
        return function->state() != SymbolState::kBroken;
      // A Built function succeeds at once, and a Broken one fails without a new translation.
      default:
        return function->state() != SymbolState::kBroken;
    }
  }

  bool built = false;
  if (auto* guest_function = dynamic_cast<GuestFunction*>(function)) {
    if (frontend_) {
      built = frontend_->TranslateFunction(guest_function, translation_flags_);
    } else {
      LogPrintf(LogLevel::Error, "GuestCpu::EnsureBuilt %.8X: no frontend", function->address());
    }
  } else {
    built = true;  // host code needs no translation
  }
  Lock lock(GetGlobalLock());
  function->set_state(built ? SymbolState::kBuilt : SymbolState::kBroken);
  return built;
}

}  // namespace cvr::cpu
