#pragma once

// Register names at other widths, shared by the scalar integer and float
// families, and the fused multiply-add of the float helpers.

#include <xbyak/xbyak.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "calvora/cpu/backend/x64/x64_op.h"

namespace cvr::cpu::backend::x64 {

inline Xbyak::Reg8 R8(const Xbyak::Reg& r) { return Xbyak::Reg8(r.getIdx()); }
inline Xbyak::Reg16 R16(const Xbyak::Reg& r) { return Xbyak::Reg16(r.getIdx()); }
inline Xbyak::Reg32 R32(const Xbyak::Reg& r) { return Xbyak::Reg32(r.getIdx()); }
inline Xbyak::Reg64 R64(const Xbyak::Reg& r) { return Xbyak::Reg64(r.getIdx()); }

// The register a conditional move writes for an operand: the host has no
// 8-bit form, so I8 and I16 use the 32-bit name.
template <typename OP>
Xbyak::Reg CmovReg(const Xbyak::Reg& r) {
  if constexpr (std::is_same_v<OP, I64Op>) {
    return R64(r);
  } else {
    return R32(r);
  }
}

// Bits of an integer operand.
template <typename OP>
constexpr int kBitsOf = std::is_same_v<OP, I8Op>    ? 8
                        : std::is_same_v<OP, I16Op> ? 16
                        : std::is_same_v<OP, I32Op> ? 32
                                                    : 64;

// A 32-bit immediate (sign-extended by the host's arithmetic forms) as the
// value a mov of the operand's width needs.
template <typename OP>
uint64_t WidthImmediate(uint32_t imm) {
  if constexpr (std::is_same_v<OP, I64Op>) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(imm)));
  } else {
    return imm & static_cast<uint32_t>((uint64_t{1} << kBitsOf<OP>) - 1);
  }
}

// A NaN with its quiet bit set; sign and payload kept.
template <typename F>
F Quieted(F x) {
  using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  constexpr Bits kQuiet = Bits{1} << (std::numeric_limits<F>::digits - 2);
  return std::bit_cast<F>(Bits(std::bit_cast<Bits>(x) | kQuiet));
}

// a * b + c (kSub: a * b - c) with one rounding, answering what the
// sequences answer: the first NaN operand in the guest's order (the
// product's first factor, the addend, the second factor) quieted, its sign
// kept (a NaN c is not negated), and the guest's default NaN for a NaN made
// from numbers. For hosts without the fused instruction, where std::fma is
// done in software.
template <bool kSub, typename F>
F FusedMultiplyAdd(F a, F b, F c) {
  for (F x : {a, c, b}) {
    if (std::isnan(x)) return Quieted(x);
  }
  const F r = std::fma(a, b, kSub ? -c : c);
  return std::isnan(r) ? std::numeric_limits<F>::quiet_NaN() : r;
}

}  // namespace cvr::cpu::backend::x64
