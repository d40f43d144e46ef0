// Frame locals, the guest context, guest memory, device ranges, the clock
// and the atomic exchange.

#include <bit>
#include <cstring>

#include "calvora/cpu/backend/x64/x64_constants.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_fused_pairs.h"
#include "calvora/cpu/backend/x64/x64_seq_patterns.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/memory/mmio.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;

// Frame and context slots are 16-byte aligned; guest memory need not be.
enum class Alignment { kAligned, kUnaligned };

// Picks the move by operand type. The scalar float loads clear the rest of the xmm register, and
// the alignment matters only to the vector form.
template <typename OP>
void LoadFrom(X64Emitter& e, const Xbyak::RegExp& address, const OP& dest, Alignment alignment) {
  if constexpr (std::is_same_v<OP, F32Op>) {
    e.vmovss(dest.reg, e.dword[address]);
  } else if constexpr (std::is_same_v<OP, F64Op>) {
    e.vmovsd(dest.reg, e.qword[address]);
  } else if constexpr (std::is_same_v<OP, V128Op>) {
    if (alignment == Alignment::kAligned) {
      // vmovaps faults on an address that is not a multiple of 16, so kAligned may be passed only
      // for slots that guarantee it.
      e.vmovaps(dest.reg, e.ptr[address]);
    } else {
      e.vmovups(dest.reg, e.ptr[address]);
    }
  } else if constexpr (std::is_same_v<OP, I8Op>) {
    // The whole register: no merge with what it held, and the byte comes
    // zero-extended (x64_zero_extension.h).
    e.movzx(Xbyak::Reg32(dest.reg.getIdx()), e.byte[address]);
  } else {
    e.mov(dest.reg, e.ptr[address]);
  }
}

// An Xmm does not say how much of it is meant, so `bits` selects 4, 8 or 16 bytes. For a general
// register the register's own type sets the width and `bits` is not read.
template <typename REG>
void StoreRegister(X64Emitter& e, const Xbyak::RegExp& address, const REG& reg, int bits,
                   Alignment alignment) {
  if constexpr (std::is_same_v<REG, Xbyak::Xmm>) {
    if (bits == 32) {
      e.vmovss(e.dword[address], reg);
    } else if (bits == 64) {
      e.vmovsd(e.qword[address], reg);
    } else if (alignment == Alignment::kAligned) {
      e.vmovaps(e.ptr[address], reg);
    } else {
      e.vmovups(e.ptr[address], reg);
    }
  } else {
    e.mov(e.ptr[address], reg);
  }
}

// Stores a value operand, a constant as an immediate (the bits of a float;
// a vector through xmm0, built through rax, so not for an address in rax).
template <typename OP>
void StoreTo(X64Emitter& e, const Xbyak::RegExp& address, const OP& src, Alignment alignment) {
  // ConstType gives the width of the scalar types; a vector is named separately as 128 bits.
  constexpr int kBits = std::is_same_v<OP, V128Op> ? 128 : int(sizeof(typename OP::ConstType)) * 8;
  if (!src.is_constant) {
    StoreRegister(e, address, src.reg, kBits, alignment);
    return;
  }
  if constexpr (std::is_same_v<OP, V128Op>) {
    e.LoadVectorConstant(e.xmm0, src.constant());
    StoreRegister(e, address, e.xmm0, 128, alignment);
  } else if constexpr (std::is_same_v<OP, F32Op>) {
    // Storing the bit pattern as an integer needs no xmm register: 1.0f is written as 0x3F800000.
    e.mov(e.dword[address], std::bit_cast<uint32_t>(src.constant()));
  } else if constexpr (std::is_same_v<OP, F64Op>) {
    // x64 has no store of a full 64-bit immediate to memory, so the emitter's helper is used for
    // both 64-bit types.
    e.EmitStoreImm64(address, std::bit_cast<uint64_t>(src.constant()));
  } else if constexpr (std::is_same_v<OP, I64Op>) {
    e.EmitStoreImm64(address, static_cast<uint64_t>(src.constant()));
  } else if constexpr (std::is_same_v<OP, I32Op>) {
    e.mov(e.dword[address], MovImmediate(src));
  } else if constexpr (std::is_same_v<OP, I16Op>) {
    e.mov(e.word[address], MovImmediate(src));
  } else {
    e.mov(e.byte[address], MovImmediate(src));
  }
}

bool ByteSwapped(const hir::HIRInstruction* instr) {
  return (instr->flags & hir::kHIRLoadStoreByteSwap) != 0;
}

// -- Locals: operand 1 is the frame offset the emitter gave the slot. ------

template <typename T>
bool LoadLocalBody(X64Emitter& e, const VariantInstr<T, I32Op>& i) {
  // The offset is folded into the address at emit time, so an offset in a register is declined.
  if (!i.src1.is_constant) return false;
  LoadFrom(e, e.rsp + i.src1.constant(), i.dest, Alignment::kAligned);
  return true;
}

template <typename T>
bool StoreLocalBody(X64Emitter& e, const VariantInstr<VoidOp, I32Op, T>& i) {
  if (!i.src1.is_constant) return false;
  StoreTo(e, e.rsp + i.src1.constant(), i.src2, Alignment::kAligned);
  return true;
}

// -- Guest context -----------------------------------------------------------

template <typename T>
bool LoadContextBody(X64Emitter& e, const VariantInstr<T, OffsetOp>& i) {
  // The instruction that reads the value takes the field itself.
  if (ContextLoadIsFolded(e, i.instr)) return true;
  // A field a loop keeps in a register (x64_loop_registers.h); a double
  // comes with the upper lane zero, as from memory.
  if constexpr (std::is_same_v<T, I64Op>) {
    // A negative answer means that the field is not kept in a register, and the load goes to
    // memory below. When it is kept, the register is the value to read, because StoreContextBody
    // updates only that register.
    const int kept = e.LoopRegisterOf(i.src1.value);
    if (kept >= 0) {
      e.mov(i.dest.reg, Xbyak::Reg64(kept));
      return true;
    }
  } else if constexpr (std::is_same_v<T, F64Op> || std::is_same_v<T, V128Op>) {
    // The lookup also takes the value's type, as the same offset could be accessed as a double or
    // as a vector.
    const int kept = e.LoopXmmOf(i.src1.value, i.dest.value->type);
    if (kept >= 0) {
      if constexpr (std::is_same_v<T, F64Op>) {
        e.vmovq(i.dest.reg, Xbyak::Xmm(kept));
      } else {
        e.vmovaps(i.dest.reg, Xbyak::Xmm(kept));
      }
      return true;
    }
  }
  LoadFrom(e, ComputeContextAddress(e, i.src1.value), i.dest, Alignment::kAligned);
  return true;
}

// The store of a load-operate-store group (x64_fused_pairs.h): the
// operation on the field (or the register a loop keeps it in) in place.
template <typename T>
void OperateInContext(X64Emitter& e, const Xbyak::Operand& field, const ContextOperation& group) {
  // The field is both left operand and destination, so for Sub the group must have the field on
  // the left. The operand in `group` may be a constant or a register.
  const hir::HIRValue* other = group.other;
  const auto opcode = static_cast<HIROpcode>(group.op->opcode->number);
  auto apply = [&](const auto& source) {
    switch (opcode) {
      case HIROpcode::Add: e.add(field, source); break;
      case HIROpcode::Sub: e.sub(field, source); break;
      case HIROpcode::And: e.and_(field, source); break;
      case HIROpcode::Or: e.or_(field, source); break;
      // Xor is the default, so a group may hold only these five opcodes; a further one would need
      // its own case here.
      default: e.xor_(field, source); break;
    }
  };
  if (other->IsConstant()) {
    // Only the low 32 bits of the constant are read. For a 64-bit field the processor sign-extends
    // the immediate: -1 is passed as 0xFFFFFFFF and acts as all ones. A 64-bit constant must
    // therefore fit in a signed 32-bit value.
    apply(static_cast<uint32_t>(other->constant.i32));
  } else {
    // The register is built in the type of T so that its width matches that of the field.
    apply(typename T::RegType(GprHostRegister(other->reg_index)));
  }
  // The operation has overwritten the host flags, so the emitter must not go on relying on a
  // comparison made earlier.
  e.ClobberHostFlags();
}

template <typename T>
bool StoreContextBody(X64Emitter& e, const VariantInstr<VoidOp, OffsetOp, T>& i) {
  // Used only by the I32 and I64 group below, so 64 as the other choice does not affect the
  // remaining types.
  constexpr int kBits = std::is_same_v<T, I32Op> ? 32 : 64;
  if constexpr (std::is_same_v<T, I32Op> || std::is_same_v<T, I64Op>) {
    // A null op means that this store ends no such group. Otherwise LogicBody, for one, has
    // emitted nothing for the operation, and it must be done here.
    const ContextOperation group = ContextOperationOf(e, i.instr);
    if (group.op) {
      e.WithContextField(i.src1.value, kBits,
                         [&](const auto& field) { OperateInContext<T>(e, field, group); });
      if (group.copies) {
        // The result is also wanted in the operation's own register, so it is copied from the
        // updated field. The loop register is used without a check: `copies` may be set only for a
        // field that is kept in one.
        e.mov(Xbyak::Reg64(GprHostRegister(group.op->dest->reg_index)),
              Xbyak::Reg64(e.LoopRegisterOf(i.src1.value)));
      }
      return true;
    }
  }
  if constexpr (std::is_same_v<T, I64Op>) {
    // A kept field is written in its register alone; no memory store is emitted here, so the slot
    // in the context is out of date until the register is written back.
    const int kept = e.LoopRegisterOf(i.src1.value);
    if (kept >= 0) {
      if (i.src2.is_constant) {
        e.mov(Xbyak::Reg64(kept), MovImmediate(i.src2));
      } else {
        e.mov(Xbyak::Reg64(kept), i.src2.reg);
      }
      return true;
    }
  } else if constexpr (std::is_same_v<T, F64Op> || std::is_same_v<T, V128Op>) {
    // The type passed is that of the stored value, as LoadContextBody passes that of its result;
    // both must name the same register for a load to see this store.
    const int kept = e.LoopXmmOf(i.src1.value, i.src2.value->type);
    if (kept >= 0) {
      const Xbyak::Xmm reg(kept);
      if (i.src2.is_constant) {
        LoadXmmConstant(e, reg, i.src2);
      } else if constexpr (std::is_same_v<T, F64Op>) {
        // vmovq clears the upper lane, which keeps the register in the form a double loaded from
        // memory would have.
        e.vmovq(reg, i.src2.reg);
      } else {
        e.vmovaps(reg, i.src2.reg);
      }
      return true;
    }
  }
  const Xbyak::RegExp field = ComputeContextAddress(e, i.src1.value);
  // A test that set the byte itself, a widening the source register holds,
  // or an operation to do in place.
  if constexpr (std::is_same_v<T, I8Op>) {
    // The byte is already in the context, so a store here would have no valid source register to
    // take.
    if (StoresTestResult(i.instr)) return true;
  }
  if constexpr (std::is_same_v<T, I64Op>) {
    if (const hir::HIRValue* source = ExtendedValueStored(e, i.instr)) {
      // All 64 bits of the source register are stored, which is right only because its upper part
      // already holds the extension; the widening needs no instruction of its own.
      e.mov(e.qword[field], Xbyak::Reg64(GprHostRegister(source->reg_index)));
      return true;
    }
  }
  StoreTo(e, field, i.src2, Alignment::kAligned);
  return true;
}

// -- Guest memory ------------------------------------------------------------

// Reverses the bytes of an integer register in place (a word by rotation).
template <typename REG>
void SwapBytesInPlace(X64Emitter& e, const REG& reg) {
  // A byte register falls through both branches and emits nothing, so callers can use this for any
  // integer width.
  if constexpr (std::is_same_v<REG, Xbyak::Reg16>) {
    e.ror(reg, 8);
  } else if constexpr (!std::is_same_v<REG, Xbyak::Reg8>) {
    e.bswap(reg);
  }
}

// Guest addresses go through ComputeMemoryAddress, and the swap flag decides whether the bytes are
// reversed on the way in. Returning false declines the form without having emitted code.
template <typename T>
bool LoadBody(X64Emitter& e, const VariantInstr<T, I64Op>& i) {
  bool swap = ByteSwapped(i.instr);
  // A byte needs no swap; float loads are never combined with one.
  if constexpr (kIsXmmOp<T> && !std::is_same_v<T, V128Op>) {
    if (swap) return false;
  }
  Xbyak::RegExp address = ComputeMemoryAddress(e, i.src1);
  if constexpr (kIsIntegerOp<T> && !std::is_same_v<T, I8Op>) {
    if (swap && e.IsFeatureEnabled(kX64EmitMovbe)) {
      // movbe loads and reverses in one instruction, for 16, 32 and 64 bits alike.
      e.movbe(i.dest.reg, e.ptr[address]);
      return true;
    }
    e.mov(i.dest.reg, e.ptr[address]);
    // The swap follows the load and works on the destination. Bytes 12 34 56 78 in memory load as
    // 0x78563412 and become 0x12345678.
    if (swap) SwapBytesInPlace(e, i.dest.reg);
  } else {
    LoadFrom(e, address, i.dest, Alignment::kUnaligned);
    if constexpr (std::is_same_v<T, V128Op>) {
      // The shuffle reverses bytes inside each 32-bit lane and leaves the lanes in their order; it
      // is not a reversal of all 16 bytes.
      if (swap) e.vpshufb(i.dest.reg, i.dest.reg, e.ConstantAddress(VcSwapBytesInDwords));
    }
  }
  return true;
}

// The constant with its bytes reversed in its width (in each 32-bit lane
// for a vector), for a swapped store of a constant.
template <typename OP>
OP SwappedConstant(const OP& op, hir::HIRValue* storage) {
  *storage = *op.value;
  // The change is made in the caller's copy, because the original value may have other users that
  // need it unswapped.
  hir::HIRConstant& c = storage->constant;
  if constexpr (std::is_same_v<OP, I16Op>) {
    c.u16 = __builtin_bswap16(c.u16);
  } else if constexpr (std::is_same_v<OP, I32Op>) {
    c.u32 = __builtin_bswap32(c.u32);
  } else if constexpr (std::is_same_v<OP, I64Op>) {
    c.u64 = __builtin_bswap64(c.u64);
  } else if constexpr (std::is_same_v<OP, V128Op>) {
    // Lane by lane, to match the VcSwapBytesInDwords shuffle used for a vector in a register.
    for (auto& lane : c.v128.u32) lane = __builtin_bswap32(lane);
  }
  OP out = op;
  // The returned operand points into `storage`, so the caller must keep that object alive for as
  // long as it uses the operand.
  out.value = storage;
  return out;
}

// The swap of a constant is done while emitting, so it costs nothing at run time; a register value
// is swapped by movbe, by a shuffle or in a copy. The source register is left unchanged in each
// case, since it may be read again later.
template <typename T>
bool StoreBody(X64Emitter& e, const VariantInstr<VoidOp, I64Op, T>& i) {
  bool swap = ByteSwapped(i.instr);
  if constexpr (std::is_same_v<T, F32Op> || std::is_same_v<T, F64Op>) {
    if (swap) return false;
  }
  // A single byte has no order to reverse, so it takes the plain store whatever the flag says.
  if constexpr (std::is_same_v<T, I8Op>) swap = false;
  if constexpr (std::is_same_v<T, V128Op>) {
    // A vector constant is built through rax, which is about to hold the
    // address: build it first.
    if (i.src2.is_constant) {
      alignas(16) hir::HIRValue swapped;
      e.LoadVectorConstant(e.xmm0, swap ? SwappedConstant(i.src2, &swapped).constant()
                                        : i.src2.constant());
      e.vmovups(e.ptr[ComputeMemoryAddress(e, i.src1)], e.xmm0);
      return true;
    }
  }
  Xbyak::RegExp address = ComputeMemoryAddress(e, i.src1);
  if (!swap) {
    // A vector constant, which would overwrite rax, has been dealt with above, so StoreTo can take
    // this address.
    StoreTo(e, address, i.src2, Alignment::kUnaligned);
    return true;
  }
  if (i.src2.is_constant) {
    alignas(16) hir::HIRValue swapped;
    StoreTo(e, address, SwappedConstant(i.src2, &swapped), Alignment::kUnaligned);
    return true;
  }
  if constexpr (std::is_same_v<T, V128Op>) {
    // The shuffle goes into xmm0 so that the source keeps its guest value.
    e.vpshufb(e.xmm0, i.src2.reg, e.ConstantAddress(VcSwapBytesInDwords));
    e.vmovups(e.ptr[address], e.xmm0);
  } else if constexpr (kIsIntegerOp<T>) {
    if (e.IsFeatureEnabled(kX64EmitMovbe)) {
      e.movbe(e.ptr[address], i.src2.reg);
    } else {
      // rax holds the address: swap a copy in r8.
      typename T::RegType copy(e.r8.getIdx());
      e.mov(copy, i.src2.reg);
      SwapBytesInPlace(e, copy);
      e.mov(e.ptr[address], copy);
    }
  }
  return true;
}

// Clears an aligned 32- or 128-byte block: the only form the frontend makes.
bool MemsetBody(X64Emitter& e, const VariantInstr<VoidOp, I64Op, I8Op, I64Op>& i) {
  // The fill value and the length must both be constants, and only a zero fill is accepted.
  if (!i.src2.is_constant || i.src2.constant() != 0 || !i.src3.is_constant) return false;
  int64_t length = i.src3.constant();
  if (length != 32 && length != 128) return false;
  e.vpxor(e.xmm0, e.xmm0, e.xmm0);
  Xbyak::RegExp address = ComputeMemoryAddress(e, i.src1);
  // Each store clears 16 bytes: two for a length of 32, eight for 128. The loop runs at emit time,
  // so the generated code has no branch.
  for (int64_t n = 0; n < length; n += 16) e.vmovups(e.ptr[address + n], e.xmm0);
  return true;
}

// A prefetch is only a hint. Returning true with nothing emitted marks it as handled.
bool PrefetchBody(X64Emitter&, const VariantInstr<VoidOp, I64Op, OffsetOp>&) { return true; }

bool MemoryBarrierBody(X64Emitter& e, const VariantInstr<VoidOp>&) {
  // mfence orders both loads and stores before it against those after it.
  e.mfence();
  return true;
}

// -- Device ranges: callback(context, callback context, address[, value]). --

const MMIOMapping* MappingOf(uint64_t operand) {
  // The operand carries the host pointer to the mapping as an integer. It is read while emitting,
  // and the callback and its context are built into the code, so a later change to the mapping
  // does not reach code already made.
  return reinterpret_cast<const MMIOMapping*>(static_cast<uintptr_t>(operand));
}

bool LoadMmioBody(X64Emitter& e, const VariantInstr<I32Op, OffsetOp, OffsetOp>& i) {
  const MMIOMapping* mapping = MappingOf(i.src1.value);
  // Without a mapping or a read callback there is nothing to call, and the form is declined before
  // any code is emitted.
  if (!mapping || !mapping->read_callback) return false;
  e.mov(e.r8, reinterpret_cast<uint64_t>(mapping->callback_context));
  e.mov(e.r9d, static_cast<uint32_t>(i.src2.value));
  e.EmitHostCall(reinterpret_cast<const void*>(mapping->read_callback));
  // The callback's result comes back in eax and is reversed before it reaches the destination:
  // 0x11223344 becomes 0x44332211. StoreMmioBody does the same to the value it passes.
  e.bswap(e.eax);
  e.mov(i.dest.reg, e.eax);
  return true;
}

bool StoreMmioBody(X64Emitter& e, const VariantInstr<VoidOp, OffsetOp, OffsetOp, I32Op>& i) {
  const MMIOMapping* mapping = MappingOf(i.src1.value);
  if (!mapping || !mapping->write_callback) return false;
  e.mov(e.r8, reinterpret_cast<uint64_t>(mapping->callback_context));
  e.mov(e.r9d, static_cast<uint32_t>(i.src2.value));
  if (i.src3.is_constant) {
    // A constant is reversed at emit time, so r10d is loaded with its final value by one move.
    e.mov(e.r10d, __builtin_bswap32(static_cast<uint32_t>(i.src3.constant())));
  } else {
    // The swap is made in r10d, so the source register keeps its value.
    e.mov(e.r10d, i.src3.reg);
    e.bswap(e.r10d);
  }
  e.EmitHostCall(reinterpret_cast<const void*>(mapping->write_callback));
  return true;
}

bool LoadClockBody(X64Emitter& e, const VariantInstr<I64Op>& i) {
  // The call leaves the clock value in rax, which must be copied before other code uses rax as
  // scratch.
  e.EmitLoadClockCall();
  e.mov(i.dest.reg, e.rax);
  return true;
}

// -- Atomic exchange of a host address ---------------------------------------

template <typename T>
bool AtomicExchangeBody(X64Emitter& e, const VariantInstr<T, I64Op, T>& i) {
  // The operand is used as a host address directly, without ComputeMemoryAddress. The destination
  // first receives the new value, and the exchange then replaces it with the old one.
  Xbyak::Reg64 address = i.src1.reg;
  if (i.src1.is_constant || i.dest == i.src1) {
    // The value move below would overwrite the address.
    if (i.src1.is_constant) {
      e.mov(e.rax, MovImmediate(i.src1));
    } else {
      e.mov(e.rax, i.src1.reg);
    }
    address = e.rax;
  }
  if (i.src2.is_constant) {
    // When the destination already is the value's register, neither move is needed and the
    // exchange can follow at once.
    e.mov(i.dest.reg, MovImmediate(i.src2));
  } else if (!(i.dest == i.src2)) {
    e.mov(i.dest.reg, i.src2.reg);
  }
  e.lock();
  // In one atomic step memory gets the new value and the destination gets what memory held before.
  e.xchg(e.ptr[address], i.dest.reg);
  return true;
}

}  // namespace

void BindMemorySequences(SequenceBinder& binder) {
  // The type appears only as a template argument and cannot be deduced from a parameter, hence the
  // explicit operator() calls below.
  auto bind_typed = [&]<typename T>() {
    binder.Bind(HIROpcode::LoadLocal, &LoadLocalBody<T>);
    binder.Bind(HIROpcode::StoreLocal, &StoreLocalBody<T>);
    binder.Bind(HIROpcode::LoadContext, &LoadContextBody<T>);
    binder.Bind(HIROpcode::StoreContext, &StoreContextBody<T>);
    binder.Bind(HIROpcode::Load, &LoadBody<T>);
    binder.Bind(HIROpcode::Store, &StoreBody<T>);
    // xchg works on general registers, so the float and vector types get no exchange.
    if constexpr (kIsIntegerOp<T>) binder.Bind(HIROpcode::AtomicExchange, &AtomicExchangeBody<T>);
  };
  bind_typed.operator()<I8Op>();
  bind_typed.operator()<I16Op>();
  bind_typed.operator()<I32Op>();
  bind_typed.operator()<I64Op>();
  bind_typed.operator()<F32Op>();
  bind_typed.operator()<F64Op>();
  bind_typed.operator()<V128Op>();
  binder.Bind(HIROpcode::Memset, &MemsetBody);
  binder.Bind(HIROpcode::Prefetch, &PrefetchBody);
  binder.Bind(HIROpcode::MemoryBarrier, &MemoryBarrierBody);
  binder.Bind(HIROpcode::LoadMmio, &LoadMmioBody);
  binder.Bind(HIROpcode::StoreMmio, &StoreMmioBody);
  binder.Bind(HIROpcode::LoadClock, &LoadClockBody);
}

}  // namespace cvr::cpu::backend::x64
