#pragma once

// Pieces the V128 sequence families share: constant sources, the
// three-operand pattern and host helper calls.

#include <xbyak/xbyak.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <vector>

#include "calvora/base/vec128.h"
#include "calvora/cpu/backend/x64/x64_constants.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_op.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64::vec {

// The architecture's default NaN of a float lane.
constexpr uint32_t kDefaultNaN = 0x7FC00000;

// A host helper's view of its 16-byte arguments and result.
using HelperFn = __attribute__((ms_abi)) __m128i (*)(void* context, const vec128_s* a,
                                                      const vec128_s* b, const vec128_s* c);

inline __m128i ToM128(const vec128_s& v) {
  __m128i r;
  std::memcpy(&r, &v, sizeof(r));
  return r;
}

// The register that holds the operand: its own, or `scratch` loaded with
// its constant.
inline Xbyak::Xmm Source(X64Emitter& e, const V128Op& op, const Xbyak::Xmm& scratch) {
  if (!op.is_constant) return op.reg;
  e.LoadVectorConstant(scratch, op.constant());
  return scratch;
}

// Helpers run in IEEE mode; those of vector float operations flush their
// inputs and results with this, as the vector unit's non-Java mode does.
inline float FlushDenormal(float x) {
  return std::fpclassify(x) == FP_SUBNORMAL ? std::copysign(0.0f, x) : x;
}

// Stores the operands in scratch slots 0, 1, 2 (constants through xmm0),
// points r8, r9, r10 at them, calls the helper and moves its result to dest.
inline void CallHelper(X64Emitter& e, HelperFn helper, const Xbyak::Xmm& dest,
                       std::initializer_list<const V128Op*> args) {
  static const Xbyak::Reg64 kArgRegs[3] = {Xbyak::util::r8, Xbyak::util::r9, Xbyak::util::r10};
  int slot = 0;
  for (const V128Op* op : args) {
    e.lea(kArgRegs[slot], e.SpillXmm(slot, Source(e, *op, e.xmm0)));
    ++slot;
  }
  e.EmitHostCall(reinterpret_cast<const void*>(helper));
  e.vmovaps(dest, e.xmm0);
}

// Out of line: the helper's answer for every lane into xmm1, with the
// sources (registers as they are at the piece's entry) in scratch slots
// 0-2. The call may change xmm0 and xmm2-xmm5.
inline X64Emitter::OutOfLineCode& AddExactLanes(X64Emitter& e, HelperFn helper,
                                               std::initializer_list<Xbyak::Xmm> sources) {
  std::vector<Xbyak::Xmm> s(sources);
  return e.AddOutOfLine([helper, s](X64Emitter& e) {
    CallXmmHelper(e, reinterpret_cast<const void*>(helper), Xbyak::util::xmm1, s);
  });
}

// Lanes of `result` that are NaN although no source lane is get the
// architecture's default NaN 0x7FC00000; the host makes 0xFFC00000 there,
// so clearing the sign is enough. The common path is a lane test and a
// branch not taken; the fix-up lies out of line. Uses xmm0 and xmm2: result
// must be neither, and a source in xmm0 must come first or second.
inline void FixGeneratedNaNs(X64Emitter& e, const Xbyak::Xmm& result,
                             std::initializer_list<Xbyak::Xmm> sources) {
  using namespace Xbyak::util;
  std::vector<Xbyak::Xmm> s(sources);
  X64Emitter::OutOfLineCode& fix = e.AddOutOfLine([result, s](X64Emitter& e) {
    e.vcmpordps(xmm2, s[0], s.size() > 1 ? s[1] : s[0]);
    if (s.size() > 2) {
      e.vcmpordps(xmm0, s[2], s[2]);
      e.vandps(xmm2, xmm2, xmm0);
    }
    e.vcmpunordps(xmm0, result, result);
    e.vandps(xmm0, xmm0, xmm2);
    e.vandps(xmm0, xmm0, e.ConstantAddress(VcSignBitF32));
    e.vxorps(result, result, xmm0);
  });
  e.vcmpunordps(xmm2, result, result);
  e.vptest(xmm2, xmm2);
  e.jnz(fix.entry, Xbyak::CodeGenerator::T_NEAR);
  e.L(fix.resume);
}

inline vec128_s SplatWord(uint32_t word) {
  vec128_s v;
  for (uint32_t& w : v.u32) w = word;
  return v;
}

// A 16-byte constant with the same word in every lane, built through rax.
inline void LoadSplatWord(X64Emitter& e, const Xbyak::Xmm& reg, uint32_t word) {
  e.LoadVectorConstant(reg, SplatWord(word));
}

// The smallest normal single, 2^-126. The host's flush-to-zero detects
// tininess after rounding, so it keeps a result whose exact value lies
// below 2^-126 and rounds up to it; the vector unit detects tininess before
// rounding and makes such a result a zero of its sign. Only a result of
// this magnitude can be one. Below it, sums and differences of flushed
// inputs are exact and need no such care; products can round up to it.
constexpr uint32_t kSmallestNormal = 0x00800000;

// All ones in the lanes of `x` that have the smallest normal magnitude.
inline void SmallestNormalLanes(X64Emitter& e, const Xbyak::Xmm& mask, const Xbyak::Xmm& x) {
  e.vandps(mask, x, e.ConstantAddress(VcAbsMaskF32));
  e.vcmpeqps(mask, mask, e.LocalConstant(SplatWord(kSmallestNormal)));
}

// Branches to `target` when a lane of `result` is a NaN or has the
// smallest normal magnitude; the common path is the test and a branch not
// taken. Uses xmm2.
inline void BranchOnNaNOrSmallestNormal(X64Emitter& e, const Xbyak::Xmm& result,
                                        const Xbyak::Label& target) {
  e.vandps(Xbyak::util::xmm2, result, e.ConstantAddress(VcAbsMaskF32));
  e.vcmpeq_uqps(Xbyak::util::xmm2, Xbyak::util::xmm2,
                e.LocalConstant(SplatWord(kSmallestNormal)));
  e.vptest(Xbyak::util::xmm2, Xbyak::util::xmm2);
  e.jnz(target, Xbyak::CodeGenerator::T_NEAR);
}

// x rounded to single as the vector unit rounds in non-Java mode: a value
// below the smallest normal in magnitude is a zero of its sign. x is the
// exact result or lies on the same side of 2^-126 (rounded to odd, or a
// sum that is exact there).
inline float ToSingleNonJava(double x) {
  if (std::fabs(x) < 0x1p-126) return static_cast<float>(std::copysign(0.0, x));
  return static_cast<float>(x);
}

// More V128 families, bound from the family files the table calls.
void BindVectorLogicSequences(SequenceBinder& binder);   // x64_seq_vector_logic.cc
void BindVectorMulAddSequences(SequenceBinder& binder);  // x64_seq_vector_muladd.cc

}  // namespace cvr::cpu::backend::x64::vec
