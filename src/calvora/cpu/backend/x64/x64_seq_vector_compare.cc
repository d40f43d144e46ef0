// Element-wise vector compares, vector_add and vector_sub with their
// saturating forms, and the saturation test.
#include <algorithm>
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using hir::HIRTypeCode;
using V3 = VariantInstr<V128Op, V128Op, V128Op>;

// Per 32-bit lane, computed in 64 bits and clamped.
template <typename Fn>
__m128i PerLane(const vec128_s* a, const vec128_s* b, Fn fn) {
  // Both operands are read at the same lane index, so guest element order plays no part here. fn
  // gets raw unsigned words; a signed helper reinterprets them itself and returns the result as
  // raw bits.
  vec128_s r;
  for (int k = 0; k < 4; ++k) r.u32[k] = fn(a->u32[k], b->u32[k]);
  return vec::ToM128(r);
}

// Sums and differences of two int32 values lie between -2^32 and 2^32 - 1, so int64 holds them
// exactly and the clamp sees the true result: 0x7FFFFFFF + 1 arrives as 2147483648 and leaves as
// 2147483647.
int64_t ClampS32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

__attribute__((ms_abi)) __m128i EmulateVectorAddSatU32(void*, const vec128_s* a,
                                                       const vec128_s* b, const vec128_s*) {
  return PerLane(a, b, [](uint32_t x, uint32_t y) {
    // Widening x makes the whole sum 64-bit. In 32 bits 0xFFFFFFFF + 1 would wrap to 0 before the
    // minimum is taken; here it is 0x100000000 and clamps to 0xFFFFFFFF.
    return uint32_t(std::min<uint64_t>(uint64_t(x) + y, 0xFFFFFFFFu));
  });
}

__attribute__((ms_abi)) __m128i EmulateVectorAddSatS32(void*, const vec128_s* a,
                                                       const vec128_s* b, const vec128_s*) {
  return PerLane(a, b, [](uint32_t x, uint32_t y) {
    // The int32_t casts must come before the widening: a uint32_t taken straight to int64_t would
    // turn -1 into 4294967295. With them 0x80000000 + 0xFFFFFFFF is -2147483649, which clamps to
    // 0x80000000.
    return uint32_t(ClampS32(int64_t(int32_t(x)) + int32_t(y)));
  });
}

__attribute__((ms_abi)) __m128i EmulateVectorSubSatS32(void*, const vec128_s* a,
                                                       const vec128_s* b, const vec128_s*) {
  return PerLane(a, b, [](uint32_t x, uint32_t y) {
    // 0x7FFFFFFF - 0xFFFFFFFF is 2147483647 + 1 and clamps to 0x7FFFFFFF.
    return uint32_t(ClampS32(int64_t(int32_t(x)) - int32_t(y)));
  });
}

HIRTypeCode CompareType(const V3& i) { return static_cast<HIRTypeCode>(i.instr->flags & 0xFF); }

// Greater-than (signed for integers, ordered for floats) of a and b into
// dest; false for an element type without a form.
bool EmitGreater(X64Emitter& e, HIRTypeCode type, const Xbyak::Xmm& dest, const Xbyak::Xmm& a,
                 const Xbyak::Xmm& b) {
  switch (type) {
    case HIRTypeCode::I8: e.vpcmpgtb(dest, a, b); return true;
    case HIRTypeCode::I16: e.vpcmpgtw(dest, a, b); return true;
    case HIRTypeCode::I32: e.vpcmpgtd(dest, a, b); return true;
    // Predicate 14 is an ordered greater-than, so a lane with a NaN on either side gives zeros.
    case HIRTypeCode::F32: e.vcmpps(dest, a, b, 14); return true;
    default: return false;
  }
}

bool EmitEqual(X64Emitter& e, HIRTypeCode type, const Xbyak::Xmm& dest, const Xbyak::Xmm& a,
               const Xbyak::Xmm& b) {
  switch (type) {
    case HIRTypeCode::I8: e.vpcmpeqb(dest, a, b); return true;
    case HIRTypeCode::I16: e.vpcmpeqw(dest, a, b); return true;
    case HIRTypeCode::I32: e.vpcmpeqd(dest, a, b); return true;
    // Predicate 0 is the ordered equal: a NaN lane is unequal even to itself, while +0 and -0
    // compare equal, unlike in a bitwise compare.
    case HIRTypeCode::F32: e.vcmpps(dest, a, b, 0); return true;
    default: return false;
  }
}

// Greater-or-equal; the integer forms or an equality mask from xmm2 into
// the greater-than mask.
bool EmitGreaterOrEqual(X64Emitter& e, HIRTypeCode type, const Xbyak::Xmm& dest,
                        const Xbyak::Xmm& a, const Xbyak::Xmm& b) {
  // Floats have one predicate for this, 13, which is also false for NaN lanes.
  if (type == HIRTypeCode::F32) {
    e.vcmpps(dest, a, b, 13);
    return true;
  }
  // The equality mask is taken first because dest may be the register of a or b, which the
  // greater-than then overwrites. None of dest, a and b may be xmm2. A type that passes here also
  // has a greater-than form, so the next call's result needs no check.
  if (!EmitEqual(e, type, xmm2, a, b)) return false;
  EmitGreater(e, type, dest, a, b);
  e.vpor(dest, dest, xmm2);
  return true;
}

bool IsCompareType(HIRTypeCode type) {
  return type == HIRTypeCode::I8 || type == HIRTypeCode::I16 || type == HIRTypeCode::I32 ||
         type == HIRTypeCode::F32;
}

template <HIROpcode kOp>
bool VectorCompareSigned(X64Emitter& e, const V3& i) {
  const HIRTypeCode type = CompareType(i);
  // The type is checked before anything is emitted, since the lambda below drops the results of
  // the Emit functions.
  if (!IsCompareType(type)) return false;
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    if constexpr (kOp == HIROpcode::VectorCompareEq) EmitEqual(e, type, d, a, b);
    if constexpr (kOp == HIROpcode::VectorCompareSgt) EmitGreater(e, type, d, a, b);
    if constexpr (kOp == HIROpcode::VectorCompareSge) EmitGreaterOrEqual(e, type, d, a, b);
  });
  return true;
}

// The unsigned order is the signed order of the values with their top bits
// flipped.
template <HIROpcode kOp>
bool VectorCompareUnsigned(X64Emitter& e, const V3& i) {
  const HIRTypeCode type = CompareType(i);
  VectorConstantSlot sign;
  // For bytes, 0x80 against 0x7F becomes 0x00 against 0xFF, that is 0 > -1 in signed order, which
  // matches 128 > 127 unsigned.
  switch (type) {
    case HIRTypeCode::I8: sign = VcSignBitI8; break;
    case HIRTypeCode::I16: sign = VcSignBitI16; break;
    case HIRTypeCode::I32: sign = VcSignBitI32; break;
    case HIRTypeCode::F32: sign = VcSignBitF32Alt; break;
    default: return false;
  }
  // The flipped copies live in xmm0 and xmm1, so the source registers keep their values and xmm2
  // stays free for the mask of EmitGreaterOrEqual. A constant is loaded into the same register
  // that receives its flipped copy.
  e.vpxor(xmm0, vec::Source(e, i.src1, xmm0), e.ConstantAddress(sign));
  e.vpxor(xmm1, vec::Source(e, i.src2, xmm1), e.ConstantAddress(sign));
  if constexpr (kOp == HIROpcode::VectorCompareUgt) {
    EmitGreater(e, type, i.dest.reg, xmm0, xmm1);
  } else {
    EmitGreaterOrEqual(e, type, i.dest.reg, xmm0, xmm1);
  }
  return true;
}

// Both flags sit above the low byte, which holds the element type.
constexpr uint16_t kUnsignedFlag = 0x400;
constexpr uint16_t kSaturateFlag = 0x800;

template <bool kSub>
bool VectorAddSub(X64Emitter& e, const V3& i) {
  const HIRTypeCode type = static_cast<HIRTypeCode>(i.instr->flags & 0xFF);
  const bool saturate = i.instr->flags & kSaturateFlag;
  const bool is_unsigned = i.instr->flags & kUnsignedFlag;
  // The host saturates only byte and halfword lanes, so words take a different route.
  if (type == HIRTypeCode::I32 && saturate) {
    if (kSub && is_unsigned) {
      // Clamps at 0: max(a, b) - b.
      EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
        // 3 - 5 becomes 5 - 5 = 0, and 9 - 5 stays 9 - 5 = 4. The maximum goes to xmm1 because d
        // may be b's register, which the subtraction still needs.
        e.vpmaxud(xmm1, a, b);
        e.vpsubd(d, xmm1, b);
      });
      return true;
    }
    // Unsigned subtraction has already returned, so kSub here means the signed form.
    vec::HelperFn helper = kSub           ? &EmulateVectorSubSatS32
                           : is_unsigned  ? &EmulateVectorAddSatU32
                                          : &EmulateVectorAddSatS32;
    vec::CallHelper(e, helper, i.dest.reg, {&i.src1, &i.src2});
    return true;
  }
  if (type == HIRTypeCode::F32) {
    // The saturate and unsigned flags play no part for floats.
    EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
      // The result stays in xmm1 until the NaN fix-up is done: the fix-up reads a and b again, and
      // d may be either of them.
      kSub ? e.vsubps(xmm1, a, b) : e.vaddps(xmm1, a, b);
      vec::FixGeneratedNaNs(e, xmm1, {a, b});
      e.vmovaps(d, xmm1);
    });
    return true;
  }
  // Set by the lambda through its reference capture, so a type without a form is reported only
  // after the operand pattern has run.
  bool handled = true;
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    switch (type) {
      case HIRTypeCode::I8:
        if (!saturate) kSub ? e.vpsubb(d, a, b) : e.vpaddb(d, a, b);
        else if (is_unsigned) kSub ? e.vpsubusb(d, a, b) : e.vpaddusb(d, a, b);
        else kSub ? e.vpsubsb(d, a, b) : e.vpaddsb(d, a, b);
        break;
      case HIRTypeCode::I16:
        if (!saturate) kSub ? e.vpsubw(d, a, b) : e.vpaddw(d, a, b);
        else if (is_unsigned) kSub ? e.vpsubusw(d, a, b) : e.vpaddusw(d, a, b);
        else kSub ? e.vpsubsw(d, a, b) : e.vpaddsw(d, a, b);
        break;
      case HIRTypeCode::I32: kSub ? e.vpsubd(d, a, b) : e.vpaddd(d, a, b); break;
      default: handled = false; break;
    }
  });
  return handled;
}

// Whether an operation saturated is not tracked: the answer is always 0.
bool DidSaturate(X64Emitter& e, const VariantInstr<I8Op, V128Op>& i) {
  e.xor_(i.dest.reg.cvt32(), i.dest.reg.cvt32());
  return true;
}

}  // namespace

// The compare templates take their opcode as a parameter, so each entry must name the same opcode
// twice; a mismatch would compile and emit the wrong compare.
void BindVectorCompareSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::VectorCompareEq, &VectorCompareSigned<HIROpcode::VectorCompareEq>);
  binder.Bind(HIROpcode::VectorCompareSgt, &VectorCompareSigned<HIROpcode::VectorCompareSgt>);
  binder.Bind(HIROpcode::VectorCompareSge, &VectorCompareSigned<HIROpcode::VectorCompareSge>);
  binder.Bind(HIROpcode::VectorCompareUgt, &VectorCompareUnsigned<HIROpcode::VectorCompareUgt>);
  binder.Bind(HIROpcode::VectorCompareUge, &VectorCompareUnsigned<HIROpcode::VectorCompareUge>);
  binder.Bind(HIROpcode::VectorAdd, &VectorAddSub<false>);
  binder.Bind(HIROpcode::VectorSub, &VectorAddSub<true>);
  binder.Bind(HIROpcode::DidSaturate, &DidSaturate);
}

}  // namespace cvr::cpu::backend::x64
