// V128 logic, byte swap, whole-register and per-element shifts and
// rotates, select and the truth tests.
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64::vec {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using hir::HIRTypeCode;
using V1 = VariantInstr<V128Op, V128Op>;
using V2 = VariantInstr<V128Op, V128Op, V128Op>;

// -- Host helpers ----------------------------------------------------------------

// Guest byte k of a vector is host byte k ^ 3.
uint8_t& GuestByte(vec128_s& v, int k) { return v.u8[k ^ 3]; }

// Shifts the whole vector by 0 to 7 bits, with guest byte 0 the most significant. Each result byte
// joins its own shifted bits to those carried over from the neighbour on its less significant side
// (left) or its more significant side (right): guest bytes 00 80 shifted left by 1 give 01 00.
template <bool kLeft>
__m128i ShiftBits(const vec128_s* a, uint64_t count) {
  // A copy, since GuestByte needs a mutable reference, and one kept apart from r so that a
  // neighbour is read as it was before its own shift.
  vec128_s src = *a;
  vec128_s r = src;
  const int s = int(count & 7);
  if (s == 0) return ToM128(r);
  for (int k = 0; k < 16; ++k) {
    const int next = kLeft ? k + 1 : k - 1;
    // Past either end of the vector the carry is 0, so zeros are shifted in.
    const int carry = next >= 0 && next < 16 ? GuestByte(src, next) : 0;
    GuestByte(r, k) = kLeft ? uint8_t(GuestByte(src, k) << s | carry >> (8 - s))
                            : uint8_t(GuestByte(src, k) >> s | carry << (8 - s));
  }
  return ToM128(r);
}

// The count comes in the third argument register, not as a pointer.
__attribute__((ms_abi)) __m128i EmulateShlV128Bits(void*, const vec128_s* a, const vec128_s* count,
                                                   const vec128_s*) {
  return ShiftBits<true>(a, reinterpret_cast<uintptr_t>(count));
}
__attribute__((ms_abi)) __m128i EmulateShrV128Bits(void*, const vec128_s* a, const vec128_s* count,
                                                   const vec128_s*) {
  return ShiftBits<false>(a, reinterpret_cast<uintptr_t>(count));
}

enum class LaneOp { kShl, kShr, kSha, kRotl };

// Shifts lane n of a by lane n of b, modulo the lane width. Lanes do not affect one another, so
// copying both vectors in host order pairs the right ones without a byte swap.
template <typename T, LaneOp kOp>
__attribute__((ms_abi)) __m128i EmulateLaneShift(void*, const vec128_s* a, const vec128_s* b,
                                                 const vec128_s*) {
  constexpr int kBits = 8 * sizeof(T);
  constexpr int kLanes = 16 / sizeof(T);
  T x[kLanes], k[kLanes], r[kLanes];
  std::memcpy(x, a, 16);
  std::memcpy(k, b, 16);
  for (int n = 0; n < kLanes; ++n) {
    const int s = int(k[n] & (kBits - 1));
    switch (kOp) {
      case LaneOp::kShl: r[n] = T(x[n] << s); break;
      case LaneOp::kShr: r[n] = T(x[n] >> s); break;
      case LaneOp::kSha: r[n] = T(std::make_signed_t<T>(x[n]) >> s); break;
      // Negating before the mask turns a count of 0 into a right shift by 0 instead of by the full
      // lane width; for bytes, a count of 3 gives 5.
      case LaneOp::kRotl: r[n] = T(x[n] << s | x[n] >> (-s & (kBits - 1))); break;
    }
  }
  vec128_s result;
  std::memcpy(&result, r, 16);
  return ToM128(result);
}

// VectorShift turns away types other than I8, I16 and I32 before it gets here, so the default
// stands for I32.
template <LaneOp kOp>
HelperFn LaneHelper(HIRTypeCode type) {
  switch (type) {
    case HIRTypeCode::I8: return &EmulateLaneShift<uint8_t, kOp>;
    case HIRTypeCode::I16: return &EmulateLaneShift<uint16_t, kOp>;
    default: return &EmulateLaneShift<uint32_t, kOp>;
  }
}

// -- Logic -----------------------------------------------------------------------

template <HIROpcode kOp>
bool Logic(X64Emitter& e, const V2& i) {
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    if constexpr (kOp == HIROpcode::And) e.vpand(d, a, b);
    if constexpr (kOp == HIROpcode::Or) e.vpor(d, a, b);
    if constexpr (kOp == HIROpcode::Xor) e.vpxor(d, a, b);
  });
  return true;
}

bool Not(X64Emitter& e, const V1& i) {
  e.vpxor(i.dest.reg, i.src1.reg, e.ConstantAddress(VcAllBits));
  return true;
}

bool ByteSwap(X64Emitter& e, const V1& i) {
  e.vpshufb(i.dest.reg, i.src1.reg, e.ConstantAddress(VcSwapBytesInDwords));
  return true;
}

// -- Shifts ----------------------------------------------------------------------

template <bool kLeft>
bool ShiftWhole(X64Emitter& e, const VariantInstr<V128Op, V128Op, I8Op>& i) {
  // ShiftBits keeps only the low three bits of the count, so how the byte is extended into r9 does
  // not matter: 0xF9 shifts by 1 either way.
  if (i.src2.is_constant) {
    e.mov(r9, uint64_t(int64_t(i.src2.constant())));
  } else {
    e.movzx(r9d, i.src2.reg);
  }
  e.lea(r8, e.SpillXmm(0, i.src1.reg));
  e.EmitHostCall(reinterpret_cast<const void*>(kLeft ? &EmulateShlV128Bits : &EmulateShrV128Bits));
  e.vmovaps(i.dest.reg, xmm0);
  return true;
}

// The count of every lane when the counts are a constant whose lanes all
// agree. The operand loading has put the constant into a register, but its
// value is still known here.
template <typename T>
bool UniformCount(const V128Op& counts, uint32_t* count) {
  // When this returns false *count is left unwritten, so the caller may use it only after true.
  if (!counts.value || !counts.value->IsConstant()) return false;
  T lanes[16 / sizeof(T)];
  std::memcpy(lanes, &counts.value->constant.v128, 16);
  for (T lane : lanes) {
    if (lane != lanes[0]) return false;
  }
  *count = lanes[0];
  return true;
}

// Tries an immediate shift, then the AVX2 per-lane shifts, and leaves the rest to the C++ helper:
// bytes, halfwords whose counts differ or are not constant, signed halfword shifts and rotates,
// and words when AVX2 is off, except a uniform right shift. For other element types it returns
// false, having emitted nothing.
template <LaneOp kOp>
bool VectorShift(X64Emitter& e, const V2& i) {
  const HIRTypeCode type = static_cast<HIRTypeCode>(i.instr->flags & 0xFF);
  if (type != HIRTypeCode::I8 && type != HIRTypeCode::I16 && type != HIRTypeCode::I32) {
    return false;
  }
  const Xbyak::Xmm d = i.dest.reg;
  const Xbyak::Xmm a = i.src1.reg;
  const Xbyak::Xmm counts = i.src2.reg;
  const bool avx2 = e.IsFeatureEnabled(kX64EmitAvx2);
  uint32_t k = 0;
  if (type == HIRTypeCode::I16 && UniformCount<uint16_t>(i.src2, &k)) {
    if (kOp == LaneOp::kShl) {
      // The host clears the lanes for an immediate above 15 where the guest wraps, so the mask is
      // needed: 0x14 shifts by 4.
      e.vpsllw(d, a, uint8_t(k & 15));
      return true;
    }
    if (kOp == LaneOp::kShr) {
      e.vpsrlw(d, a, uint8_t(k & 15));
      return true;
    }
  }
  if (type == HIRTypeCode::I32) {
    const bool uniform = UniformCount<uint32_t>(i.src2, &k);
    if (uniform && (kOp == LaneOp::kShr || (kOp == LaneOp::kShl && avx2))) {
      kOp == LaneOp::kShr ? e.vpsrld(d, a, uint8_t(k & 31)) : e.vpslld(d, a, uint8_t(k & 31));
      return true;
    }
    if (avx2 && kOp != LaneOp::kRotl) {
      // The per-lane host shifts do not wrap either: 40 would clear the lane, or fill it with the
      // sign for kSha, where a shift by 8 is meant.
      e.vandps(xmm0, counts, e.ConstantAddress(VcCount31Dwords));
      if (kOp == LaneOp::kShl) e.vpsllvd(d, a, xmm0);
      if (kOp == LaneOp::kShr) e.vpsrlvd(d, a, xmm0);
      if (kOp == LaneOp::kSha) e.vpsravd(d, a, xmm0);
      return true;
    }
    if (avx2) {
      // x << s | x >> (32 - s); a count of 0 shifts right by 32, giving 0.
      const bool aliased = d.getIdx() == a.getIdx() || d.getIdx() == counts.getIdx();
      // t is written before the last read of a, so it cannot be d when those two share a register.
      // For 0x12345678 and a count of 4, xmm1 holds 0x23456780, t holds 28 and the right shift
      // gives 1, which makes 0x23456781.
      const Xbyak::Xmm t = aliased ? xmm2 : d;
      e.vpand(xmm0, counts, e.ConstantAddress(VcCount31Dwords));
      e.vpsllvd(xmm1, a, xmm0);
      e.vmovaps(t, e.ConstantAddress(Vc32Dwords));
      e.vpsubd(t, t, xmm0);
      e.vpsrlvd(d, a, t);
      e.vpor(d, d, xmm1);
      return true;
    }
  }
  CallHelper(e, LaneHelper<kOp>(type), d, {&i.src1, &i.src2});
  return true;
}

// -- Select and truth tests ---------------------------------------------------------

// The whole of src2 when the byte is non-zero, of src3 when it is zero.
// The mask comes from an integer compare, so no float mode can change it.
bool SelectByByte(X64Emitter& e, const VariantInstr<V128Op, I8Op, V128Op, V128Op>& i) {
  e.movzx(eax, i.src1.reg);
  e.vmovd(xmm1, eax);
  e.vpshufd(xmm1, xmm1, 0);
  e.vpxor(xmm0, xmm0, xmm0);
  e.vpcmpeqd(xmm0, xmm0, xmm1);  // all ones where the condition is 0
  // src2 is read before the destination is written, so the two may share a register.
  e.vpandn(xmm1, xmm0, i.src2.reg);
  e.vpand(i.dest.reg, xmm0, i.src3.reg);
  e.vpor(i.dest.reg, i.dest.reg, xmm1);
  return true;
}

// Bitwise: a 1 bit of the mask takes src3's bit, a 0 bit src2's.
bool SelectByMask(X64Emitter& e, const VariantInstr<V128Op, V128Op, V128Op, V128Op>& i) {
  e.vpandn(xmm1, i.src1.reg, i.src2.reg);
  e.vpand(i.dest.reg, i.src1.reg, i.src3.reg);
  e.vpor(i.dest.reg, i.dest.reg, xmm1);
  return true;
}

template <bool kTrue>
bool Test(X64Emitter& e, const VariantInstr<I8Op, V128Op>& i) {
  // The zero flag is set if no bit of the vector is set, so the test is on bits and not on float
  // values: a lane holding -0.0 counts as true.
  e.vptest(i.src1.reg, i.src1.reg);
  kTrue ? e.setne(i.dest.reg) : e.sete(i.dest.reg);
  return true;
}

}  // namespace

// Select is bound twice; the two sequences differ in the type of src1, a byte for SelectByByte and
// a vector for SelectByMask. Shl and Shr take one byte count for the whole vector, the Vector
// forms one count per lane.
void BindVectorLogicSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::And, &Logic<HIROpcode::And>);
  binder.Bind(HIROpcode::Or, &Logic<HIROpcode::Or>);
  binder.Bind(HIROpcode::Xor, &Logic<HIROpcode::Xor>);
  binder.Bind(HIROpcode::Not, &Not);
  binder.Bind(HIROpcode::ByteSwap, &ByteSwap);
  binder.Bind(HIROpcode::Shl, &ShiftWhole<true>);
  binder.Bind(HIROpcode::Shr, &ShiftWhole<false>);
  binder.Bind(HIROpcode::VectorShl, &VectorShift<LaneOp::kShl>);
  binder.Bind(HIROpcode::VectorShr, &VectorShift<LaneOp::kShr>);
  binder.Bind(HIROpcode::VectorSha, &VectorShift<LaneOp::kSha>);
  binder.Bind(HIROpcode::VectorRotateLeft, &VectorShift<LaneOp::kRotl>);
  binder.Bind(HIROpcode::Select, &SelectByByte);
  binder.Bind(HIROpcode::Select, &SelectByMask);
  binder.Bind(HIROpcode::IsTrue, &Test<true>);
  binder.Bind(HIROpcode::IsFalse, &Test<false>);
}

}  // namespace cvr::cpu::backend::x64::vec
