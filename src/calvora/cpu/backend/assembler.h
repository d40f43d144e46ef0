#pragma once

#include "calvora/cpu/function.h"

namespace cvr::cpu::hir {
class HIRBuilder;
}  // namespace cvr::cpu::hir

namespace cvr::cpu::backend {

class Backend;

// Turns one optimised HIR function into placed host code. One per translator.
class Assembler {
 public:
  explicit Assembler(Backend* backend) : backend_(backend) {}
  virtual ~Assembler() = default;
  Assembler(const Assembler&) = delete;
  Assembler& operator=(const Assembler&) = delete;

  virtual bool Initialize() { return true; }
  // Called at the start of every translation.
  virtual void Reset() {}
  // Assembles the builder's HIR into the function. `listings` (may be null)
  // passes to the assembler with the call: stored in the function on
  // success, freed on failure.
  virtual bool Assemble(GuestFunction* function, hir::HIRBuilder* builder,
                        TranslationFlags flags, FunctionListings* listings) = 0;

  Backend* backend() const { return backend_; }

 protected:
  Backend* backend_;
};

}  // namespace cvr::cpu::backend
