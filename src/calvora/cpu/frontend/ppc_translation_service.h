#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "calvora/cpu/frontend/guest_context_layout.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/translation_service.h"

namespace cvr::cpu {
class GuestCpu;
struct GuestContext;
}  // namespace cvr::cpu

namespace cvr::cpu::frontend {

class PPCTranslator;

// The PowerPC frontend that GuestCpu owns: binds the emitters once per
// process, defines the global-lock builtins through which translated code
// emulates the machine-state register and the reservation builtins of the
// load-and-reserve and store-conditional instructions, and translates guest
// functions with translators borrowed from a pool.
class PPCTranslationService : public TranslationService {
 public:
  // The global-lock state word holds this while no guest thread holds the
  // global lock through EnterGlobalLock (external interrupts enabled).
  static constexpr uint64_t kInterruptsEnabled = 0x8000;

  explicit PPCTranslationService(GuestCpu* cpu);
  ~PPCTranslationService() override;

  // Adds "CheckGlobalLock", "EnterGlobalLock" and "LeaveGlobalLock", and the
  // reservation builtins "LoadAndReserve" and "StoreConditional" (one of
  // each per access width), through GuestCpu::AddBuiltin. Always true.
  bool DefineGlobalLockBuiltins() override;
  bool TranslateFunction(GuestFunction* function, TranslationFlags flags) override;
  int ReleaseHeldGlobalLock() override;

  // The most recently returned pooled translator, or a new one.
  std::unique_ptr<PPCTranslator> AcquireTranslator();
  void ReleaseTranslator(std::unique_ptr<PPCTranslator> translator);
  size_t pooled_translator_count();
  // The translator on top of the pool (the next to be acquired), or null.
  PPCTranslator* top_pooled_translator();

  const GuestContextLayout& context_layout() const { return *context_layout_; }
  BuiltinFunction* check_global_lock() const { return check_global_lock_; }
  BuiltinFunction* enter_global_lock() const { return enter_global_lock_; }
  BuiltinFunction* leave_global_lock() const { return leave_global_lock_; }
  // Of the access width 4 or 8 (ppc_reservation.h).
  BuiltinFunction* load_and_reserve(uint32_t width) const {
    return load_and_reserve_[width == 8];
  }
  BuiltinFunction* store_conditional(uint32_t width) const {
    return store_conditional_[width == 8];
  }
  int32_t lock_count() const { return lock_hold_.count.load(); }

  // What the global-lock builtins of one service keep: the count of enters
  // not yet left (first, so that its address is the lock count's), and the
  // host thread that holds the lock through them, with how many holds. The
  // depth belongs to the service, not to the thread, so a new machine starts
  // with nothing held whatever an earlier one left.
  struct LockHold {
    std::atomic<int32_t> count{0};
    std::atomic<std::thread::id> owner{};
    int32_t depth = 0;  // changed only by the owner, while it holds the lock
  };

  // The builtin handlers: arg0 is the GlobalLock, arg1 the LockHold.
  __attribute__((ms_abi)) static void CheckGlobalLock(GuestContext* context, void* arg0, void* arg1);
  __attribute__((ms_abi)) static void EnterGlobalLock(GuestContext* context, void* arg0, void* arg1);
  __attribute__((ms_abi)) static void LeaveGlobalLock(GuestContext* context, void* arg0, void* arg1);

  // Whether the emitters have been bound in this process.
  static bool emitters_registered();

 private:
  std::unique_ptr<GuestContextLayout> context_layout_;
  LockHold lock_hold_;
  BuiltinFunction* check_global_lock_ = nullptr;
  BuiltinFunction* enter_global_lock_ = nullptr;
  BuiltinFunction* leave_global_lock_ = nullptr;
  BuiltinFunction* load_and_reserve_[2] = {};
  BuiltinFunction* store_conditional_[2] = {};
  std::mutex pool_mutex_;
  std::vector<std::unique_ptr<PPCTranslator>> pool_;
};

// The frontend GuestCpu's default factory makes.
std::unique_ptr<TranslationService> CreatePPCTranslationService(GuestCpu* cpu);

}  // namespace cvr::cpu::frontend
