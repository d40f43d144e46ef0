// Integer add, subtract, negate and add with carry.

#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/backend/x64/x64_zero_extension.h"

namespace cvr::cpu::backend::x64 {
namespace {

// A sum into a register that holds neither source is one lea (32 and 64
// bits; it leaves the flags, which nothing reads after an add).
template <typename VI>
bool AddWithLea(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  if constexpr (std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>) {
    // Two constants leave no register to serve as a base, so they go on to the general pattern.
    if (i.src1.is_constant && i.src2.is_constant) return false;
    const T& k = i.src1.is_constant ? i.src1 : i.src2;
    const T& r = i.src1.is_constant ? i.src2 : i.src1;
    // A destination that already holds a source is refused here and below at the second register:
    // a plain add in place does that sum.
    if (i.dest == r) return false;
    if (!k.is_constant) {
      if (i.dest == k) return false;
      // Addresses are formed from 64-bit registers even for I32. The lea then keeps the low 32
      // bits of the sum, so 0x80000000 + 0x80000001 gives 1, as a 32-bit add would.
      e.lea(i.dest.reg, e.ptr[R64(r.reg) + R64(k.reg)]);
      return true;
    }
    // A displacement is 32 bits, sign-extended. An I64 constant such as 2^32 has no such form and
    // is left to the general pattern.
    if (!k.FitsSignedImm32()) return false;
    e.lea(i.dest.reg, e.ptr[R64(r.reg) + static_cast<int32_t>(Imm32(k))]);
    return true;
  }
  return false;
}

// The add of AddsInLow32: add or lea into the 32-bit register.
template <typename VI>
bool AddInLow32(X64Emitter& e, const VI& i) {
  if constexpr (std::is_same_v<typename VI::DestType, I64Op>) {
    if (!AddsInLow32(e, i.instr)) return false;
    const Xbyak::Reg32 d = R32(i.dest.reg);
    if (i.src1.is_constant || i.src2.is_constant) {
      const I64Op& k = i.src1.is_constant ? i.src1 : i.src2;
      const I64Op& r = i.src1.is_constant ? i.src2 : i.src1;
      // The low half of a sum depends only on the low halves of its terms, so the constant may be
      // cut to 32 bits without a range check: 0x1FFFFFFFF becomes -1, and adding either gives the
      // same low 32 bits.
      const auto low = static_cast<int32_t>(static_cast<uint32_t>(k.constant()));
      if (i.dest == r) {
        e.add(d, static_cast<uint32_t>(low));
      } else {
        e.lea(d, e.ptr[R64(r.reg) + low]);
      }
    } else if (i.dest == i.src1) {
      e.add(d, R32(i.src2.reg));
    } else if (i.dest == i.src2) {
      e.add(d, R32(i.src1.reg));
    } else {
      e.lea(d, e.ptr[R64(i.src1.reg) + R64(i.src2.reg)]);
    }
    return true;
  }
  return false;
}

// The attempts run from the most specific to the most general, and the first that returns true
// ends the body. AddInLow32 has to come before AddWithLea, which would otherwise take an I64 sum
// into a third register and emit the 64-bit form.
template <typename VI>
bool AddIntBody(X64Emitter& e, const VI& i) {
  auto add = [](X64Emitter& e, const auto& d, const auto& s) { e.add(d, s); };
  if (OperatesInContext(e, i.instr) || EmitOpOnFoldedField(e, i, add) || AddInLow32(e, i) ||
      AddWithLea(e, i)) {
    return true;
  }
  EmitCommutativeIntegerOp(e, i, add);
  return true;
}

// The same attempts as for add, except that operand order matters: a lea can subtract a constant
// but not a register, so only a constant src2 takes that way. Subtracting 2 becomes a displacement
// of -2. INT32_MIN is excluded because its negation, 2^31, is not a signed 32-bit value.
template <typename VI>
bool SubIntBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  auto sub = [](X64Emitter& e, const auto& d, const auto& s) { e.sub(d, s); };
  if (OperatesInContext(e, i.instr) || EmitOpOnFoldedField(e, i, sub)) return true;
  if constexpr (std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>) {
    // src1 - k into another register: lea with -k.
    if (!i.src1.is_constant && i.src2.is_constant && !(i.dest == i.src1) &&
        i.src2.FitsSignedImm32() && static_cast<int32_t>(Imm32(i.src2)) != INT32_MIN) {
      e.lea(i.dest.reg, e.ptr[R64(i.src1.reg) - static_cast<int32_t>(Imm32(i.src2))]);
      return true;
    }
  }
  EmitOrderedIntegerOp(e, i, sub);
  return true;
}

// Negation wraps at the width of the type, so the I8 value -128 stays -128.
template <typename VI>
bool NegIntBody(X64Emitter& e, const VI& i) {
  EmitInPlaceUnaryOp(e, i, [](X64Emitter& e, const auto& d) { e.neg(d); });
  return true;
}

// dest = src1 + src2 + (src3 & 1). The carry flag is set first; the moves
// the pattern may add before the adc leave the flags alone.
template <typename VI>
bool AddCarryBody(X64Emitter& e, const VI& i) {
  // A constant carry is tested as a whole, so 2 carries, while a register carry counts by its bit
  // 0 alone, so 2 does not.
  if (i.src3.is_constant) {
    if (i.src3.constant() != 0) {
      e.stc();
    } else {
      e.clc();
    }
  } else {
    // ah cannot be encoded next to a register that needs a REX prefix.
    if (i.src3.reg.getIdx() < 4) {
      e.mov(e.ah, i.src3.reg);
    } else {
      e.mov(e.al, i.src3.reg);
      e.mov(e.ah, e.al);
    }
    // sahf copies bit 0 of ah into the carry flag. The path through ah overwrites part of rax, so
    // rax must hold nothing live here.
    e.sahf();
  }
  EmitCommutativeIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) { e.adc(d, s); });
  return true;
}

// The carry operand is an I8 whatever the width of the sum.
template <typename T>
using WithCarry = VariantInstr<T, T, T, I8Op>;

}  // namespace

// Each of the four opcodes is bound for the four integer widths, 16 variants in all, the number
// the binding test counts for this family. Float and vector forms of add, sub and neg are not
// bound here.
void BindAddSequences(SequenceBinder& binder) {
  using hir::HIROpcode;
  binder.Bind(HIROpcode::Add, &AddIntBody<Binary<I8Op>>);
  binder.Bind(HIROpcode::Add, &AddIntBody<Binary<I16Op>>);
  binder.Bind(HIROpcode::Add, &AddIntBody<Binary<I32Op>>);
  binder.Bind(HIROpcode::Add, &AddIntBody<Binary<I64Op>>);
  binder.Bind(HIROpcode::Sub, &SubIntBody<Binary<I8Op>>);
  binder.Bind(HIROpcode::Sub, &SubIntBody<Binary<I16Op>>);
  binder.Bind(HIROpcode::Sub, &SubIntBody<Binary<I32Op>>);
  binder.Bind(HIROpcode::Sub, &SubIntBody<Binary<I64Op>>);
  binder.Bind(HIROpcode::Neg, &NegIntBody<VariantInstr<I8Op, I8Op>>);
  binder.Bind(HIROpcode::Neg, &NegIntBody<VariantInstr<I16Op, I16Op>>);
  binder.Bind(HIROpcode::Neg, &NegIntBody<VariantInstr<I32Op, I32Op>>);
  binder.Bind(HIROpcode::Neg, &NegIntBody<VariantInstr<I64Op, I64Op>>);
  binder.Bind(HIROpcode::AddCarry, &AddCarryBody<WithCarry<I8Op>>);
  binder.Bind(HIROpcode::AddCarry, &AddCarryBody<WithCarry<I16Op>>);
  binder.Bind(HIROpcode::AddCarry, &AddCarryBody<WithCarry<I32Op>>);
  binder.Bind(HIROpcode::AddCarry, &AddCarryBody<WithCarry<I64Op>>);
}

}  // namespace cvr::cpu::backend::x64
