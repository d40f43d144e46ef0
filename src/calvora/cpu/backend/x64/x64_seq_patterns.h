#pragma once

// Emit patterns the integer and vector sequence families share. Each picks
// the moves around one host operation from which operands are constants
// and which host registers coincide. `op` is called as op(e, dest, reg)
// for a register source and op(e, dest, uint32_t imm) for an immediate
// (sign-extended from 32 bits by the host), so one generic lambda serves
// both forms.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/backend/x64/x64_op.h"

namespace cvr::cpu::backend::x64 {

// The constant as a mov source: sign-extended to 64 bits (a register mov
// keeps the low bytes; a memory mov needs the sign extension).
template <typename OP>
uint64_t MovImmediate(const OP& op) {
  return static_cast<uint64_t>(static_cast<int64_t>(op.constant()));
}

// The constant as the 32-bit immediate of an arithmetic form; valid when
// FitsSignedImm32.
template <typename OP>
uint32_t Imm32(const OP& op) {
  return static_cast<uint32_t>(static_cast<int32_t>(op.constant()));
}

// The scratch accumulator of the operand's width: al, ax, eax or rax.
template <typename OP>
typename OP::RegType Accumulator() {
  return typename OP::RegType(0);
}

// Loads a constant F32, F64 or V128 operand into `reg`, bit for bit.
template <typename OP>
void LoadXmmConstant(X64Emitter& e, const Xbyak::Xmm& reg, const OP& op) {
  if constexpr (std::is_same_v<OP, F32Op>) {
    e.LoadFloatConstant(reg, op.constant());
  } else if constexpr (std::is_same_v<OP, F64Op>) {
    e.LoadDoubleConstant(reg, op.constant());
  } else {
    e.LoadVectorConstant(reg, op.constant());
  }
}

// A two-source integer operation whose one source is a context field read
// in place (x64_fused_pairs.h): op dest, field (in memory, or the register
// a loop keeps it in), the destination holding the other source. False
// when neither source is such a field.
template <typename VI, typename OpFn>
bool EmitOpOnFoldedField(X64Emitter& e, const VI& i, OpFn op) {
  using T = typename VI::DestType;
  for (const hir::HIRValue* operand : {i.src2.value, i.src1.value}) {
    if (const hir::HIRInstruction* load = FoldedContextLoad(e, operand, i.instr)) {
      e.WithContextField(load->src1.offset, std::is_same_v<T, I64Op> ? 64 : 32,
                         [&](const auto& field) { op(e, i.dest.reg, field); });
      return true;
    }
  }
  return false;
}

// dest = src1 op src2 for an operation whose sources may be exchanged.
template <typename VI, typename OpFn>
void EmitCommutativeIntegerOp(X64Emitter& e, const VI& i, OpFn op) {
  using S = typename VI::Src1Type;
  const auto& d = i.dest.reg;
  const auto t = Accumulator<S>();
  if (i.src1.is_constant && i.src2.is_constant) {
    if (i.src1.FitsSignedImm32()) {
      e.mov(d, MovImmediate(i.src2));
      op(e, d, Imm32(i.src1));
    } else if (i.src2.FitsSignedImm32()) {
      e.mov(d, MovImmediate(i.src1));
      op(e, d, Imm32(i.src2));
    } else {
      e.mov(d, MovImmediate(i.src1));
      e.mov(t, MovImmediate(i.src2));
      op(e, d, t);
    }
  } else if (i.src1.is_constant || i.src2.is_constant) {
    const S& k = i.src1.is_constant ? i.src1 : i.src2;
    const S& r = i.src1.is_constant ? i.src2 : i.src1;
    if (i.dest == r) {
      if (k.FitsSignedImm32()) {
        op(e, d, Imm32(k));
      } else {
        e.mov(t, MovImmediate(k));
        op(e, d, t);
      }
    } else {
      e.mov(d, MovImmediate(k));
      op(e, d, r.reg);
    }
  } else if (i.dest == i.src1) {
    op(e, d, i.src2.reg);
  } else if (i.dest == i.src2) {
    op(e, d, i.src1.reg);
  } else {
    e.mov(d, i.src1.reg);
    op(e, d, i.src2.reg);
  }
}

// dest = src1 op src2 for an operation whose operand order matters.
template <typename VI, typename OpFn>
void EmitOrderedIntegerOp(X64Emitter& e, const VI& i, OpFn op) {
  using S = typename VI::Src1Type;
  const auto& d = i.dest.reg;
  const auto t = Accumulator<S>();
  if (i.src2.is_constant) {
    // Two constants reach here only when nothing folded them: src1 is
    // moved in whole.
    if (i.src1.is_constant) {
      e.mov(d, MovImmediate(i.src1));
    } else if (!(i.dest == i.src1)) {
      e.mov(d, i.src1.reg);
    }
    if (i.src2.FitsSignedImm32()) {
      op(e, d, Imm32(i.src2));
    } else {
      e.mov(t, MovImmediate(i.src2));
      op(e, d, t);
    }
  } else if (i.src1.is_constant) {
    if (i.dest == i.src2) {
      e.mov(t, i.src2.reg);
      e.mov(d, MovImmediate(i.src1));
      op(e, d, t);
    } else {
      e.mov(d, MovImmediate(i.src1));
      op(e, d, i.src2.reg);
    }
  } else if (i.dest == i.src1) {
    op(e, d, i.src2.reg);
  } else if (i.dest == i.src2) {
    e.mov(t, i.src2.reg);
    e.mov(d, i.src1.reg);
    op(e, d, t);
  } else {
    e.mov(d, i.src1.reg);
    op(e, d, i.src2.reg);
  }
}

// dest = op src1, the host operating in place on dest; `op` is op(e, dest).
template <typename VI, typename OpFn>
void EmitInPlaceUnaryOp(X64Emitter& e, const VI& i, OpFn op) {
  if (i.src1.is_constant) {
    e.mov(i.dest.reg, MovImmediate(i.src1));
  } else if (!(i.dest == i.src1)) {
    e.mov(i.dest.reg, i.src1.reg);
  }
  op(e, i.dest.reg);
}

// dest = op(src1, src2) in the three-operand VEX form; `op` is
// op(e, dest, a, b) with a and b in source order. A constant source is
// loaded into xmm0 (a second one into xmm1).
template <typename VI, typename OpFn>
void EmitThreeOperandVectorOp(X64Emitter& e, const VI& i, OpFn op) {
  Xbyak::Xmm a = i.src1.reg;
  Xbyak::Xmm b = i.src2.reg;
  if (i.src1.is_constant) {
    LoadXmmConstant(e, e.xmm0, i.src1);
    a = e.xmm0;
  }
  if (i.src2.is_constant) {
    b = i.src1.is_constant ? e.xmm1 : e.xmm0;
    LoadXmmConstant(e, b, i.src2);
  }
  op(e, i.dest.reg, a, b);
}

// The sources into scratch slots 0-2 with r8-r10 pointing at them, then the
// helper's result from xmm0 into dest.
inline void CallXmmHelper(X64Emitter& e, const void* helper, const Xbyak::Xmm& dest,
                          const std::vector<Xbyak::Xmm>& sources) {
  static const Xbyak::Reg64 kArgs[3] = {Xbyak::util::r8, Xbyak::util::r9, Xbyak::util::r10};
  for (size_t n = 0; n < sources.size(); ++n) e.lea(kArgs[n], e.SpillXmm(int(n), sources[n]));
  e.EmitHostCall(helper);
  e.vmovaps(dest, e.xmm0);
}

}  // namespace cvr::cpu::backend::x64
