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

// How many EnterGlobalLock calls of this host thread are not yet left: a
// leave without a matching enter must not unlock a mutex the thread does
// not hold.
thread_local int32_t global_lock_depth_ = 0;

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
  std::lock_guard<std::mutex> lock(pool_mutex_);
  pool_.clear();
}

bool PPCTranslationService::emitters_registered() { return emitters_registered_; }

bool PPCTranslationService::DefineGlobalLockBuiltins() {
  GlobalLock* global_lock = &GetGlobalLock();
  void* count = &lock_count_;
  check_global_lock_ = cpu_->AddBuiltin("CheckGlobalLock", &CheckGlobalLock, global_lock, count);
  enter_global_lock_ = cpu_->AddBuiltin("EnterGlobalLock", &EnterGlobalLock, global_lock, count);
  leave_global_lock_ = cpu_->AddBuiltin("LeaveGlobalLock", &LeaveGlobalLock, global_lock, count);
  for (uintptr_t width : {4, 8}) {
    auto* arg = reinterpret_cast<void*>(width);
    load_and_reserve_[width == 8] = cpu_->AddBuiltin("LoadAndReserve", &LoadAndReserve, arg, nullptr);
    store_conditional_[width == 8] =
        cpu_->AddBuiltin("StoreConditional", &StoreConditional, arg, nullptr);
  }
  return true;
}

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

void PPCTranslationService::CheckGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  auto* global_lock = static_cast<GlobalLock*>(arg0);
  auto* count = static_cast<std::atomic<int32_t>*>(arg1);
  std::lock_guard<GlobalLock> lock(*global_lock);
  context->global_lock_state = count->load() == 0 ? kInterruptsEnabled : 0;
}

void PPCTranslationService::EnterGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  (void)context;
  static_cast<GlobalLock*>(arg0)->lock();
  static_cast<std::atomic<int32_t>*>(arg1)->fetch_add(1);
  ++global_lock_depth_;
}

void PPCTranslationService::LeaveGlobalLock(GuestContext* context, void* arg0, void* arg1) {
  (void)context;
  if (global_lock_depth_ <= 0) return;  // never entered on this thread: ignore
  --global_lock_depth_;
  static_cast<std::atomic<int32_t>*>(arg1)->fetch_sub(1);
  static_cast<GlobalLock*>(arg0)->unlock();
}

}  // namespace cvr::cpu::frontend
