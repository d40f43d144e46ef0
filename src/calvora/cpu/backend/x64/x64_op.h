#pragma once

// The typed view of one HIR instruction that an emit body receives: its
// sequence key, the operand records I8Op..V128Op and VariantInstr.

#include <xbyak/xbyak.h>

#include <cstdint>
#include <type_traits>

#include "calvora/base/vec128.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"
#include "calvora/cpu/hir/value.h"

namespace cvr::cpu {
class Function;
}  // namespace cvr::cpu

namespace cvr::cpu::backend::x64 {

// What one key slot holds; a value slot is 4 + the value's HIRTypeCode.
enum class SequenceOperandKind : uint32_t {
  None = 0,
  Label = 1,
  Offset = 2,
  Symbol = 3,
  I8 = 4,
  I16 = 5,
  I32 = 6,
  I64 = 7,
  F32 = 8,
  F64 = 9,
  V128 = 10,
};

// Opcode number in bits 0-7, then five bits per slot: destination,
// operands 1, 2 and 3.
using SequenceKey = uint32_t;

constexpr SequenceKey MakeSequenceKey(uint32_t opcode, SequenceOperandKind dest,
                                      SequenceOperandKind src1 = SequenceOperandKind::None,
                                      SequenceOperandKind src2 = SequenceOperandKind::None,
                                      SequenceOperandKind src3 = SequenceOperandKind::None) {
  return (opcode & 0xFF) | (static_cast<uint32_t>(dest) << 8) |
         (static_cast<uint32_t>(src1) << 13) | (static_cast<uint32_t>(src2) << 18) |
         (static_cast<uint32_t>(src3) << 23);
}
constexpr SequenceKey MakeSequenceKey(hir::HIROpcode opcode, SequenceOperandKind dest,
                                      SequenceOperandKind src1 = SequenceOperandKind::None,
                                      SequenceOperandKind src2 = SequenceOperandKind::None,
                                      SequenceOperandKind src3 = SequenceOperandKind::None) {
  return MakeSequenceKey(static_cast<uint32_t>(opcode), dest, src1, src2, src3);
}

// The key of an instruction as it stands (opcode and the types of its values).
SequenceKey MakeSequenceKey(const hir::HIRInstruction* instr);

// Operand records. OpBase and Op carry no data; Op fixes the slot kind.
struct OpBase {};

template <typename T, SequenceOperandKind K>
struct Op : OpBase {
  static constexpr SequenceOperandKind kKind = K;
};

// A slot the opcode does not use.
struct VoidOp : Op<VoidOp, SequenceOperandKind::None> {};
struct LabelOp : Op<LabelOp, SequenceOperandKind::Label> {
  hir::HIRLabel* value = nullptr;
};
struct OffsetOp : Op<OffsetOp, SequenceOperandKind::Offset> {
  uint64_t value = 0;
};
struct SymbolOp : Op<SymbolOp, SequenceOperandKind::Symbol> {
  cvr::cpu::Function* value = nullptr;
};

// Common part of the value records, so that records of different widths
// can be compared (ebx and rbx are the same operand).
struct ValueOpBase {
  const hir::HIRValue* value = nullptr;
  bool is_constant = false;

  virtual ~ValueOpBase() = default;
  // Whether the constant can be given as a sign-extended 32-bit immediate.
  virtual bool FitsSignedImm32() const { return true; }
  virtual const Xbyak::Reg& base_reg() const = 0;
  virtual bool is_vector_constant() const { return false; }

  // Equal: the same constant (the 64-bit field; both halves for V128), or
  // two registers with the same number. A constant never equals a register.
  bool IsSameAs(const ValueOpBase& other) const {
    if (is_constant != other.is_constant) return false;
    if (is_constant) {
      const hir::HIRConstant& a = value->constant;
      const hir::HIRConstant& b = other.value->constant;
      if (a.u64 != b.u64) return false;
      if (is_vector_constant() || other.is_vector_constant()) {
        return a.v128.u64[1] == b.v128.u64[1];
      }
      return true;
    }
    return base_reg().getIdx() == other.base_reg().getIdx();
  }
  // This operand lives in the register (of any width).
  bool IsInRegister(const Xbyak::Reg& r) const {
    return !is_constant && base_reg().getIdx() == r.getIdx();
  }
};

template <typename T, SequenceOperandKind K, typename REG, typename CONST>
struct ValueOp : Op<T, K>, ValueOpBase {
  using RegType = REG;
  using ConstType = CONST;

  // Register 0 of the class until loaded; constants keep it.
  REG reg = REG(0);

  const Xbyak::Reg& base_reg() const override { return reg; }

  // The constant of the value in the record's type.
  CONST constant() const {
    const hir::HIRConstant& c = value->constant;
    if constexpr (std::is_same_v<CONST, int8_t>) {
      return c.i8;
    } else if constexpr (std::is_same_v<CONST, int16_t>) {
      return c.i16;
    } else if constexpr (std::is_same_v<CONST, int32_t>) {
      return c.i32;
    } else if constexpr (std::is_same_v<CONST, int64_t>) {
      return c.i64;
    } else if constexpr (std::is_same_v<CONST, float>) {
      return c.f32;
    } else if constexpr (std::is_same_v<CONST, double>) {
      return c.f64;
    } else {
      return c.v128;
    }
  }

  template <typename U>
  bool operator==(const U& other) const requires std::is_base_of_v<ValueOpBase, U> {
    return IsSameAs(other);
  }
};

struct I8Op : ValueOp<I8Op, SequenceOperandKind::I8, Xbyak::Reg8, int8_t> {};
struct I16Op : ValueOp<I16Op, SequenceOperandKind::I16, Xbyak::Reg16, int16_t> {};
struct I32Op : ValueOp<I32Op, SequenceOperandKind::I32, Xbyak::Reg32, int32_t> {};
struct I64Op : ValueOp<I64Op, SequenceOperandKind::I64, Xbyak::Reg64, int64_t> {
  bool FitsSignedImm32() const override {
    int64_t v = constant();
    return v >= INT32_MIN && v <= INT32_MAX;
  }
};
struct F32Op : ValueOp<F32Op, SequenceOperandKind::F32, Xbyak::Xmm, float> {};
struct F64Op : ValueOp<F64Op, SequenceOperandKind::F64, Xbyak::Xmm, double> {};
struct V128Op : ValueOp<V128Op, SequenceOperandKind::V128, Xbyak::Xmm, vec128_s> {
  bool is_vector_constant() const override { return true; }
};

template <typename T>
inline constexpr bool kIsValueOp = std::is_base_of_v<ValueOpBase, T>;
template <typename T>
inline constexpr bool kIsIntegerOp = std::is_same_v<T, I8Op> || std::is_same_v<T, I16Op> ||
                                     std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>;
template <typename T>
inline constexpr bool kIsXmmOp =
    std::is_same_v<T, F32Op> || std::is_same_v<T, F64Op> || std::is_same_v<T, V128Op>;

// One instruction seen as one variant: the destination record (VoidOp when
// the opcode has none), the instruction, then one record per operand slot.
template <typename D, typename S1 = VoidOp, typename S2 = VoidOp, typename S3 = VoidOp>
struct VariantInstr {
  using DestType = D;
  using Src1Type = S1;
  using Src2Type = S2;
  using Src3Type = S3;

  D dest;
  const hir::HIRInstruction* instr = nullptr;
  S1 src1;
  S2 src2;
  S3 src3;

  static constexpr SequenceKey Key(hir::HIROpcode opcode) {
    return MakeSequenceKey(opcode, D::kKind, S1::kKind, S2::kKind, S3::kKind);
  }
};

// Variants whose operands all have the destination's type.
template <typename T>
using Unary = VariantInstr<T, T>;
template <typename T>
using Binary = VariantInstr<T, T, T>;
template <typename T>
using Ternary = VariantInstr<T, T, T, T>;

}  // namespace cvr::cpu::backend::x64
