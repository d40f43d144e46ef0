/*
 * Sets up the PowerPC frontend, lends translators to TranslateFunction from a mutex-guarded pool,
 * and implements the builtins with which guest code takes and leaves the global lock. The lock
 * handlers receive the address of lock_hold_, so they and ReleaseHeldGlobalLock work on the same
 * record. Its owner, depth and count are changed only by a thread that holds the global lock, and
 * the order of steps below preserves that.
 */
#include "calvora/cpu/frontend/ppc_translation_service.h"

#include "calvora/base/logging.h"
#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_reservation.h"
#include "calvora/cpu/frontend/ppc_translator.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/global_lock.h"

namespace cvr::cpu::frontend {

namespace {

// Set before the first registration routine runs; never cleared. The first
// service must be constructed before any other thread constructs one.
bool emitters_registered_ = false;

}  // namespace

std::unique_ptr<TranslationService> CreatePPCTranslationService(GuestCpu* cpu) {
  return std::make_unique<PPCTranslationService>(cpu);
}

PPCTranslationService::PPCTranslationService(GuestCpu* cpu) : TranslationService(cpu) {
  if (!emitters_registered_) {
    emitters_registered_ = true;
    RegisterAltivecEmitters();
    RegisterIntegerEmitters();
    RegisterControlEmitters();
    RegisterFloatEmitters();
    RegisterMemoryEmitters();
  }
  context_layout_ = std::make_unique<GuestContextLayout>();
}

PPCTranslationService::~PPCTranslationService() {
  // Holds left by guest code die with the machine that took them.
  ReleaseHeldGlobalLock();
  std::lock_guard<std::mutex> lock(pool_mutex_);
  pool_.clear();
}

bool PPCTranslationService::emitters_registered() { return emitters_registered_; }

// The tests expect the three lock builtins at the first builtin addresses, so they must be added
// first and in this order. The handlers keep a pointer to lock_hold_ and must not run once the
// service is gone.
bool PPCTranslationService::DefineGlobalLockBuiltins() {
  GlobalLock* global_lock = &GetGlobalLock();
  void* count = &lock_hold_;
  check_global_lock_ = cpu_->AddBuiltin("CheckGlobalLock", &CheckGlobalLock, global_lock, count);
  enter_global_lock_ = cpu_->AddBuiltin("EnterGlobalLock", &EnterGlobalLock, global_lock, count);
  leave_global_lock_ = cpu_->AddBuiltin("LeaveGlobalLock", &LeaveGlobalLock, global_lock, count);
  // The width is passed as the value of arg0, not through a pointer to it. Width 4 goes to slot 0
  // and 8 to slot 1, matching the accessors.
  for (uintptr_t width : {4, 8}) {
    auto* arg = reinterpret_cast<void*>(width);
    load_and_reserve_[width == 8] =
        cpu_->AddBuiltin("LoadAndReserve", &LoadAndReserve, arg, nullptr);
    store_conditional_[width == 8] =
        cpu_->AddBuiltin("StoreConditional", &StoreConditional, arg, nullptr);
  }
  return true;
}

// While it works, the translator is out of the pool and pool_mutex_ is free, so a concurrent or
// nested translation gets a different one. It is returned also when translation fails.
bool PPCTranslationService::TranslateFunction(GuestFunction* function, TranslationFlags flags) {
  std::unique_ptr<PPCTranslator> translator = AcquireTranslator();
  const bool result = translator->Translate(function, flags);
  ReleaseTranslator(std::move(translator));
  return result;
}

std::unique_ptr<PPCTranslator> PPCTranslationService::AcquireTranslator() {
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    if (!pool_.empty()) {
      std::unique_ptr<PPCTranslator> translator = std::move(pool_.back());
      pool_.pop_back();
      return translator;
    }
  }
  return std::make_unique<PPCTranslator>(this);
}

void PPCTranslationService::ReleaseTranslator(std::unique_ptr<PPCTranslator> translator) {
  std::lock_guard<std::mutex> lock(pool_mutex_);
  pool_.push_back(std::move(translator));
}

size_t PPCTranslationService::pooled_translator_count() {
  std::lock_guard<std::mutex> lock(pool_mutex_);
  return pool_.size();
}

PPCTranslator* PPCTranslationService::top_pooled_translator() {
  std::lock_guard<std::mutex> lock(pool_mutex_);
  return pool_.empty() ? nullptr : pool_.back().get();
}

int PPCTranslationService::ReleaseHeldGlobalLock() {
  LockHold& hold = lock_hold_;
  if (hold.owner.load() != std::this_thread::get_id()) return 0;
  int released = hold.depth;
  // The record is cleared while the lock is still held: after the last unlock another thread may
  // enter, and a late store would erase its owner and depth. After two enters, depth and count
  // drop from 2 to 0 and the loop unlocks twice.
  hold.depth = 0;
  hold.owner.store(std::thread::id());
  hold.count.fetch_sub(released);
  GlobalLock& global_lock = GetGlobalLock();
  for (int i = 0; i < released; ++i) global_lock.unlock();
  return released;
}

void PPCTranslationService::CheckGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  auto* global_lock = static_cast<GlobalLock*>(arg0);
  auto* hold = static_cast<LockHold*>(arg1);
  // Waits while another thread holds the lock. Once it is taken, a nonzero count can only come
  // from the calling thread's own enters, so the state becomes 0 just for a caller that holds the
  // lock through this service.
  std::lock_guard<GlobalLock> lock(*global_lock);
  context->global_lock_state = hold->count.load() == 0 ? kInterruptsEnabled : 0;
}

void PPCTranslationService::EnterGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  (void)context;
  auto* hold = static_cast<LockHold*>(arg1);
  static_cast<GlobalLock*>(arg0)->lock();
  hold->count.fetch_add(1);
  // Only one thread holds the lock, so the depth is that thread's.
  hold->owner.store(std::this_thread::get_id());
  ++hold->depth;
}

void PPCTranslationService::LeaveGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  (void)context;
  auto* hold = static_cast<LockHold*>(arg1);
  // A thread that holds nothing through this service must not unlock a
  // mutex it may not own: the leave is ignored.
  if (hold->owner.load() != std::this_thread::get_id() || hold->depth <= 0) return;
  // The owner stays while outer holds remain, and is cleared before the unlock; afterwards the
  // store could overwrite the owner set by the next thread to enter.
  if (--hold->depth == 0) hold->owner.store(std::thread::id());
  hold->count.fetch_sub(1);
  static_cast<GlobalLock*>(arg0)->unlock();
}

}  // namespace cvr::cpu::frontend
