#pragma once

#include "calvora/cpu/backend/x64/x64_emitter.h"

namespace cvr::cpu::backend::x64 {

// Emits the thunks between host and generated code and places each in the
// code cache with a frame description that names every saved register.
class X64ThunkEmitter : public X64Emitter {
 public:
  // The thunks are small: a page of buffer is plenty (it grows if not).
  static constexpr size_t kThunkBufferSize = 4096;
  X64ThunkEmitter(X64Backend* backend, XbyakAllocator* allocator)
      : X64Emitter(backend, allocator, kThunkBufferSize) {}
  ~X64ThunkEmitter() override;

  // Host -> generated code: (code, context, return address). Saves the
  // host's nonvolatile registers, xmm6-xmm15 included.
  void* EmitEnterGuestThunk();
  // Generated code -> host function(context, r8, r9, r10).
  void* EmitCallHostThunk();
  // Target of every slot without code: resolves rbx's guest address and
  // jumps to the code it answers.
  void* EmitLateBindThunk();
  // What HostResolveFunction answers for an address without code: ud2, so
  // the call stops there instead of jumping to nothing. Every path that
  // reaches it (the late-binding thunk and the resolve calls of generated
  // code) leaves the guest address in ebx, where the fault's reader finds
  // the address that has no code.
  void* EmitResolveFailureStub();

 private:
  void Allocate(UnwindFrame* frame, uint32_t bytes);
  void SaveNonvolatiles(UnwindFrame* frame);
  void RestoreNonvolatiles();
  void EmitThunkProlog(UnwindFrame* frame);
  void EmitThunkEpilog();
};

}  // namespace cvr::cpu::backend::x64
