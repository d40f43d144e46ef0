// Integer add, subtract, negate and add with carry.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

template <typename VI>
bool AddIntBody(X64Emitter& e, const VI& i) {
  EmitCommutativeIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) { e.add(d, s); });
  return true;
}

template <typename VI>
bool SubIntBody(X64Emitter& e, const VI& i) {
  EmitOrderedIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) { e.sub(d, s); });
  return true;
}

template <typename VI>
bool NegIntBody(X64Emitter& e, const VI& i) {
  EmitInPlaceUnaryOp(e, i, [](X64Emitter& e, const auto& d) { e.neg(d); });
  return true;
}

// dest = src1 + src2 + (src3 & 1). The carry flag is set first; the moves
// the pattern may add before the adc leave the flags alone.
template <typename VI>
bool AddCarryBody(X64Emitter& e, const VI& i) {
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
    e.sahf();
  }
  EmitCommutativeIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) { e.adc(d, s); });
  return true;
}

template <typename T>
using WithCarry = VariantInstr<T, T, T, I8Op>;

}  // namespace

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
