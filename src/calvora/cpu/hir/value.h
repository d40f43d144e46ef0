#pragma once

#include <cstdint>

#include "calvora/base/vec128.h"
#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu::backend {
struct RegisterBank;
}

namespace cvr::cpu::hir {

struct HIRInstruction;
struct HIRUse;

// Value flags.
enum HIRValueFlags : uint32_t {
  kHIRValueConstant = 0x02,
};

// The 16 constant bytes of a value, read by type. The integer constant
// methods keep the value extended to 64 bits in the low eight bytes.
union HIRConstant {
  int8_t i8;
  uint8_t u8;
  int16_t i16;
  uint16_t u16;
  int32_t i32;
  uint32_t u32;
  int64_t i64;
  uint64_t u64;
  float f32;
  double f64;
  vec128_s v128;
};
static_assert(sizeof(HIRConstant) == 16 && alignof(HIRConstant) == 16);

// One SSA value. Records live in the builder's arena and must be 16-byte
// aligned for the vector constant.
struct HIRValue {
  uint32_t ordinal;
  HIRTypeCode type;
  uint32_t flags;
  const backend::RegisterBank* reg_set;  // null when no register
  int32_t reg_index;                     // -1 when no register
  HIRConstant constant;
  HIRInstruction* def;       // defining instruction, or null
  HIRUse* use_head;          // most recent use first
  HIRInstruction* last_use;  // set by register allocation
  HIRValue* local_slot;      // spill slot, or null
  uintptr_t tag;

  bool IsConstant() const { return (flags & kHIRValueConstant) != 0; }
  // Constant and non-zero in its type; floats: not equal to zero (NaN is
  // true); V128 never.
  bool IsConstantTrue() const;
  // Constant equal to zero; floats compare (NaN is not false); V128 never.
  bool IsConstantFalse() const;
  // Constant zero: integers all bits zero, floats equal to zero (either
  // sign), V128 all 16 bytes zero.
  bool IsConstantZero() const;
  // Constant with any bit of its type's width set: the truth that generated
  // code tests (test or vptest), so -0.0 and any non-zero V128 are true.
  bool IsConstantAnyBitSet() const;
  // V128 constant with all 128 bits set.
  bool IsConstantAllBitsOne() const;
  // The low 64 bits of an integer constant, sign-extended from its width
  // (and zero-extended by the unsigned form).
  int64_t IntegerValue() const;
  uint64_t UnsignedValue() const;

  // Make this value a constant of the given type. The integer setters
  // store the value sign-extended (or zero-extended by the unsigned ones)
  // to 64 bits and clear the high eight bytes.
  void SetZero(HIRTypeCode new_type);
  void SetConstant(int8_t value);
  void SetConstant(uint8_t value);
  void SetConstant(int16_t value);
  void SetConstant(uint16_t value);
  void SetConstant(int32_t value);
  void SetConstant(uint32_t value);
  void SetConstant(int64_t value);
  void SetConstant(uint64_t value);
  void SetConstant(float value);
  void SetConstant(double value);
  void SetConstant(const vec128_s& value);
  // An integer constant of the given type from a 64-bit image, masked to
  // the type's width (the other bytes become zero).
  void SetIntegerConstant(HIRTypeCode new_type, uint64_t bits);

  // Constant arithmetic, in place on this constant with constant b (same
  // type). Integers wrap in their width; floats compute in their own
  // precision as the host operation does. Answer false, leaving the value
  // unchanged, when the result cannot be computed here: V128 operands,
  // division by zero, the most negative value divided by -1.
  bool AddConstant(const HIRValue* b);
  bool SubConstant(const HIRValue* b);
  bool MulConstant(const HIRValue* b);
  bool DivConstant(const HIRValue* b, bool is_unsigned);
  // High half of the full product of I32 or I64; false for other types.
  bool MulHiConstant(const HIRValue* b, bool is_unsigned);
  // Integers: -a; floats: sign flipped; V128: sign of each 32-bit lane.
  void NegateConstant();
  // Integers: |a| (most negative stays); floats: sign cleared; V128: each
  // F32 lane's sign cleared.
  void AbsConstant();
  // Bitwise operations on integers; false for other types (Not also V128).
  bool AndConstant(const HIRValue* b);
  bool OrConstant(const HIRValue* b);
  bool XorConstant(const HIRValue* b);
  bool NotConstant();
  // Shifts of an integer by the amount's low 5 bits (I8 to I32) or low 6
  // bits (I64); false for other types.
  bool ShlConstant(const HIRValue* amount);
  bool ShrConstant(const HIRValue* amount);
  bool ShaConstant(const HIRValue* amount);
  // I8 unchanged, I16/I32/I64 reversed, V128 reversed in each 32-bit word;
  // false for floats.
  bool ByteSwapConstant();
  // Correctly rounded square root of F32 or F64; false for other types.
  bool SqrtConstant();

  // Integer width changes; the type becomes the target. Both answer false
  // (value unchanged) for a non-integer type or a target that is not wider
  // (sign/zero extend) or narrower (truncate).
  bool SignExtendConstant(HIRTypeCode target);
  bool ZeroExtendConstant(HIRTypeCode target);
  bool TruncateConstant(HIRTypeCode target);
  // Same bits, new type (bytes beyond the old width are cleared).
  void CastConstant(HIRTypeCode target);
  // Numeric conversion as the backend's convert computes it: float to
  // float and integer to float round to nearest; F32 to I32 rounds to
  // nearest with the integer indefinite value (the most negative) for NaN
  // and out-of-range; F64 to I32/I64 rounds by the mode and saturates, NaN
  // giving the most negative value. False for V128.
  bool ConvertConstant(HIRTypeCode target, HIRRoundingMode mode = HIRRoundingMode::ToZero);
  // round of F32, F64 or each F32 lane of V128 with a mode of 0-3; false
  // otherwise.
  bool RoundConstant(HIRRoundingMode mode);
  // Writes the leading-zero count of source (in its width) into this
  // value, keeping this value's type.
  void CountLeadingZerosOf(const HIRValue* source);
  // compare_* of integers in their width; false for other types.
  bool CompareIntegers(const HIROpcodeDescriptor* opcode, const HIRValue* b) const;
  // compare_* by type: integers in their width, floats as floats (ordered
  // relations false when unordered, ne true), V128 false.
  bool CompareConstants(const HIROpcodeDescriptor* opcode, const HIRValue* b) const;

  // The comparisons of constant propagation. The equality pair answers
  // false unless both are constants.
  bool ConstantEqual(const HIRValue* b) const;
  bool ConstantNotEqual(const HIRValue* b) const;
  bool ConstantLessSigned(const HIRValue* b) const;
  bool ConstantLessEqualSigned(const HIRValue* b) const;
  bool ConstantGreaterSigned(const HIRValue* b) const;
  bool ConstantGreaterEqualSigned(const HIRValue* b) const;
  bool ConstantLessUnsigned(const HIRValue* b) const;
  bool ConstantLessEqualUnsigned(const HIRValue* b) const;
  bool ConstantGreaterUnsigned(const HIRValue* b) const;
  bool ConstantGreaterEqualUnsigned(const HIRValue* b) const;

  // Unlinks a use from this value's use list (does not free it).
  void RemoveUse(HIRUse* use);
};

}  // namespace cvr::cpu::hir
