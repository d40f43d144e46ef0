// Scalar shifts and rotates. The host masks the count (5 bits up to I32, 6
// bits for I64); a count in cl costs the context register, which is
// reloaded afterwards.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// The last branch serves Sha. The count is passed on unmasked, leaving the host to reduce it: 33
// on an I32 shifts by 1.
template <HIROpcode kOp, typename D>
void ShiftByImmediate(X64Emitter& e, const D& d, uint8_t n) {
  if constexpr (kOp == HIROpcode::Shl) {
    e.shl(d, n);
  } else if constexpr (kOp == HIROpcode::Shr) {
    e.shr(d, n);
  } else {
    e.sar(d, n);
  }
}

// Expects the value to be in d already and shifts it in place. The BMI2 forms take the count from
// any register, so that path leaves cl alone and needs no context reload.
template <HIROpcode kOp, typename T>
void ShiftByRegister(X64Emitter& e, const typename T::RegType& d, const Xbyak::Reg8& count) {
  if (e.IsFeatureEnabled(kX64EmitBmi2)) {
    if constexpr (std::is_same_v<T, I64Op>) {
      if constexpr (kOp == HIROpcode::Shl) e.shlx(d, d, R64(count));
      else if constexpr (kOp == HIROpcode::Shr) e.shrx(d, d, R64(count));
      else e.sarx(d, d, R64(count));
    } else {
      // BMI2 shifts exist only for 32 and 64 bits, so I8 and I16 are shifted as 32-bit values.
      const Xbyak::Reg32 d32 = R32(d);
      if constexpr (kOp == HIROpcode::Shl) {
        // No extension is needed first: stale upper bits only move further up, away from the bits
        // that belong to the result.
        e.shlx(d32, d32, R32(count));
      } else if constexpr (kOp == HIROpcode::Shr) {
        // Clears what lies above a narrow value, which a right shift would otherwise bring down
        // into the result.
        if constexpr (!std::is_same_v<T, I32Op>) e.movzx(d32, d);
        e.shrx(d32, d32, R32(count));
      } else {
        // Fills the upper bits with the sign, so I16 0x8000 by 20 gives 0xFFFF.
        if constexpr (!std::is_same_v<T, I32Op>) e.movsx(d32, d);
        e.sarx(d32, d32, R32(count));
      }
    }
    return;
  }
  e.mov(e.cl, count);
  if constexpr (kOp == HIROpcode::Shl) e.shl(d, e.cl);
  else if constexpr (kOp == HIROpcode::Shr) e.shr(d, e.cl);
  else e.sar(d, e.cl);
  e.EmitReloadContext();
}

// dest = src1 shifted by src2 (an I8 count).
template <HIROpcode kOp, typename VI>
bool ShiftBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const auto& d = i.dest.reg;
  if (i.src2.is_constant) {
    if (i.src1.is_constant) {
      e.mov(d, MovImmediate(i.src1));
    } else if (!(i.dest == i.src1)) {
      e.mov(d, i.src1.reg);
    }
    ShiftByImmediate<kOp>(e, d, uint8_t(i.src2.constant()));
    return true;
  }
  // The count is kept in al when writing dest would overwrite it.
  Xbyak::Reg8 count = i.src2.reg;
  // With 3 in register 0 and a count of 4 in the destination, copying the value first would make
  // the count 3; through al the result is 3 << 4 = 0x30. If dest is also src1, nothing is copied
  // and the count survives.
  if (i.dest.IsInRegister(i.src2.reg) && !i.dest.IsSameAs(i.src1)) {
    e.mov(e.al, i.src2.reg);
    count = e.al;
  }
  if (i.src1.is_constant) {
    e.mov(d, MovImmediate(i.src1));
  } else if (!(i.dest == i.src1)) {
    e.mov(d, i.src1.reg);
  }
  ShiftByRegister<kOp, T>(e, d, count);
  return true;
}

// Uses cl under every feature setting, as BMI2 has no rotate by a register count.
template <typename VI>
bool RotateLeftBody(X64Emitter& e, const VI& i) {
  const auto& d = i.dest.reg;
  auto load_value = [&]() {
    if (i.src1.is_constant) {
      e.mov(d, MovImmediate(i.src1));
    } else if (!(i.dest == i.src1)) {
      e.mov(d, i.src1.reg);
    }
  };
  if (i.src2.is_constant) {
    load_value();
    e.rol(d, uint8_t(i.src2.constant()));
    return true;
  }
  // Must come before load_value, which may overwrite the count's register when dest shares it.
  e.mov(e.cl, i.src2.reg);
  load_value();
  e.rol(d, e.cl);
  e.EmitReloadContext();
  return true;
}

// Destination and value have width T; the count is an I8 at every width.
template <typename T>
using Shift = VariantInstr<T, T, I8Op>;

template <typename T>
void BindWidth(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Shl, &ShiftBody<HIROpcode::Shl, Shift<T>>);
  binder.Bind(HIROpcode::Shr, &ShiftBody<HIROpcode::Shr, Shift<T>>);
  binder.Bind(HIROpcode::Sha, &ShiftBody<HIROpcode::Sha, Shift<T>>);
  binder.Bind(HIROpcode::RotateLeft, &RotateLeftBody<Shift<T>>);
}

}  // namespace

void BindShiftSequences(SequenceBinder& binder) {
  BindWidth<I8Op>(binder);
  BindWidth<I16Op>(binder);
  BindWidth<I32Op>(binder);
  BindWidth<I64Op>(binder);
}

}  // namespace cvr::cpu::backend::x64
