// Moves, casts, width changes, conversions and scalar rounding.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/backend/x64/x64_zero_extension.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

template <typename VI>
bool AssignBody(X64Emitter& e, const VI& i) {
  if constexpr (kIsXmmOp<typename VI::DestType>) {
    e.vmovaps(i.dest.reg, i.src1.reg);
  } else {
    e.mov(i.dest.reg, i.src1.reg);
  }
  return true;
}

template <typename VI>
bool CastBody(X64Emitter& e, const VI& i) {
  using D = typename VI::DestType;
  if constexpr (std::is_same_v<D, F32Op> || std::is_same_v<D, I32Op>) {
    e.vmovd(i.dest.reg, i.src1.reg);
  } else {
    e.vmovq(i.dest.reg, i.src1.reg);
  }
  return true;
}

// 32 to 64 bits has its own instructions: a 32-bit mov clears the high half,
// movsxd fills it with the sign. A zero extension in place of a value whose
// code left its register zero-extended emits nothing.
template <bool kSigned, typename VI>
bool ExtendBody(X64Emitter& e, const VI& i) {
  using D = typename VI::DestType;
  using S = typename VI::Src1Type;
  if constexpr (std::is_same_v<D, I64Op> && std::is_same_v<S, I32Op>) {
    // The low word of a context field, read as it is extended.
    if (const hir::HIRInstruction* load = FoldedContextLoad(e, i.src1.value, i.instr)) {
      e.WithContextField(load->src1.offset, 32, [&](const auto& word) {
        if constexpr (kSigned) {
          e.movsxd(i.dest.reg, word);
        } else {
          e.mov(R32(i.dest.reg), word);
        }
      });
      return true;
    }
  }
  if (!kSigned && ((InSameGpr(i.dest.value, i.src1.value) && HoldsZeroExtended(e, i.src1.value)) ||
                   ExtensionIsStoredFromItsSource(e, i.instr))) {
    return true;
  }
  if constexpr (std::is_same_v<D, I64Op> && std::is_same_v<S, I32Op>) {
    if constexpr (kSigned) {
      e.movsxd(i.dest.reg, i.src1.reg);
    } else {
      e.mov(R32(i.dest.reg), i.src1.reg);
    }
  } else if constexpr (kSigned) {
    e.movsx(i.dest.reg, i.src1.reg);
  } else {
    e.movzx(i.dest.reg, i.src1.reg);
  }
  return true;
}

// The low part, zero-extended into the destination's 32-bit register. To
// 32 bits in place it is the register as it stands: every user of an I32
// value reads the low half only (see x64_zero_extension.h).
template <typename VI>
bool TruncateBody(X64Emitter& e, const VI& i) {
  using D = typename VI::DestType;
  if constexpr (std::is_same_v<D, I8Op>) {
    e.movzx(R32(i.dest.reg), R8(i.src1.reg));
  } else if constexpr (std::is_same_v<D, I16Op>) {
    e.movzx(R32(i.dest.reg), R16(i.src1.reg));
  } else if (!(i.dest == i.src1) && !FoldedContextLoad(e, i.src1.value, i.instr)) {
    // (A field that its user reads from memory has no register to move.)
    e.mov(R32(i.dest.reg), R32(i.src1.reg));
  }
  return true;
}

// The round instruction's immediate for an HIR rounding mode; -1 for none.
int RoundImmediate(uint16_t mode) {
  switch (mode) {
    case 0: return 3;  // toward zero
    case 1: return 0;  // to nearest
    case 2: return 1;  // toward minus infinity
    case 3: return 2;  // toward plus infinity
    default: return -1;
  }
}

// The guest's double-to-single store conversion selects bits: sign and
// the top exponent bit, then exponent and fraction bits below them; doubles
// in the single denormal range (biased exponents 874-896) are shifted into
// place instead. Above the single range and for NaNs the selected bits
// stand; below the denormal range the architecture leaves the result
// undefined, and it underflows to a signed zero here.
void EmitStoreConversionBits(X64Emitter& e, const Xbyak::Xmm& dest, const Xbyak::Xmm& src) {
  Xbyak::Label select, sign_only, done;
  e.vmovq(e.rax, src);
  e.mov(e.r8, e.rax);
  e.shr(e.r8, 52);
  e.and_(e.r8d, 0x7FF);
  e.cmp(e.r8d, 896);
  e.ja(select, e.T_SHORT);
  e.mov(e.r9, e.rax);
  e.shr(e.r9, 32);
  e.and_(e.r9d, 0x80000000);
  e.cmp(e.r8d, 874);
  e.jb(sign_only, e.T_SHORT);
  // Denormal: the significand with its leading one, by 926 - exponent.
  e.mov(e.r10, 0x000FFFFFFFFFFFFFull);
  e.and_(e.rax, e.r10);
  e.bts(e.rax, 52);
  e.mov(e.r10, e.rcx);
  e.mov(e.ecx, 926);
  e.sub(e.ecx, e.r8d);
  e.shr(e.rax, e.cl);
  e.mov(e.rcx, e.r10);
  e.or_(e.r9d, e.eax);
  e.L(sign_only);
  e.mov(e.eax, e.r9d);
  e.jmp(done, e.T_SHORT);
  e.L(select);
  e.mov(e.r9, e.rax);
  e.shr(e.r9, 29);
  e.and_(e.r9d, 0x3FFFFFFF);
  e.shr(e.rax, 32);
  e.and_(e.eax, 0xC0000000);
  e.or_(e.eax, e.r9d);
  e.L(done);
  e.vmovd(dest, e.eax);
}

// To nearest: the host's conversion (the single-precision rounding).
// Toward zero: the guest's store conversion. Its common case, a double
// that a single holds exactly, is the host's conversion too: the round
// trip tells, and every other input takes the bit selection out of line.
bool ConvertF32FromF64(X64Emitter& e, const VariantInstr<F32Op, F64Op>& i) {
  const Xbyak::Xmm dest = i.dest.reg;
  const Xbyak::Xmm src = i.src1.reg;
  if (i.instr->flags != static_cast<uint16_t>(hir::HIRRoundingMode::ToZero)) {
    e.vcvtsd2ss(dest, dest, src);
    return true;
  }
  X64Emitter::OutOfLineCode& special = e.AddOutOfLine(
      [dest, src](X64Emitter& e) { EmitStoreConversionBits(e, dest, src); });
  // The source must survive the conversion: through xmm1 when it is dest.
  const Xbyak::Xmm single = dest.getIdx() == src.getIdx() ? e.xmm1 : dest;
  e.vcvtsd2ss(single, single, src);
  e.vcvtss2sd(e.xmm0, single, single);
  e.vucomisd(e.xmm0, src);
  e.jne(special.entry, e.T_NEAR);
  e.jp(special.entry, e.T_NEAR);
  if (single.getIdx() != dest.getIdx()) e.vmovaps(dest, single);
  e.L(special.resume);
  return true;
}
// Whether a single value may be a signalling NaN. The scalar arithmetic
// sequences and the rounding to single answer quiet NaNs only; bits from
// memory, casts, copies, selections and the store conversion keep theirs.
bool MayBeSignallingNaN(const hir::HIRValue* value) {
  if (value->IsConstant() || !value->def) return true;
  const hir::HIRInstruction* def = value->def;
  switch (static_cast<HIROpcode>(def->opcode->number)) {
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::Mul:
    case HIROpcode::Div:
    case HIROpcode::Sqrt:
    case HIROpcode::MulAdd:
    case HIROpcode::MulSub:
      return false;
    case HIROpcode::Convert:
      return def->src1.value->type == hir::HIRTypeCode::F64 &&
             def->flags == static_cast<uint16_t>(hir::HIRRoundingMode::ToZero);
    default:
      return true;
  }
}

// Widening is exact for every single value but a signalling NaN, which the
// host would quiet; a NaN keeps its bits instead (sign, all-ones exponent,
// fraction moved up), as the guest's single load does. NaNs take the
// out-of-line path, unless the source cannot be a signalling one: the host
// widens a quiet NaN bit for bit.
bool ConvertF64FromF32(X64Emitter& e, const VariantInstr<F64Op, F32Op>& i) {
  const Xbyak::Xmm dest = i.dest.reg;
  const Xbyak::Xmm src = i.src1.reg;
  if (!MayBeSignallingNaN(i.src1.value)) {
    e.vcvtss2sd(dest, dest, src);
    return true;
  }
  X64Emitter::OutOfLineCode& nan = e.AddOutOfLine([dest, src](X64Emitter& e) {
    e.vmovd(e.eax, src);
    e.mov(e.r8d, e.eax);
    e.and_(e.r8d, 0x007FFFFF);
    e.shl(e.r8, 29);
    e.and_(e.eax, 0x80000000);
    e.shl(e.rax, 32);
    e.or_(e.rax, e.r8);
    e.mov(e.r9, 0x7FF0000000000000ull);
    e.or_(e.rax, e.r9);
    e.vmovq(dest, e.rax);
  });
  e.vucomiss(src, src);
  e.jp(nan.entry, e.T_NEAR);
  e.vcvtss2sd(dest, dest, src);
  e.L(nan.resume);
  return true;
}
bool ConvertF32FromI32(X64Emitter& e, const VariantInstr<F32Op, I32Op>& i) {
  e.vcvtsi2ss(i.dest.reg, i.dest.reg, i.src1.reg);
  return true;
}
bool ConvertF64FromI64(X64Emitter& e, const VariantInstr<F64Op, I64Op>& i) {
  e.vcvtsi2sd(i.dest.reg, i.dest.reg, i.src1.reg);
  return true;
}
bool ConvertI32FromF32(X64Emitter& e, const VariantInstr<I32Op, F32Op>& i) {
  e.vcvtss2si(i.dest.reg, i.src1.reg);
  return true;
}

// F64 to I32/I64 by the instruction's rounding mode, saturating: the host
// answers the most negative value for NaN and every value out of range, so
// that answer from a positive source becomes the most positive value.
template <typename VI>
bool ConvertIntFromF64(X64Emitter& e, const VI& i) {
  const uint16_t mode = i.instr->flags;
  const Xbyak::Xmm& src = i.src1.reg;
  if (mode == 1) {
    e.vcvtsd2si(i.dest.reg, src);
  } else if (mode == 0) {
    e.vcvttsd2si(i.dest.reg, src);
  } else {
    const int imm = RoundImmediate(mode);
    if (imm < 0) return false;
    e.vroundsd(e.xmm0, src, src, uint8_t(imm));
    e.vcvttsd2si(i.dest.reg, e.xmm0);
  }
  // Only the most negative value overflows when 1 is subtracted from it;
  // the sign of the source settles it out of line.
  const auto dest = i.dest.reg;
  const Xbyak::Xmm source = src;
  X64Emitter::OutOfLineCode& edge = e.AddOutOfLine([dest, source](X64Emitter& e) {
    Xbyak::Label done;
    e.vxorpd(e.xmm1, e.xmm1, e.xmm1);
    e.vcomisd(source, e.xmm1);
    e.jbe(done, e.T_SHORT);  // negative, zero or NaN: keeps the most negative
    e.not_(dest);
    e.L(done);
  });
  e.cmp(i.dest.reg, 1);
  e.jo(edge.entry, e.T_NEAR);
  e.L(edge.resume);
  return true;
}

// A mode outside the four is refused, as the V128 form does: emitting
// nothing would leave the destination's stale register as the result.
template <typename VI>
bool RoundBody(X64Emitter& e, const VI& i) {
  const int imm = RoundImmediate(i.instr->flags);
  if (imm < 0) return false;
  if constexpr (std::is_same_v<typename VI::DestType, F32Op>) {
    e.vroundss(i.dest.reg, i.dest.reg, i.src1.reg, uint8_t(imm));
  } else {
    e.vroundsd(i.dest.reg, i.dest.reg, i.src1.reg, uint8_t(imm));
  }
  return true;
}

}  // namespace

void BindConvertSequences(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<I8Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<I16Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<I32Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<I64Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<F32Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<F64Op>>);
  binder.Bind(HIROpcode::Assign, &AssignBody<Unary<V128Op>>);
  binder.Bind(HIROpcode::Cast, &CastBody<VariantInstr<I32Op, F32Op>>);
  binder.Bind(HIROpcode::Cast, &CastBody<VariantInstr<I64Op, F64Op>>);
  binder.Bind(HIROpcode::Cast, &CastBody<VariantInstr<F32Op, I32Op>>);
  binder.Bind(HIROpcode::Cast, &CastBody<VariantInstr<F64Op, I64Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I16Op, I8Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I32Op, I8Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I64Op, I8Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I32Op, I16Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I64Op, I16Op>>);
  binder.Bind(HIROpcode::ZeroExtend, &ExtendBody<false, VariantInstr<I64Op, I32Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I16Op, I8Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I32Op, I8Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I64Op, I8Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I32Op, I16Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I64Op, I16Op>>);
  binder.Bind(HIROpcode::SignExtend, &ExtendBody<true, VariantInstr<I64Op, I32Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I8Op, I16Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I8Op, I32Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I8Op, I64Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I16Op, I32Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I16Op, I64Op>>);
  binder.Bind(HIROpcode::Truncate, &TruncateBody<VariantInstr<I32Op, I64Op>>);
  binder.Bind(HIROpcode::Convert, &ConvertF32FromF64);
  binder.Bind(HIROpcode::Convert, &ConvertF64FromF32);
  binder.Bind(HIROpcode::Convert, &ConvertF32FromI32);
  binder.Bind(HIROpcode::Convert, &ConvertF64FromI64);
  binder.Bind(HIROpcode::Convert, &ConvertI32FromF32);
  binder.Bind(HIROpcode::Convert, &ConvertIntFromF64<VariantInstr<I32Op, F64Op>>);
  binder.Bind(HIROpcode::Convert, &ConvertIntFromF64<VariantInstr<I64Op, F64Op>>);
  binder.Bind(HIROpcode::Round, &RoundBody<Unary<F32Op>>);
  binder.Bind(HIROpcode::Round, &RoundBody<Unary<F64Op>>);
}

}  // namespace cvr::cpu::backend::x64
