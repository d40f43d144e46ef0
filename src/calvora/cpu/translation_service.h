#pragma once

#include "calvora/cpu/function.h"

namespace cvr::cpu {

class GuestCpu;

// The frontend that GuestCpu owns: it defines its builtins once the backend
// is up and translates guest functions on request.
class TranslationService {
 public:
  explicit TranslationService(GuestCpu* cpu) : cpu_(cpu) {}
  virtual ~TranslationService() = default;
  TranslationService(const TranslationService&) = delete;
  TranslationService& operator=(const TranslationService&) = delete;

  // Registers the frontend's builtins through GuestCpu::AddBuiltin.
  virtual bool DefineGlobalLockBuiltins() = 0;
  // Translates the function into host code placed by the backend.
  virtual bool TranslateFunction(GuestFunction* function, TranslationFlags flags) = 0;
  // Gives back what the calling thread still holds of the global lock
  // through this frontend's builtins (guest code that entered it and never
  // left); answers how many holds it released.
  virtual int ReleaseHeldGlobalLock() { return 0; }

  GuestCpu* cpu() const { return cpu_; }

 protected:
  GuestCpu* cpu_;
};

}  // namespace cvr::cpu
