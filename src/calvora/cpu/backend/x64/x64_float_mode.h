#pragma once

// The host's floating-point mode in generated code. Scalar float code is
// IEEE, denormals included. The guest's vector unit runs in non-Java mode:
// a denormal input counts as zero of its sign and a denormal result becomes
// zero of its sign, which the host's denormals-are-zero and flush-to-zero
// bits of MXCSR give for every vector float instruction. The emitter sets
// those bits around runs of vector float code and clears them before scalar
// float code, host calls and control transfers, so that every block starts
// and ends in IEEE mode. (The one exception: the branch back of a loop of
// vector float code keeps the mode for its next turn; x64_loop_registers.h.)

#include <cstdint>

namespace cvr::cpu::hir {
struct HIRInstruction;
}  // namespace cvr::cpu::hir

namespace cvr::cpu::backend::x64 {

// MXCSR of generated code: round to nearest, every exception masked.
constexpr uint32_t kMxcsrIeee = 0x1F80;
// The same with flush-to-zero (bit 15) and denormals-are-zero (bit 6).
constexpr uint32_t kMxcsrNonJava = kMxcsrIeee | 0x8000 | 0x0040;

enum class FloatMode : uint8_t {
  kIeee,
  kNonJava,
};

// What an instruction asks of the mode.
enum class FloatModeNeed : uint8_t {
  kEither,   // no float arithmetic (moves, integers, bit operations)
  kIeee,     // scalar float arithmetic, conversions, control transfers
  kNonJava,  // vector float arithmetic
};

// The need of one instruction, from its opcode, its value types and, for
// the element-typed vector operations, its flags. Anything not known to be
// free of float arithmetic needs IEEE mode.
FloatModeNeed FloatModeNeedOf(const hir::HIRInstruction* instr);

}  // namespace cvr::cpu::backend::x64
