// Scalar minimum and maximum: signed integer min, and the host's float
// min/max (which answer the second operand for a NaN or two zeros).

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// The shared helper hands the lambda a destination d that already holds one source, and the other
// source as s. A signed compare then replaces d when it is the greater: with d = 5 and s = -3 the
// cmovg copies -3.
template <typename VI>
bool IntegerMinBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  EmitCommutativeIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) {
    if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(s)>>) {
      const auto t = Accumulator<T>();
      // cmov takes no immediate, so a constant has to go through the accumulator.
      e.mov(t, WidthImmediate<T>(s));
      e.cmp(d, t);
      // cmov has no byte form either, so the move uses CmovReg<T> while the compare stays at the
      // type's own width.
      e.cmovg(CmovReg<T>(d), CmovReg<T>(t));
    } else {
      e.cmp(d, s);
      e.cmovg(CmovReg<T>(d), CmovReg<T>(s));
    }
  });
  return true;
}

template <bool kMax, typename VI>
bool FloatMinMaxBody(X64Emitter& e, const VI& i) {
  // The order of a and b must be kept, because b is the answer for a NaN or two zeros; the
  // commutative helper would not suit.
  EmitThreeOperandVectorOp(e, i, [](X64Emitter& e, const auto& d, const auto& a, const auto& b) {
    if constexpr (std::is_same_v<typename VI::DestType, F32Op>) {
      if (kMax) e.vmaxss(d, a, b); else e.vminss(d, a, b);
    } else {
      if (kMax) e.vmaxsd(d, a, b); else e.vminsd(d, a, b);
    }
  });
  return true;
}

}  // namespace

void BindMinMaxSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Min, &IntegerMinBody<Binary<I8Op>>);
  binder.Bind(HIROpcode::Min, &IntegerMinBody<Binary<I16Op>>);
  binder.Bind(HIROpcode::Min, &IntegerMinBody<Binary<I32Op>>);
  binder.Bind(HIROpcode::Min, &IntegerMinBody<Binary<I64Op>>);
  binder.Bind(HIROpcode::Min, &FloatMinMaxBody<false, Binary<F32Op>>);
  binder.Bind(HIROpcode::Min, &FloatMinMaxBody<false, Binary<F64Op>>);
  binder.Bind(HIROpcode::Max, &FloatMinMaxBody<true, Binary<F32Op>>);
  binder.Bind(HIROpcode::Max, &FloatMinMaxBody<true, Binary<F64Op>>);
}

}  // namespace cvr::cpu::backend::x64
