#include "calvora/cpu/backend/x64/x64_thunk_emitter.h"

#include "calvora/cpu/backend/x64/x64_float_mode.h"
#include "calvora/cpu/backend/x64/x64_host_callbacks.h"
#include "calvora/cpu/backend/x64/x64_unwind_data.h"

namespace cvr::cpu::backend::x64 {

namespace {

// Frame of every thunk: home area, then the saved registers from 48; the
// entry thunk keeps two MXCSR words at 32 and xmm6-xmm15 above the saved
// registers. Both sizes are 8 mod 16, so rsp is 16-byte aligned at the
// thunk's own call.
constexpr uint32_t kThunkStackSize = 120;
constexpr uint32_t kEnterStackSize = kThunkStackSize + 10 * 16;
constexpr uint32_t kXmmSaveOffset = kThunkStackSize;
// Above the home area: the host's MXCSR, then the one generated code
// starts with.
constexpr uint32_t kMxcsrSaveOffset = 32;

}  // namespace

X64ThunkEmitter::~X64ThunkEmitter() = default;

// The nine saves of every thunk, in this order, described in `frame`.
void X64ThunkEmitter::SaveNonvolatiles(UnwindFrame* frame) {
  const Xbyak::Reg64 regs[] = {rbx, rcx, rbp, rsi, rdi, r12, r13, r14, r15};
  uint32_t offset = 48;
  for (const Xbyak::Reg64& reg : regs) {
    mov(qword[rsp + offset], reg);
    frame->SaveGpr(static_cast<uint32_t>(getSize()), reg.getIdx(), offset);
    offset += 8;
  }
}

void X64ThunkEmitter::RestoreNonvolatiles() {
  const Xbyak::Reg64 regs[] = {rbx, rcx, rbp, rsi, rdi, r12, r13, r14, r15};
  uint32_t offset = 48;
  for (const Xbyak::Reg64& reg : regs) {
    mov(reg, qword[rsp + offset]);
    offset += 8;
  }
}

void X64ThunkEmitter::Allocate(UnwindFrame* frame, uint32_t bytes) {
  sub(rsp, bytes);
  frame->Allocate(static_cast<uint32_t>(getSize()), bytes);
}

void* X64ThunkEmitter::EmitEnterGuestThunk() {
  UnwindFrame frame;
  mov(qword[rsp + 24], r8);
  mov(qword[rsp + 16], rdx);
  mov(qword[rsp + 8], rcx);
  Allocate(&frame, kEnterStackSize);
  SaveNonvolatiles(&frame);
  for (int i = 0; i < 10; ++i) {
    uint32_t offset = kXmmSaveOffset + 16 * i;
    vmovups(ptr[rsp + offset], Xbyak::Xmm(6 + i));
    frame.SaveXmm(static_cast<uint32_t>(getSize()), 6 + i, offset);
  }
  // Generated code starts in its IEEE mode whatever the host's is, and the
  // host gets its own back.
  vstmxcsr(dword[rsp + kMxcsrSaveOffset]);
  mov(dword[rsp + kMxcsrSaveOffset + 4], kMxcsrIeee);
  vldmxcsr(dword[rsp + kMxcsrSaveOffset + 4]);
  mov(rax, rcx);
  mov(rcx, rdx);
  mov(rdx, r8);
  call(rax);
  vldmxcsr(dword[rsp + kMxcsrSaveOffset]);
  for (int i = 0; i < 10; ++i) vmovups(Xbyak::Xmm(6 + i), ptr[rsp + kXmmSaveOffset + 16 * i]);
  RestoreNonvolatiles();
  add(rsp, kEnterStackSize);
  mov(rcx, qword[rsp + 8]);
  mov(rdx, qword[rsp + 16]);
  mov(r8, qword[rsp + 24]);
  ret();
  return CommitToCache(frame);
}

// rcx and rdx go to the caller's home slots, the rest into the frame.
void X64ThunkEmitter::EmitThunkProlog(UnwindFrame* frame) {
  mov(qword[rsp + 16], rdx);
  mov(qword[rsp + 8], rcx);
  Allocate(frame, kThunkStackSize);
  SaveNonvolatiles(frame);
}

void X64ThunkEmitter::EmitThunkEpilog() {
  RestoreNonvolatiles();
  add(rsp, kThunkStackSize);
  mov(rcx, qword[rsp + 8]);
  mov(rdx, qword[rsp + 16]);
}

void* X64ThunkEmitter::EmitCallHostThunk() {
  UnwindFrame frame;
  EmitThunkProlog(&frame);
  mov(rax, rdx);
  mov(rdx, r8);
  mov(r8, r9);
  mov(r9, r10);
  call(rax);
  EmitThunkEpilog();
  ret();
  return CommitToCache(frame);
}

void* X64ThunkEmitter::EmitLateBindThunk() {
  UnwindFrame frame;
  EmitThunkProlog(&frame);
  mov(rdx, rbx);
  mov(rax, reinterpret_cast<uint64_t>(&HostResolveFunction));
  call(rax);
  EmitThunkEpilog();
  jmp(rax);
  return CommitToCache(frame);
}

void* X64ThunkEmitter::EmitResolveFailureStub() {
  ud2();
  return CommitToCache(UnwindFrame());
}

}  // namespace cvr::cpu::backend::x64
