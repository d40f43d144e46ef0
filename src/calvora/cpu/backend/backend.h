#pragma once

#include <cstdint>
#include <memory>

#include "calvora/cpu/backend/target_description.h"

namespace cvr::cpu {
class GuestCpu;
class GuestFunction;
class Module;
}  // namespace cvr::cpu

namespace cvr::cpu::backend {

class Assembler;
class CodeCache;

// The code generator that GuestCpu owns.
class Backend {
 public:
  explicit Backend(GuestCpu* cpu);
  virtual ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  virtual bool Initialize();
  // Per-thread data for a new GuestThread; the base has none.
  virtual void* AllocThreadData();
  virtual void FreeThreadData(void* data);
  // Makes guest addresses [low, high) callable as code.
  virtual void DeclareCodeRange(uint32_t low, uint32_t high) = 0;
  // A new assembler for one translator, which owns it.
  virtual std::unique_ptr<Assembler> MakeAssembler() = 0;
  // A new guest function for the module, which owns it.
  virtual std::unique_ptr<GuestFunction> MakeGuestFunction(Module* module, uint32_t address) = 0;

  GuestCpu* cpu() const { return cpu_; }
  TargetDescription& target_description() { return target_description_; }
  const TargetDescription& target_description() const { return target_description_; }
  // Not owned by the base; null until the concrete backend initialises it.
  CodeCache* code_cache() const { return code_cache_; }

 protected:
  GuestCpu* cpu_;
  TargetDescription target_description_;
  CodeCache* code_cache_ = nullptr;
};

}  // namespace cvr::cpu::backend
