#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvr::cpu::backend::x64 {

// What one prolog instruction does to the frame, for the host unwinder.
enum class UnwindOp : uint8_t {
  kAllocate,  // sub rsp, amount
  kPush,      // push reg
  kSaveGpr,   // mov [rsp + amount], reg (64-bit register)
  kSaveXmm,   // movaps/movups [rsp + amount], xmm reg
};

// One prolog step. `code_offset` is the offset (from the start of the placed
// code) of the first byte after the instruction: the step holds from there.
// `reg` is the register's encoding number (rax 0, rcx 1, rdx 2, rbx 3,
// rsp 4, rbp 5, rsi 6, rdi 7, r8-r15 8-15; xmm0-xmm15 0-15), which is also
// Xbyak's `getIdx()`. For saves `amount` is the offset from rsp as it is at
// that point of the prolog.
struct UnwindStep {
  uint32_t code_offset;
  UnwindOp op;
  uint8_t reg;
  uint32_t amount;
};

// The frame a piece of placed code sets up, step by step in code order.
// Code without steps runs on the caller's frame (only the return address
// on the stack). Only the prolog is described: the unwinder is asked about
// frames that are inside a call, which is always after the prolog and
// before the epilog.
class UnwindFrame {
 public:
  // The prolog of every emitted function: `sub rsp, stack_size` first, in
  // its 4-byte form below 128 and its 7-byte form otherwise; nothing for 0.
  static UnwindFrame ForStackSize(uint32_t stack_size);

  UnwindFrame& Allocate(uint32_t code_offset, uint32_t bytes);
  UnwindFrame& Push(uint32_t code_offset, int gpr);
  UnwindFrame& SaveGpr(uint32_t code_offset, int gpr, uint32_t rsp_offset);
  UnwindFrame& SaveXmm(uint32_t code_offset, int xmm, uint32_t rsp_offset);

  const std::vector<UnwindStep>& steps() const { return steps_; }

 private:
  std::vector<UnwindStep> steps_;
};

// Bytes of the .eh_frame image (CIE, one FDE, a 4-byte zero terminator)
// that describes `frame`; a multiple of 4.
size_t EhFrameImageSize(const UnwindFrame& frame);

// Writes that image at `dest` (EhFrameImageSize bytes) for code placed at
// `code_address` with `code_size` bytes. The FDE's code address is
// relative to where the image lies, so it must be written in place.
void WriteEhFrameImage(uint8_t* dest, uintptr_t code_address, size_t code_size,
                       const UnwindFrame& frame);

}  // namespace cvr::cpu::backend::x64
