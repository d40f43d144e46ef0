// Integer multiply (low half), multiply-high and divide. The high halves
// and the dividends live in rdx:rax, so every form that touches rdx reloads
// the memory base afterwards, and a divisor in rcx reloads the context.

#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_seq_scalar.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// The rdx-side register of the width (dl, dx, edx, rdx) and the rcx one.
template <typename OP>
typename OP::RegType HighReg() {
  return typename OP::RegType(Xbyak::Operand::RDX);
}
template <typename OP>
typename OP::RegType DivisorReg() {
  return typename OP::RegType(Xbyak::Operand::RCX);
}

template <typename OP>
void LoadAccumulator(X64Emitter& e, const OP& op) {
  if (op.is_constant) {
    e.mov(Accumulator<OP>(), MovImmediate(op));
  } else {
    e.mov(Accumulator<OP>(), op.reg);
  }
}

// Low half of the product. The two-operand imul leaves rdx alone; bytes go
// through al, which has no such form.
template <typename VI>
bool MulBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  if constexpr (std::is_same_v<T, I8Op>) {
    const I8Op& k = i.src1.is_constant ? i.src1 : i.src2;
    const I8Op& r = i.src1.is_constant ? i.src2 : i.src1;
    const I8Op& other = i.src1.is_constant ? i.src1 : i.src2;
    if (k.is_constant) {
      LoadAccumulator(e, k);
      e.mul(r.reg);
    } else {
      LoadAccumulator(e, i.src1);
      e.mul(other.reg);
    }
    e.mov(i.dest.reg, e.al);
    return true;
  } else {
    EmitCommutativeIntegerOp(e, i, [](X64Emitter& e, const auto& d, const auto& s) {
      if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(s)>>) {
        e.imul(d, d, static_cast<int>(s));
      } else {
        e.imul(d, s);
      }
    });
    return true;
  }
}

template <typename VI>
bool MulHiBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const bool is_unsigned = (i.instr->flags & hir::kHIRArithmeticUnsigned) != 0;
  auto multiply = [&](const auto& operand) {
    if (is_unsigned) {
      e.mul(operand);
    } else {
      e.imul(operand);
    }
  };
  if constexpr (std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>) {
    if (is_unsigned && e.IsFeatureEnabled(kX64EmitBmi2)) {
      // mulx multiplies rdx by its source and leaves the flags alone; the
      // low half goes to a scratch register.
      const auto d = HighReg<T>();
      if (i.src1.is_constant) {
        e.mov(d, MovImmediate(i.src1));
      } else {
        e.mov(d, i.src1.reg);
      }
      if (i.src2.is_constant) {
        e.mov(Accumulator<T>(), MovImmediate(i.src2));
        e.mulx(i.dest.reg, d, Accumulator<T>());
      } else {
        e.mulx(i.dest.reg, Accumulator<T>(), i.src2.reg);
      }
      e.EmitReloadMembase();
      return true;
    }
  }
  if (i.src2.is_constant) {
    LoadAccumulator(e, i.src1);
    e.mov(HighReg<T>(), MovImmediate(i.src2));
    multiply(HighReg<T>());
  } else {
    LoadAccumulator(e, i.src1);
    multiply(i.src2.reg);
  }
  if constexpr (std::is_same_v<T, I8Op>) {
    // ah cannot be named next to a REX register: widen it first.
    e.movzx(e.eax, e.ah);
    e.mov(i.dest.reg, e.al);
  } else {
    e.mov(i.dest.reg, HighReg<T>());
  }
  e.EmitReloadMembase();
  return true;
}

// Quotient only. A zero divisor and the most negative value divided by -1,
// which fault on the host, give 0 (the guest leaves the result undefined).
// With a divisor in a register both cases lie out of line: the common path
// is two compares and two branches not taken.
template <typename VI>
bool DivBody(X64Emitter& e, const VI& i) {
  using T = typename VI::DestType;
  const bool is_unsigned = (i.instr->flags & hir::kHIRArithmeticUnsigned) != 0;
  const auto a = Accumulator<T>();
  auto load_dividend = [&]() {
    if constexpr (std::is_same_v<T, I8Op>) {
      if (i.src1.is_constant) {
        const int8_t v = i.src1.constant();
        e.mov(e.ax, is_unsigned ? uint16_t(uint8_t(v)) : uint16_t(int16_t(v)));
      } else if (is_unsigned) {
        e.movzx(e.ax, i.src1.reg);
      } else {
        e.movsx(e.ax, i.src1.reg);
      }
    } else {
      LoadAccumulator(e, i.src1);
      if (is_unsigned) {
        e.xor_(e.edx, e.edx);
      } else if constexpr (std::is_same_v<T, I16Op>) {
        e.cwd();
      } else if constexpr (std::is_same_v<T, I32Op>) {
        e.cdq();
      } else {
        e.cqo();
      }
    }
  };
  auto divide = [&](const auto& divisor) {
    if (is_unsigned) {
      e.div(divisor);
    } else {
      e.idiv(divisor);
    }
  };
  // Zero into the accumulator; negation sets OF only for the most negative.
  auto negate = [a](X64Emitter& e, const auto& dividend) {
    Xbyak::Label done;
    LoadAccumulator(e, dividend);
    e.neg(a);
    e.jno(done, e.T_SHORT);
    e.xor_(e.eax, e.eax);
    e.L(done);
  };
  bool loaded_rcx = false;
  if (i.src2.is_constant) {
    const int64_t divisor = static_cast<int64_t>(i.src2.constant());
    if (divisor == 0) {
      e.xor_(e.eax, e.eax);
    } else if (divisor == -1 && !is_unsigned) {
      negate(e, i.src1);
    } else {
      e.mov(DivisorReg<T>(), MovImmediate(i.src2));
      loaded_rcx = true;
      load_dividend();
      divide(DivisorReg<T>());
    }
  } else {
    X64Emitter::OutOfLineCode& zero =
        e.AddOutOfLine([](X64Emitter& e) { e.xor_(e.eax, e.eax); });
    e.test(i.src2.reg, i.src2.reg);
    e.jz(zero.entry, e.T_NEAR);
    if (!is_unsigned) {
      const auto dividend = i.src1;
      X64Emitter::OutOfLineCode& minus_one = e.AddOutOfLine(
          [negate, dividend](X64Emitter& e) { negate(e, dividend); });
      e.cmp(i.src2.reg, -1);
      e.je(minus_one.entry, e.T_NEAR);
      load_dividend();
      divide(i.src2.reg);
      e.L(minus_one.resume);
    } else {
      load_dividend();
      divide(i.src2.reg);
    }
    e.L(zero.resume);
  }
  e.mov(i.dest.reg, a);
  if (loaded_rcx) e.EmitReloadContext();
  e.EmitReloadMembase();
  return true;
}

template <typename T>
void BindWidth(SequenceBinder& binder) {
  binder.Bind(HIROpcode::Mul, &MulBody<Binary<T>>);
  binder.Bind(HIROpcode::MulHi, &MulHiBody<Binary<T>>);
  binder.Bind(HIROpcode::Div, &DivBody<Binary<T>>);
}

}  // namespace

void BindMulDivSequences(SequenceBinder& binder) {
  BindWidth<I8Op>(binder);
  BindWidth<I16Op>(binder);
  BindWidth<I32Op>(binder);
  BindWidth<I64Op>(binder);
}

}  // namespace cvr::cpu::backend::x64
