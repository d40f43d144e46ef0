// Integer and, or, xor, not, byte swap and count of leading zeros.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// An I32 or I64 `and` with a constant below 2^32: a mask of the low byte,
// half or word is one zero-extending move into any register; in place, the
// 32-bit and clears the upper half itself and needs no register for its
// immediate.
template <typename VI>
bool AndWithLowMask(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  // For I8 and I16 the body reduces to the final false, so those widths always go on to the
  // general path.
  if constexpr (std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>) {
    // One operand has to be a constant and the other a register; two constants or two registers
    // are left to the caller.
    if (i.src1.is_constant == i.src2.is_constant) return false;
    const T& k = i.src1.is_constant ? i.src1 : i.src2;
    const T& r = i.src1.is_constant ? i.src2 : i.src1;
    // The I32 constant goes through uint32_t so that its sign does not spread: -1 gives 0xFFFFFFFF
    // and becomes a plain move, while an I64 -1 keeps its upper half set and is declined below.
    const uint64_t mask = std::is_same_v<T, I32Op> ? static_cast<uint32_t>(k.constant())
                                                   : static_cast<uint64_t>(k.constant());
    const Xbyak::Reg32 d = R32(i.dest.reg);
    if (mask == 0xFF) {
      e.movzx(d, R8(r.reg));
    } else if (mask == 0xFFFF) {
      e.movzx(d, R16(r.reg));
    } else if (mask == 0xFFFFFFFF) {
      // A 32-bit move clears bits 32 to 63 of the destination, which is the whole effect of this
      // mask on an I64.
      e.mov(d, R32(r.reg));
    } else if (!(i.dest == r) || mask >> 32) {
      return false;
    } else {
      e.and_(d, static_cast<uint32_t>(mask));
    }
    return true;
  }
  return false;
}

// Tries the forms that need the least code first and falls back to the general two-operand
// pattern. Returning true without emitting anything is valid when the operation is carried out
// together with another instruction.
template <HIROpcode kOp, typename VI>
bool LogicBody(X64Emitter& e, const VI& i) {
  auto op = [](X64Emitter& e, const auto& d, const auto& s) {
    if constexpr (kOp == HIROpcode::And) {
      e.and_(d, s);
    } else if constexpr (kOp == HIROpcode::Or) {
      e.or_(d, s);
    } else {
      e.xor_(d, s);
    }
  };
  // This has to come before the mask shortcut: an operation done in place on a context field is
  // emitted by StoreContextBody, and computing it here too would be duplicate work.
  if (OperatesInContext(e, i.instr) || EmitOpOnFoldedField(e, i, op)) return true;
  if constexpr (kOp == HIROpcode::And) {
    if (AndWithLowMask(e, i)) return true;
  }
  EmitCommutativeIntegerOp(e, i, op);
  return true;
}

template <typename VI>
bool NotBody(X64Emitter& e, const VI& i) {
  // The compare after it computes the carry it was made for.
  if (NotFeedsCarryOfAdd(i.instr)) return true;
  EmitInPlaceUnaryOp(e, i, [](X64Emitter& e, const auto& d) { e.not_(d); });
  return true;
}

template <typename VI>
bool ByteSwapBody(X64Emitter& e, const VI& i) {
  EmitInPlaceUnaryOp(e, i, [](X64Emitter& e, const auto& d) {
    if constexpr (std::is_same_v<typename VI::DestType, I16Op>) {
      // bswap has no defined result for a 16-bit register; rotating by 8 exchanges the two bytes,
      // so 0x1234 becomes 0x3412.
      e.ror(d, 8);
    } else {
      e.bswap(d);
    }
  });
  return true;
}

// Leading zeros of the source in its width; the width for a zero source.
template <typename VI>
bool CntlzBody(X64Emitter& e, const VI& i) {
  using S = typename VI::Src1Type;
  constexpr int kWidth = kBitsOf<S>;
  const Xbyak::Reg& d = i.dest.reg;
  if (e.IsFeatureEnabled(kX64EmitLzcnt)) {
    if constexpr (std::is_same_v<S, I8Op>) {
      // lzcnt has no 8-bit form, so the byte is widened to 16 bits and the 8 extra zeros are taken
      // off. For 0x10 the count is 11, giving 3; for zero it is 16, giving 8.
      e.movzx(R16(d), i.src1.reg);
      e.lzcnt(R16(d), R16(d));
      e.sub(R8(d), 8);
    } else if constexpr (std::is_same_v<S, I16Op>) {
      e.lzcnt(R16(d), i.src1.reg);
    } else if constexpr (std::is_same_v<S, I32Op>) {
      e.lzcnt(R32(d), i.src1.reg);
    } else {
      e.lzcnt(R64(d), i.src1.reg);
    }
    return true;
  }
  e.inLocalLabel();
  Xbyak::Label zero, done;
  if constexpr (std::is_same_v<S, I8Op>) {
    e.movzx(R16(d), i.src1.reg);
    e.bsr(R16(d), R16(d));
  } else if constexpr (std::is_same_v<S, I16Op>) {
    e.bsr(R16(d), i.src1.reg);
  } else if constexpr (std::is_same_v<S, I32Op>) {
    e.bsr(R32(d), i.src1.reg);
  } else {
    e.bsr(R64(d), i.src1.reg);
  }
  // bsr sets the zero flag for a zero source and leaves no usable index, so that case must branch
  // off before d is read.
  e.jz(zero, e.T_SHORT);
  // bsr gives the index of the highest set bit, and the count is width - 1 - index. For an I32 of
  // 0x00010000 the index is 16, so 31 - 16 = 15. The subtraction runs in eax because d still holds
  // the index.
  e.mov(e.eax, kWidth - 1);
  e.sub(e.al, R8(d));
  e.mov(R32(d), e.eax);
  e.jmp(done, e.T_SHORT);
  e.L(zero);
  e.mov(R8(d), kWidth);
  e.L(done);
  e.outLocalLabel();
  return true;
}

template <typename T>
void BindWidth(SequenceBinder& binder) {
  binder.Bind(HIROpcode::And, &LogicBody<HIROpcode::And, Binary<T>>);
  binder.Bind(HIROpcode::Or, &LogicBody<HIROpcode::Or, Binary<T>>);
  binder.Bind(HIROpcode::Xor, &LogicBody<HIROpcode::Xor, Binary<T>>);
  binder.Bind(HIROpcode::Not, &NotBody<Unary<T>>);
  // The count has an I8 destination whatever the source width, so only the source type varies
  // here.
  binder.Bind(HIROpcode::Cntlz, &CntlzBody<VariantInstr<I8Op, T>>);
}

}  // namespace

void BindLogicSequences(SequenceBinder& binder) {
  BindWidth<I8Op>(binder);
  BindWidth<I16Op>(binder);
  BindWidth<I32Op>(binder);
  BindWidth<I64Op>(binder);
  binder.Bind(HIROpcode::ByteSwap, &ByteSwapBody<Unary<I16Op>>);
  binder.Bind(HIROpcode::ByteSwap, &ByteSwapBody<Unary<I32Op>>);
  binder.Bind(HIROpcode::ByteSwap, &ByteSwapBody<Unary<I64Op>>);
}

}  // namespace cvr::cpu::backend::x64
