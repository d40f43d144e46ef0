// V128 arithmetic: the float lanes (mul, div, neg, abs, sqrt, the
// estimates, dot products, max and min, rounding and the conversions) and
// the integer lanes (average, vector_max, vector_min).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using hir::HIRTypeCode;
using V1 = VariantInstr<V128Op, V128Op>;
using V2 = VariantInstr<V128Op, V128Op, V128Op>;
using V3 = VariantInstr<V128Op, V128Op, V128Op, V128Op>;

constexpr uint32_t kTwoTo31 = 0x4F000000;  // 2^31 as a float
constexpr uint32_t kTwoTo32 = 0x4F800000;
using vec::kDefaultNaN;

// -- Host helpers --------------------------------------------------------------

template <typename Fn>
__m128i PerFloatLane(const vec128_s* a, Fn fn) {
  vec128_s r;
  for (int k = 0; k < 4; ++k) {
    const float x = vec::FlushDenormal(a->f32[k]);
    r.f32[k] = vec::FlushDenormal(fn(x));
    // A NaN made from a number is the architecture's default NaN.
    if (std::isnan(r.f32[k]) && !std::isnan(x)) r.u32[k] = kDefaultNaN;
  }
  return vec::ToM128(r);
}

__attribute__((ms_abi)) __m128i EmulatePow2V128(void*, const vec128_s* a, const vec128_s*,
                                                const vec128_s*) {
  return PerFloatLane(a, [](float x) { return std::exp2(x); });
}

__attribute__((ms_abi)) __m128i EmulateLog2V128(void*, const vec128_s* a, const vec128_s*,
                                                const vec128_s*) {
  return PerFloatLane(a, [](float x) { return std::log2(x); });
}

// One product or sum of the vector unit in non-Java mode, of flushed
// inputs, NaNs as the host's instructions take them: the first NaN operand,
// quieted; a NaN made from numbers is the default NaN. A product of two
// singles is exact in double; a sum rounded to double and then to single is
// the sum rounded once, and exact below the smallest normal.
float NonJavaStep(float x, float y, bool product) {
  if (std::isnan(x)) return Quieted(x);
  if (std::isnan(y)) return Quieted(y);
  const double r = product ? double(x) * double(y) : double(x) + double(y);
  if (std::isnan(r)) return std::bit_cast<float>(kDefaultNaN);
  return vec::ToSingleNonJava(r);
}

__attribute__((ms_abi)) __m128i EmulateMulNonJava(void*, const vec128_s* a, const vec128_s* b,
                                                  const vec128_s*) {
  vec128_s r;
  for (int k = 0; k < 4; ++k) {
    r.f32[k] = NonJavaStep(vec::FlushDenormal(a->f32[k]), vec::FlushDenormal(b->f32[k]), true);
  }
  return vec::ToM128(r);
}

// The dot product as the host's instruction forms it, (p0 + p1) + (p2 + p3)
// with p3 = +0 for three lanes, every step in non-Java mode; the sum in
// lane 0, zeros in the others.
template <int kLanes>
__attribute__((ms_abi)) __m128i EmulateDotProductNonJava(void*, const vec128_s* a,
                                                         const vec128_s* b, const vec128_s*) {
  float p[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = k < kLanes ? NonJavaStep(vec::FlushDenormal(a->f32[k]),
                                    vec::FlushDenormal(b->f32[k]), true)
                      : 0.0f;
  }
  vec128_s r{};
  r.f32[0] = NonJavaStep(NonJavaStep(p[0], p[1], false), NonJavaStep(p[2], p[3], false), false);
  return vec::ToM128(r);
}

template <typename Wide>
__m128i AverageWords(const vec128_s* a, const vec128_s* b) {
  vec128_s r;
  for (int k = 0; k < 4; ++k) {
    const int64_t x = std::is_signed_v<Wide> ? int64_t(a->i32[k]) : int64_t(a->u32[k]);
    const int64_t y = std::is_signed_v<Wide> ? int64_t(b->i32[k]) : int64_t(b->u32[k]);
    r.u32[k] = uint32_t((x + y + 1) >> 1);
  }
  return vec::ToM128(r);
}

__attribute__((ms_abi)) __m128i EmulateVectorAverageU32(void*, const vec128_s* a,
                                                        const vec128_s* b, const vec128_s*) {
  return AverageWords<uint32_t>(a, b);
}

__attribute__((ms_abi)) __m128i EmulateVectorAverageS32(void*, const vec128_s* a,
                                                        const vec128_s* b, const vec128_s*) {
  return AverageWords<int32_t>(a, b);
}

// -- Float lanes -----------------------------------------------------------------

// dest = op(a, b) through xmm1, with the default-NaN fix-up.
template <typename EmitFn>
void FloatBinary(X64Emitter& e, const V2& i, EmitFn emit) {
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    emit(xmm1, a, b);
    vec::FixGeneratedNaNs(e, xmm1, {a, b});
    e.vmovaps(d, xmm1);
  });
}

// A product can round up to the smallest normal from below: lanes of that
// magnitude, and NaN lanes, are settled by the helper.
bool Mul(X64Emitter& e, const V2& i) {
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    X64Emitter::OutOfLineCode& exact = vec::AddExactLanes(e, &EmulateMulNonJava, {a, b});
    e.vmulps(xmm1, a, b);
    vec::BranchOnNaNOrSmallestNormal(e, xmm1, exact.entry);
    e.L(exact.resume);
    e.vmovaps(d, xmm1);
  });
  return true;
}

bool Div(X64Emitter& e, const V2& i) {
  FloatBinary(e, i, [&](auto d, auto a, auto b) { e.vdivps(d, a, b); });
  return true;
}

bool Neg(X64Emitter& e, const V1& i) {
  e.vxorps(i.dest.reg, i.src1.reg, e.ConstantAddress(VcSignBitF32));
  return true;
}

bool Abs(X64Emitter& e, const V1& i) {
  e.vpand(i.dest.reg, i.src1.reg, e.ConstantAddress(VcAbsMaskF32));
  return true;
}

bool Sqrt(X64Emitter& e, const V1& i) {
  e.vsqrtps(xmm1, i.src1.reg);
  vec::FixGeneratedNaNs(e, xmm1, {i.src1.reg});
  e.vmovaps(i.dest.reg, xmm1);
  return true;
}

// The host estimate alone may be off by 1.5 * 2^-12; one Newton-Raphson
// step, y * (3 - x * y * y) / 2, brings it well inside 2^-12. Lanes where
// the step gives NaN (x zero, infinite or NaN) keep the estimate. x * y
// comes first: y * y of a large x is below the smallest normal, which
// non-Java mode flushes.
bool RSqrt(X64Emitter& e, const V1& i) {
  const Xbyak::Xmm x = i.src1.reg;
  e.vrsqrtps(xmm0, x);
  e.vmulps(xmm1, xmm0, x);
  e.vmulps(xmm1, xmm1, xmm0);
  e.vmovaps(xmm2, e.ConstantAddress(VcThreeF32x4));
  e.vsubps(xmm1, xmm2, xmm1);
  e.vmulps(xmm1, xmm1, xmm0);
  vec::LoadSplatWord(e, xmm2, 0x3F000000);  // 0.5
  e.vmulps(xmm1, xmm1, xmm2);
  e.vcmpunordps(xmm2, xmm1, xmm1);
  e.vblendvps(xmm1, xmm1, xmm0, xmm2);
  vec::FixGeneratedNaNs(e, xmm1, {x});
  e.vmovaps(i.dest.reg, xmm1);
  return true;
}

template <vec::HelperFn helper>
bool HelperUnary(X64Emitter& e, const V1& i) {
  vec::CallHelper(e, helper, i.dest.reg, {&i.src1});
  return true;
}

// A product inside the dot product can round up to the smallest normal
// from below, and a NaN sum may be the host's default NaN: a product lane of
// that magnitude or a NaN result takes the helper. Sources are never in
// xmm0-xmm2 (constants come in xmm3-xmm5).
template <uint8_t kImmediate, int kLanes>
bool DotProduct(X64Emitter& e, const VariantInstr<F32Op, V128Op, V128Op>& i) {
  const Xbyak::Xmm a = i.src1.reg;
  const Xbyak::Xmm b = i.src2.reg;
  X64Emitter::OutOfLineCode& exact =
      vec::AddExactLanes(e, &EmulateDotProductNonJava<kLanes>, {a, b});
  e.vdpps(xmm1, a, b, kImmediate);
  e.vmulps(xmm0, a, b);
  vec::SmallestNormalLanes(e, xmm0, xmm0);
  e.vcmpunordps(xmm2, xmm1, xmm1);
  e.vorps(xmm0, xmm0, xmm2);
  e.vptest(xmm0, xmm0);
  e.jnz(exact.entry, e.T_NEAR);
  e.L(exact.resume);
  e.vmovaps(i.dest.reg, xmm1);
  return true;
}

// A NaN in either source gives that NaN quieted (src1's when both are);
// max(-0, +0) is +0 and min(-0, +0) is -0 in either order. The host
// answers its second operand in both cases, so both orders are combined:
// their AND (max) or OR (min) settles the zeros, and the NaN lanes are
// chosen afterwards.
template <bool kMax>
bool FloatMaxMin(X64Emitter& e, const V2& i) {
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    if (kMax) {
      e.vmaxps(xmm1, a, b);
      e.vmaxps(xmm2, b, a);
      e.vandps(xmm1, xmm1, xmm2);
    } else {
      e.vminps(xmm1, a, b);
      e.vminps(xmm2, b, a);
      e.vorps(xmm1, xmm1, xmm2);
    }
    e.vcmpunordps(xmm2, a, b);
    e.vblendvps(xmm1, xmm1, b, xmm2);
    e.vcmpunordps(xmm2, a, a);
    e.vblendvps(xmm1, xmm1, a, xmm2);
    // Quiet bit (22) into every NaN lane.
    e.vcmpunordps(xmm2, xmm1, xmm1);
    e.vpsrld(xmm2, xmm2, 31);
    e.vpslld(xmm2, xmm2, 22);
    e.vorps(d, xmm1, xmm2);
  });
  return true;
}

constexpr uint16_t kUnsignedFlag = 0x400;

// Signed bytes and halfwords average as unsigned ones with the top bits
// flipped: (a + 2^(n-1)) and (b + 2^(n-1)) average to avg(a, b) + 2^(n-1).
bool VectorAverage(X64Emitter& e, const V2& i) {
  const HIRTypeCode type = static_cast<HIRTypeCode>(i.instr->flags & 0xFF);
  const bool is_unsigned = i.instr->flags & kUnsignedFlag;
  if (type == HIRTypeCode::I32) {
    vec::CallHelper(e, is_unsigned ? &EmulateVectorAverageU32 : &EmulateVectorAverageS32,
                    i.dest.reg, {&i.src1, &i.src2});
    return true;
  }
  if (type != HIRTypeCode::I8 && type != HIRTypeCode::I16) return false;
  const bool bytes = type == HIRTypeCode::I8;
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    if (is_unsigned) {
      bytes ? e.vpavgb(d, a, b) : e.vpavgw(d, a, b);
      return;
    }
    const Xbyak::Address sign = e.ConstantAddress(bytes ? VcSignBitI8 : VcSignBitI16);
    e.vpxor(xmm1, a, sign);
    e.vpxor(xmm2, b, sign);
    bytes ? e.vpavgb(xmm1, xmm1, xmm2) : e.vpavgw(xmm1, xmm1, xmm2);
    e.vpxor(d, xmm1, sign);
  });
  return true;
}

// Element type in bits 8-15, flag 4 unsigned in bits 0-7.
template <bool kMax>
bool VectorMaxMin(X64Emitter& e, const V2& i) {
  const HIRTypeCode type = static_cast<HIRTypeCode>(i.instr->flags >> 8);
  const bool is_unsigned = i.instr->flags & 4;
  if (type != HIRTypeCode::I8 && type != HIRTypeCode::I16 && type != HIRTypeCode::I32) {
    return false;
  }
  EmitThreeOperandVectorOp(e, i, [&](X64Emitter&, Xbyak::Xmm d, Xbyak::Xmm a, Xbyak::Xmm b) {
    switch (type) {
      case HIRTypeCode::I8:
        if (kMax) is_unsigned ? e.vpmaxub(d, a, b) : e.vpmaxsb(d, a, b);
        else is_unsigned ? e.vpminub(d, a, b) : e.vpminsb(d, a, b);
        break;
      case HIRTypeCode::I16:
        if (kMax) is_unsigned ? e.vpmaxuw(d, a, b) : e.vpmaxsw(d, a, b);
        else is_unsigned ? e.vpminuw(d, a, b) : e.vpminsw(d, a, b);
        break;
      default:
        if (kMax) is_unsigned ? e.vpmaxud(d, a, b) : e.vpmaxsd(d, a, b);
        else is_unsigned ? e.vpminud(d, a, b) : e.vpminsd(d, a, b);
        break;
    }
  });
  return true;
}

// The guest's rounding modes as the host's round immediates. Denormal
// lanes are made zeros of their sign first: the host's rounding is not
// documented to follow the denormals-are-zero bit.
bool Round(X64Emitter& e, const V1& i) {
  static constexpr uint8_t kImmediates[4] = {3, 0, 1, 2};
  if (i.instr->flags > 3) return false;
  const Xbyak::Xmm x = i.src1.reg;
  e.vpslld(xmm0, x, 1);
  e.vpsrld(xmm0, xmm0, 24);  // the exponent
  e.vpxor(xmm2, xmm2, xmm2);
  e.vpcmpeqd(xmm0, xmm0, xmm2);
  e.vpsrld(xmm0, xmm0, 1);  // all but the sign where the exponent is zero
  e.vpandn(xmm1, xmm0, x);
  e.vroundps(i.dest.reg, xmm1, kImmediates[i.instr->flags]);
  return true;
}

// Unsigned words convert in two halves, hi * 65536 + lo: both products
// are exact, so the one addition rounds as a direct conversion would.
bool ConvertI2F(X64Emitter& e, const V1& i) {
  const Xbyak::Xmm x = i.src1.reg;
  if (!(i.instr->flags & hir::kHIRArithmeticUnsigned)) {
    e.vcvtdq2ps(i.dest.reg, x);
    return true;
  }
  e.vpsrld(xmm0, x, 16);
  e.vcvtdq2ps(xmm0, xmm0);
  vec::LoadSplatWord(e, xmm1, 0x47800000);  // 65536.0
  e.vmulps(xmm0, xmm0, xmm1);
  e.vpslld(xmm1, x, 16);
  e.vpsrld(xmm1, xmm1, 16);
  e.vcvtdq2ps(xmm1, xmm1);
  e.vaddps(i.dest.reg, xmm0, xmm1);
  return true;
}

// Toward zero. Saturating: signed lanes clamp to 0x7FFFFFFF / 0x80000000,
// unsigned lanes to 0xFFFFFFFF and 0; NaN lanes give 0.
bool ConvertF2I(X64Emitter& e, const V1& i) {
  const Xbyak::Xmm x = i.src1.reg;
  const Xbyak::Xmm d = i.dest.reg;
  const uint16_t flags = i.instr->flags;
  if (!(flags & hir::kHIRArithmeticSaturate)) {
    e.vcvttps2dq(d, x);
    return true;
  }
  if (!(flags & hir::kHIRArithmeticUnsigned)) {
    vec::LoadSplatWord(e, xmm1, kTwoTo31);
    e.vcmpleps(xmm1, xmm1, x);  // too large: the host gives 0x80000000
    e.vcmpordps(xmm2, x, x);
    e.vcvttps2dq(xmm0, x);
    e.vpxor(xmm0, xmm0, xmm1);
    e.vpand(d, xmm0, xmm2);
    return true;
  }
  // Negative and NaN lanes become 0 (vmaxps answers its second operand for
  // a NaN); lanes of 2^31 and above convert less 2^31 and get the top bit.
  e.vxorps(xmm2, xmm2, xmm2);
  e.vmaxps(d, x, xmm2);
  vec::LoadSplatWord(e, xmm1, kTwoTo31);
  e.vcmpleps(xmm2, xmm1, d);
  e.vandps(xmm1, xmm1, xmm2);
  e.vsubps(xmm1, d, xmm1);
  e.vcvttps2dq(xmm1, xmm1);
  e.vpslld(xmm2, xmm2, 31);
  e.vpxor(xmm1, xmm1, xmm2);
  vec::LoadSplatWord(e, xmm2, kTwoTo32);
  e.vcmpleps(xmm2, xmm2, d);
  e.vpor(d, xmm1, xmm2);
  return true;
}

}  // namespace

void BindVectorArithSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Mul, &Mul);
  binder.Bind(HIROpcode::Div, &Div);
  binder.Bind(HIROpcode::Neg, &Neg);
  binder.Bind(HIROpcode::Abs, &Abs);
  binder.Bind(HIROpcode::Sqrt, &Sqrt);
  binder.Bind(HIROpcode::RSqrt, &RSqrt);
  binder.Bind(HIROpcode::Pow2, &HelperUnary<&EmulatePow2V128>);
  binder.Bind(HIROpcode::Log2, &HelperUnary<&EmulateLog2V128>);
  binder.Bind(HIROpcode::DotProduct3, &DotProduct<0x71, 3>);
  binder.Bind(HIROpcode::DotProduct4, &DotProduct<0xF1, 4>);
  binder.Bind(HIROpcode::Max, &FloatMaxMin<true>);
  binder.Bind(HIROpcode::Min, &FloatMaxMin<false>);
  binder.Bind(HIROpcode::VectorAverage, &VectorAverage);
  binder.Bind(HIROpcode::VectorMax, &VectorMaxMin<true>);
  binder.Bind(HIROpcode::VectorMin, &VectorMaxMin<false>);
  binder.Bind(HIROpcode::Round, &Round);
  binder.Bind(HIROpcode::VectorConvertI2F, &ConvertI2F);
  binder.Bind(HIROpcode::VectorConvertF2I, &ConvertF2I);
  vec::BindVectorMulAddSequences(binder);
  vec::BindVectorLogicSequences(binder);
}

}  // namespace cvr::cpu::backend::x64
