// V128 mul_add and mul_sub: a * b + c and a * b - c per float lane with one
// rounding, in non-Java mode, NaN lanes chosen as the architecture does.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_seq_vector.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {

namespace {

using namespace Xbyak::util;
using hir::HIROpcode;
using V3 = VariantInstr<V128Op, V128Op, V128Op, V128Op>;

using vec::kDefaultNaN;

// -- One lane in C++, for the lanes the double path cannot settle ------------------

// The exact a * b + c rounded to odd in double precision (toward zero, the
// lowest bit set when inexact), then rounded to single: the single rounding
// of the exact value. Rounding to odd keeps the value on the side of 2^-126
// the exact one lies on, so a tiny result is told before rounding.
float FusedLane(float a, float b, float c) {
  a = vec::FlushDenormal(a);
  b = vec::FlushDenormal(b);
  c = vec::FlushDenormal(c);
  for (float x : {a, c, b}) {
    if (std::isnan(x)) return Quieted(x);
  }
  const double p = double(a) * double(b);  // exact
  double s = p + c;
  if (std::isnan(s)) return std::bit_cast<float>(kDefaultNaN);
  const double bb = s - p;
  const double error = (p - (s - bb)) + (c - bb);  // exact: s + error == p + c
  if (error != 0 && std::isfinite(s)) {
    uint64_t bits = std::bit_cast<uint64_t>(s);
    if ((error < 0) != std::signbit(s)) --bits;  // s lies beyond the exact value
    s = std::bit_cast<double>(bits | 1);
  }
  return vec::ToSingleNonJava(s);
}

template <bool kSub>
__attribute__((ms_abi)) __m128i FusedMulAddLanes(void*, const vec128_s* a, const vec128_s* b,
                                                 const vec128_s* c) {
  vec128_s r;
  for (int k = 0; k < 4; ++k) {
    const float addend = kSub && !std::isnan(c->f32[k]) ? -c->f32[k] : c->f32[k];
    r.f32[k] = FusedLane(a->f32[k], b->f32[k], addend);
  }
  return vec::ToM128(r);
}

// -- Sequences --------------------------------------------------------------------

// Lanes of xmm1 that are NaN get the first NaN of a, the addend c and b,
// quieted, or the default NaN when none is: the host's fused forms pick in
// an order of their own. A lane of the smallest normal magnitude may be a
// result whose exact value lies below it: `exact` settles every lane then.
// The common path is a lane test and a branch not taken. Uses xmm0 and
// xmm2, which hold no source.
void SettleMulAddLanes(X64Emitter& e, const Xbyak::Xmm& a, const Xbyak::Xmm& b,
                       const Xbyak::Xmm& c, const Xbyak::Label& exact) {
  const Xbyak::Label* to_exact = &exact;  // a piece's label, which stays in place
  X64Emitter::OutOfLineCode& fix = e.AddOutOfLine([a, b, c, to_exact](X64Emitter& e) {
    vec::SmallestNormalLanes(e, xmm2, xmm1);
    e.vptest(xmm2, xmm2);
    e.jnz(*to_exact, Xbyak::CodeGenerator::T_NEAR);
    vec::LoadSplatWord(e, xmm2, kDefaultNaN);
    for (const Xbyak::Xmm& x : {b, c, a}) {  // the last one taken wins
      e.vcmpunordps(xmm0, x, x);
      e.vblendvps(xmm2, xmm2, x, xmm0);
    }
    e.vpcmpeqd(xmm0, xmm0, xmm0);
    e.vpsrld(xmm0, xmm0, 31);
    e.vpslld(xmm0, xmm0, 22);
    e.vpor(xmm2, xmm2, xmm0);  // the quiet bit
    e.vcmpunordps(xmm0, xmm1, xmm1);
    e.vblendvps(xmm1, xmm1, xmm2, xmm0);
  });
  vec::BranchOnNaNOrSmallestNormal(e, xmm1, fix.entry);
  e.L(fix.resume);
}

// Masks of the test for a double exactly halfway between two singles: its
// low 29 bits, set into the fraction of 1.0 so that the compare sees normal
// numbers, equal to 1.0 with bit 28 set.
struct alignas(32) HalfwayTest {
  uint64_t low_bits[4];
  uint64_t one[4];
  uint64_t halfway[4];
};
constexpr uint64_t kOne = 0x3FF0000000000000;
constexpr HalfwayTest kHalfwayTest = {
    {0x1FFFFFFF, 0x1FFFFFFF, 0x1FFFFFFF, 0x1FFFFFFF},
    {kOne, kOne, kOne, kOne},
    {kOne | 0x10000000, kOne | 0x10000000, kOne | 0x10000000, kOne | 0x10000000},
};

// Without the fused instruction: the product of two singles is exact in
// double, and the double sum rounded to single is the fused result unless
// the sum landed exactly halfway between two singles, where its own
// rounding may have decided the second one. Such a vector takes `exact`.
// The conversions to double count denormal inputs as zero and the one back
// flushes denormal results, as non-Java mode asks.
template <bool kSub>
void EmitMulAddThroughDouble(X64Emitter& e, const Xbyak::Xmm& a, const Xbyak::Xmm& b,
                             const Xbyak::Xmm& c, const Xbyak::Label& exact) {
  e.vcvtps2pd(ymm0, a);
  e.vcvtps2pd(ymm1, b);
  e.vmulpd(ymm0, ymm0, ymm1);
  e.vcvtps2pd(ymm1, c);
  kSub ? e.vsubpd(ymm0, ymm0, ymm1) : e.vaddpd(ymm0, ymm0, ymm1);
  e.mov(e.rax, reinterpret_cast<uint64_t>(&kHalfwayTest));
  e.vandpd(ymm2, ymm0, e.yword[e.rax + offsetof(HalfwayTest, low_bits)]);
  e.vorpd(ymm2, ymm2, e.yword[e.rax + offsetof(HalfwayTest, one)]);
  e.vcmpeqpd(ymm2, ymm2, e.yword[e.rax + offsetof(HalfwayTest, halfway)]);
  e.vcvtpd2ps(xmm1, ymm0);
  e.vptest(ymm2, ymm2);
  e.vzeroupper();  // no upper halves left for the host code
  e.jnz(exact, Xbyak::CodeGenerator::T_NEAR);
}

// Constants reach here in registers (xmm3-xmm5), so no source is in
// xmm0-xmm2. The lanes the fast paths cannot settle take the helper (out of
// line), whose lanes are final: its result resumes after the NaN fix-up,
// and the call may have changed xmm3-xmm5.
template <bool kSub>
bool MulAddSub(X64Emitter& e, const V3& i) {
  const Xbyak::Xmm a = i.src1.reg;
  const Xbyak::Xmm b = i.src2.reg;
  const Xbyak::Xmm c = i.src3.reg;
  X64Emitter::OutOfLineCode& exact = vec::AddExactLanes(e, &FusedMulAddLanes<kSub>, {a, b, c});
  if (e.IsFeatureEnabled(kX64EmitFma)) {
    e.vmovaps(xmm1, a);
    kSub ? e.vfmsub132ps(xmm1, c, b) : e.vfmadd132ps(xmm1, c, b);
  } else {
    EmitMulAddThroughDouble<kSub>(e, a, b, c, exact.entry);
  }
  SettleMulAddLanes(e, a, b, c, exact.entry);
  e.L(exact.resume);
  e.vmovaps(i.dest.reg, xmm1);
  return true;
}

}  // namespace

namespace vec {

void BindVectorMulAddSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::MulAdd, &MulAddSub<false>);
  binder.Bind(HIROpcode::MulSub, &MulAddSub<true>);
}

}  // namespace vec

}  // namespace cvr::cpu::backend::x64
