#pragma once

#include <cstdint>
#include <memory>

#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/function.h"

namespace cvr::cpu::backend::x64 {

class X64CodeCache;

// Entry into generated code: (machine code, GuestContext, guest return
// address); the code runs with rcx = context, rdx = return address.
using EnterGuestThunkFn = __attribute__((ms_abi))
uint64_t (*)(void* code, void* context, uint64_t return_address);

// The x86-64 code generator: sequence table, register banks, code cache,
// thunks and the guest copy of the vector constants.
class X64Backend : public Backend {
 public:
  explicit X64Backend(GuestCpu* cpu);
  ~X64Backend() override;

  bool Initialize() override;
  void DeclareCodeRange(uint32_t low, uint32_t high) override;
  std::unique_ptr<Assembler> MakeAssembler() override;
  std::unique_ptr<GuestFunction> MakeGuestFunction(Module* module, uint32_t address) override;

  X64CodeCache* x64_code_cache() const { return owned_code_cache_.get(); }
  uint32_t constant_table_address() const { return constant_table_address_; }
  EnterGuestThunkFn enter_guest_thunk() const { return enter_guest_thunk_; }
  const void* call_host_thunk() const { return call_host_thunk_; }
  const void* late_bind_thunk() const { return late_bind_thunk_; }
  // The stub HostResolveFunction answers for an address without code.
  const void* resolve_failure_stub() const { return resolve_failure_stub_; }

 private:
  std::unique_ptr<X64CodeCache> owned_code_cache_;
  uint32_t constant_table_address_ = 0;
  EnterGuestThunkFn enter_guest_thunk_ = nullptr;
  const void* call_host_thunk_ = nullptr;
  const void* late_bind_thunk_ = nullptr;
  const void* resolve_failure_stub_ = nullptr;
};

// A guest function whose machine code lies in the code cache.
class X64Function : public GuestFunction {
 public:
  X64Function(Module* module, uint32_t address);
  ~X64Function() override;

  uint8_t* CodeStart() const override { return machine_code_; }
  size_t CodeLength() const override { return machine_code_length_; }
  void SetupCode(uint8_t* code, size_t length) {
    machine_code_ = code;
    machine_code_length_ = length;
  }

  bool InvokeTranslated(GuestThread* thread, uint32_t return_address) override;

 private:
  uint8_t* machine_code_ = nullptr;
  size_t machine_code_length_ = 0;
};

}  // namespace cvr::cpu::backend::x64
