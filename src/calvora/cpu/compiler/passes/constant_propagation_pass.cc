/*
 * Replaces HIR instructions whose operands are known at compile time with their results, and
 * simplifies branches, calls and MMIO accesses that depend on a constant. Apply walks the blocks
 * once in list order and hands each instruction to Folder, which picks a handler by opcode. A
 * handler computes on a scratch value and then makes the destination constant in place, so
 * instructions later in the same walk can fold in turn. An instruction that no handler can resolve
 * stays as it was. Loads, stores and indirect calls also consult guest memory and modules through
 * the GuestCpu.
 */
#include "calvora/cpu/compiler/passes/constant_propagation_pass.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gflags/gflags.h>

#include "calvora/cpu/compiler/passes/pass_util.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/memory/heap.h"
#include "calvora/memory/memory.h"
#include "calvora/memory/mmio.h"

// When off, a load or store that hits an MMIO range keeps its opcode. Such a load still goes on to
// the read-only page check.
DEFINE_bool(inline_mmio_access, true, "Inline constant MMIO loads and stores.");

namespace cvr::cpu::compiler::passes {

using namespace hir;
using util::Op;

namespace {

bool IsConstant(const HIRValue* value) { return value && value->IsConstant(); }

// A scratch value holding a copy of `source`'s constant, for the in-place
// arithmetic of HIRValue.
HIRValue ScratchCopy(const HIRValue* source) {
  // Takes just the type and constant from the source. The arithmetic then overwrites the copy and
  // leaves the operand alone, which other instructions may still read.
  HIRValue copy;
  std::memset(&copy, 0, sizeof(copy));
  copy.type = source->type;
  copy.flags = kHIRValueConstant;
  copy.constant = source->constant;
  copy.reg_index = -1;
  return copy;
}

// Makes the instruction's destination the constant `result` and removes
// the instruction; every user now reads the constant.
void FoldTo(HIRInstruction* instr, const HIRValue& result) {
  HIRValue* dest = instr->dest;
  dest->type = result.type;
  // The value object itself changes, so no user needs rewriting. The flag is added with OR to keep
  // the others that are set, and the type comes from the result, so a caller must give the result
  // the type the destination should have.
  dest->flags |= kHIRValueConstant;
  dest->constant = result.constant;
  instr->Remove();
}

// Makes the destination the integer constant `source`, zero-extended from
// its width, in the destination's type.
void FoldToZeroExtended(HIRInstruction* instr, const HIRValue* source) {
  HIRValue result = ScratchCopy(source);
  // An I8 holding 0xFF widened to I32 becomes 255, not -1.
  result.SetIntegerConstant(instr->dest->type, source->UnsignedValue());
  FoldTo(instr, result);
}

void FoldToBool(HIRInstruction* instr, bool value) {
  HIRValue result;
  std::memset(&result, 0, sizeof(result));
  // FoldTo copies the type of the result, which SetConstant has to supply here since the value
  // starts zeroed; hence the cast to a one-byte type instead of passing an int.
  result.SetConstant(static_cast<uint8_t>(value ? 1 : 0));
  FoldTo(instr, result);
}

// The destination becomes the chosen operand: its constant, or an assign.
void FoldToOperand(HIRInstruction* instr, HIRValue* chosen) {
  if (chosen->IsConstant()) {
    FoldTo(instr, ScratchCopy(chosen));
  } else {
    util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, chosen);
  }
}

// A scalar condition picks a whole operand. A V128 condition is a bit mask
// that takes c's bits where it is set and b's where it is clear: a mask
// with no bit or every bit set picks one operand, any other mask folds
// only when both operands are constants.
void FoldSelect(HIRInstruction* instr, HIRValue* cond, HIRValue* b, HIRValue* c) {
  // The two kinds of condition run in opposite directions: a true scalar picks b, while a mask
  // with every bit set picks c. Swapping the operands in one branch to match the other would break
  // it.
  if (cond->type != HIRTypeCode::V128) {
    FoldToOperand(instr, cond->IsConstantTrue() ? b : c);
  } else if (cond->IsConstantZero()) {
    FoldToOperand(instr, b);
  } else if (cond->IsConstantAllBitsOne()) {
    FoldToOperand(instr, c);
  } else if (b->IsConstant() && c->IsConstant() && b->type == HIRTypeCode::V128 &&
             c->type == HIRTypeCode::V128) {
    HIRValue result = ScratchCopy(b);
    for (int k = 0; k < 2; ++k) {
      const uint64_t mask = cond->constant.v128.u64[k];
      // With mask 0xFFFFFFFF00000000, b 0x1111111122222222 and c 0x3333333344444444, this half
      // becomes 0x3333333322222222.
      result.constant.v128.u64[k] =
          (b->constant.v128.u64[k] & ~mask) | (c->constant.v128.u64[k] & mask);
    }
    FoldTo(instr, result);
  }
}

bool IsIntegerOrFloat(HIRTypeCode type) { return IsIntegerType(type) || IsFloatType(type); }

// Integer divisions the host would fault on: by zero, and (signed) the most
// negative value of the width by -1. They are left for run time.
bool DivisionWouldTrap(const HIRValue* a, const HIRValue* b, bool is_unsigned) {
  // Floating-point division by zero gives an infinity or NaN instead of a fault, so it may be
  // folded.
  if (!IsIntegerType(a->type)) return false;
  if (b->UnsignedValue() == 0) return true;
  if (is_unsigned || b->IntegerValue() != -1) return false;
  int bits = static_cast<int>(HIRTypeSize(a->type)) * 8;
  // For I8 this is -(1 << 7) = -128, and -128 / -1 = 128 does not fit the type. The 64-bit case is
  // separate because shifting 1 by 63 and negating it would overflow int64_t.
  int64_t most_negative = bits == 64 ? INT64_MIN : -(int64_t(1) << (bits - 1));
  return a->IntegerValue() == most_negative;
}

// The caller has made sure that both operands are constants of the same integer or float type, and
// passes just the ten compare opcodes, so the default is there to complete the switch.
bool CompareByOpcode(HIROpcode op, const HIRValue* a, const HIRValue* b) {
  switch (op) {
    case HIROpcode::CompareEq: return a->ConstantEqual(b);
    case HIROpcode::CompareNe: return a->ConstantNotEqual(b);
    case HIROpcode::CompareSlt: return a->ConstantLessSigned(b);
    case HIROpcode::CompareSle: return a->ConstantLessEqualSigned(b);
    case HIROpcode::CompareSgt: return a->ConstantGreaterSigned(b);
    case HIROpcode::CompareSge: return a->ConstantGreaterEqualSigned(b);
    case HIROpcode::CompareUlt: return a->ConstantLessUnsigned(b);
    case HIROpcode::CompareUle: return a->ConstantLessEqualUnsigned(b);
    case HIROpcode::CompareUgt: return a->ConstantGreaterUnsigned(b);
    case HIROpcode::CompareUge: return a->ConstantGreaterEqualUnsigned(b);
    default: return false;
  }
}

// Holds no state between instructions apart from the GuestCpu. With a null one, arithmetic,
// conversions and conditional control flow still fold, while memory accesses and plain indirect
// calls are left alone.
class Folder {
 public:
  explicit Folder(GuestCpu* cpu) : cpu_(cpu) {}

  void Visit(HIRInstruction* instr);

 private:
  void VisitControl(HIRInstruction* instr, HIROpcode op);
  void VisitCallIndirect(HIRInstruction* instr);
  void VisitLoad(HIRInstruction* instr);
  void VisitStore(HIRInstruction* instr);
  // Here and in VisitArithmetic, true means that the opcode belongs to this group, not that the
  // instruction was folded.
  bool VisitConversion(HIRInstruction* instr, HIROpcode op);
  bool VisitArithmetic(HIRInstruction* instr, HIROpcode op);
  const MMIOMapping* FindMapping(uint32_t address) const;
  bool IsReadOnlyPage(uint32_t address) const;

  GuestCpu* cpu_;
};

void Folder::Visit(HIRInstruction* instr) {
  HIROpcode op = static_cast<HIROpcode>(instr->opcode->number);
  switch (op) {
    case HIROpcode::DebugBreakTrue:
    case HIROpcode::TrapTrue:
    case HIROpcode::CallTrue:
    case HIROpcode::CallIndirectTrue:
    case HIROpcode::BranchTrue:
    case HIROpcode::BranchFalse:
      VisitControl(instr, op);
      return;
    case HIROpcode::CallIndirect:
      VisitCallIndirect(instr);
      return;
    case HIROpcode::Load:
      VisitLoad(instr);
      return;
    case HIROpcode::Store:
      VisitStore(instr);
      return;
    default:
      break;
  }
  // The conversions read the type of the destination without checking it, so instructions that
  // have none must leave here.
  if (!instr->dest) return;
  if (VisitConversion(instr, op)) return;
  VisitArithmetic(instr, op);
}

void Folder::VisitControl(HIRInstruction* instr, HIROpcode op) {
  HIRValue* cond = instr->src1.value;
  if (!IsConstant(cond)) return;
  // BranchFalse is taken when its condition is false: on a constant 0 it becomes a plain branch,
  // on a constant 1 it is removed and control falls through.
  bool taken = op == HIROpcode::BranchFalse ? cond->IsConstantFalse() : cond->IsConstantTrue();
  if (!taken) {
    instr->Remove();
    return;
  }
  uint16_t flags = instr->flags;
  switch (op) {
    case HIROpcode::DebugBreakTrue:
      instr->Replace(Op(HIROpcode::DebugBreak), flags);
      break;
    case HIROpcode::TrapTrue:
      instr->Replace(Op(HIROpcode::Trap), flags);
      break;
    case HIROpcode::CallTrue: {
      // The target moves from slot 2 to slot 1, as the unconditional form has no condition. It is
      // read before Replace rewrites the instruction, and the old slot is cleared; the branch case
      // below works the same way.
      Function* function = instr->src2.symbol;
      instr->Replace(Op(HIROpcode::Call), flags);
      instr->src1.symbol = function;
      instr->src2.offset = 0;
      break;
    }
    case HIROpcode::CallIndirectTrue:
      // The result stays an indirect call in this walk even if its target is constant, because
      // Apply has already chosen the next instruction.
      util::BecomeUnaryOn(instr, Op(HIROpcode::CallIndirect), flags, instr->src2.value);
      break;
    case HIROpcode::BranchTrue:
    case HIROpcode::BranchFalse: {
      HIRLabel* label = instr->src2.label;
      instr->Replace(Op(HIROpcode::Branch), flags);
      instr->src1.label = label;
      instr->src2.offset = 0;
      break;
    }
    default:
      break;
  }
}

void Folder::VisitCallIndirect(HIRInstruction* instr) {
  HIRValue* target = instr->src1.value;
  if (!cpu_ || !IsConstant(target)) return;
  // A return check compares the target with the return address the function
  // was entered with, known only when it runs: a direct call would skip it.
  if (instr->flags & kHIRCallReturnCheck) return;
  // Guest addresses are 32 bits wide, so the constant is narrowed. The lookup may create the
  // function entry in its module, so folding a call changes the module as well as the HIR.
  Function* function = cpu_->RegisterInOwningModule(static_cast<uint32_t>(target->constant.u64));
  if (!function) return;
  // The flags are carried over, so a tail call remains a tail call.
  instr->Replace(Op(HIROpcode::Call), instr->flags);
  instr->src1.symbol = function;
}

const MMIOMapping* Folder::FindMapping(uint32_t address) const {
  GuestMemory* memory = cpu_ ? cpu_->memory() : nullptr;
  MMIOHandler* handler = memory ? memory->mmio_handler() : nullptr;
  if (!handler) return nullptr;
  for (const MMIOMapping& mapping : handler->mappings()) {
    // The first match in list order wins. The pointer returned leads into the handler's list and
    // ends up inside the HIR, so the entry must stay in place for as long as that HIR is used.
    if ((address & mapping.mask) == mapping.address) return &mapping;
  }
  return nullptr;
}

bool Folder::IsReadOnlyPage(uint32_t address) const {
  GuestMemory* memory = cpu_ ? cpu_->memory() : nullptr;
  BaseHeap* heap = memory ? memory->HeapForAddress(address) : nullptr;
  // These checks come before the index computation, which would otherwise wrap below the heap base
  // or divide by zero.
  if (!heap || !heap->Contains(address) || !heap->page_size()) return false;
  // A page that is only reserved may carry a protection while its host
  // page is inaccessible; reading it would fault here.
  size_t index = (address - heap->heap_base()) / heap->page_size();
  if (index >= heap->page_table().size() || !heap->page_table()[index].committed()) return false;
  uint32_t protect = 0;
  if (!heap->QueryProtect(address, &protect)) return false;
  // Bit 0 must be set and bit 1 clear: 1 passes, 3 does not. A page the guest can write may change
  // after compilation, and a folded load would go on giving the old word.
  return (protect & 1) && !(protect & 2);
}

void Folder::VisitLoad(HIRInstruction* instr) {
  HIRValue* address_value = instr->src1.value;
  if (!IsConstant(address_value) || !instr->dest) return;
  uint32_t address = static_cast<uint32_t>(address_value->constant.u64);
  const MMIOMapping* mapping = FindMapping(address);
  // The MMIO check comes first and applies to a load of whatever width, since the access is
  // redirected and not evaluated: a device register has to be read at run time.
  if (mapping && FLAGS_inline_mmio_access) {
    instr->Replace(Op(HIROpcode::LoadMmio), 0);
    instr->src1.pointer = const_cast<MMIOMapping*>(mapping);
    // The casts sign-extend the address, so 0xEC800004 is stored as 0xFFFFFFFFEC800004. Code that
    // reads the offset must narrow it to 32 bits to get the guest address back.
    instr->src2.offset = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(address)));
    return;
  }
  // 0xFFFFFFFC is the last address at which a whole word fits; from 0xFFFFFFFD on, address + 3
  // would wrap round to 0 and the check below would test the wrong page.
  if (instr->dest->type != HIRTypeCode::I32 || address > 0xFFFFFFFCu) return;
  // A word that runs into the next page needs that page read-only too.
  if (!IsReadOnlyPage(address) || !IsReadOnlyPage(address + 3)) return;
  uint32_t word;
  // The copy permits an unaligned address and keeps the host's byte order. On a little-endian host
  // the bytes 11 22 33 44 give 0x44332211, and the swap flag, where set, turns that into
  // 0x11223344.
  std::memcpy(&word, cpu_->memory()->TranslateVirtual(address), sizeof(word));
  if (instr->flags & kHIRLoadStoreByteSwap) word = __builtin_bswap32(word);
  HIRValue result;
  std::memset(&result, 0, sizeof(result));
  result.SetConstant(word);
  FoldTo(instr, result);
}

void Folder::VisitStore(HIRInstruction* instr) {
  HIRValue* address_value = instr->src1.value;
  if (!IsConstant(address_value) || !FLAGS_inline_mmio_access) return;
  uint32_t address = static_cast<uint32_t>(address_value->constant.u64);
  const MMIOMapping* mapping = FindMapping(address);
  if (!mapping) return;
  // Saved before Replace because slot 2 is about to hold the address; the stored value moves to
  // slot 3.
  HIRValue* value = instr->src2.value;
  instr->Replace(Op(HIROpcode::StoreMmio), 0);
  instr->src1.pointer = const_cast<MMIOMapping*>(mapping);
  instr->src2.offset = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(address)));
  instr->SetSrc3(value);
}

bool Folder::VisitConversion(HIRInstruction* instr, HIROpcode op) {
  HIRValue* a = instr->src1.value;
  HIRTypeCode target = instr->dest->type;
  switch (op) {
    case HIROpcode::Cast: {
      if (!IsConstant(a)) return true;
      HIRValue result = ScratchCopy(a);
      result.CastConstant(target);
      FoldTo(instr, result);
      return true;
    }
    case HIROpcode::ZeroExtend: {
      if (!IsConstant(a)) return true;
      // Other source types, among them I64, floats and V128, are left as they are.
      if (a->type != HIRTypeCode::I8 && a->type != HIRTypeCode::I16 &&
          a->type != HIRTypeCode::I32) {
        return true;
      }
      FoldToZeroExtended(instr, a);
      return true;
    }
    case HIROpcode::SignExtend: {
      if (!IsConstant(a)) return true;
      HIRValue result = ScratchCopy(a);
      // A pair of types that the conversion does not support makes it return false, and the
      // instruction stays. Truncate follows the same rule.
      if (result.SignExtendConstant(target)) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::Truncate: {
      if (!IsConstant(a)) return true;
      HIRValue result = ScratchCopy(a);
      if (result.TruncateConstant(target)) FoldTo(instr, result);
      return true;
    }
    default:
      return false;
  }
}

bool Folder::VisitArithmetic(HIRInstruction* instr, HIROpcode op) {
  // A slot is a union that may hold a label, symbol or offset instead of a value, so its kind is
  // checked before it is read as a pointer to a value.
  HIRValue* a = util::IsValueSlot(instr, 1) ? instr->src1.value : nullptr;
  HIRValue* b = util::IsValueSlot(instr, 2) ? instr->src2.value : nullptr;
  HIRValue* c = util::IsValueSlot(instr, 3) ? instr->src3.value : nullptr;
  const bool a_const = IsConstant(a);
  // Equal types are part of the condition because the arithmetic combines b into a copy of a.
  // Cases where the types may differ, such as shifts, test the operands themselves.
  const bool both = a_const && IsConstant(b) && a->type == b->type;

  switch (op) {
    case HIROpcode::Select:
      // The condition alone has to be constant; b and c may still be unknown, in which case the
      // chosen one is assigned.
      if (a_const && b && c) FoldSelect(instr, a, b, c);
      return true;
    // As the builder folds them: every bit counts, so -0.0 and any non-zero
    // V128 are true.
    case HIROpcode::IsTrue:
      if (a_const) FoldToBool(instr, a->IsConstantAnyBitSet());
      return true;
    case HIROpcode::IsFalse:
      if (a_const) FoldToBool(instr, !a->IsConstantAnyBitSet());
      return true;
    case HIROpcode::CompareEq:
    case HIROpcode::CompareNe:
    case HIROpcode::CompareSlt:
    case HIROpcode::CompareSle:
    case HIROpcode::CompareSgt:
    case HIROpcode::CompareSge:
    case HIROpcode::CompareUlt:
    case HIROpcode::CompareUle:
    case HIROpcode::CompareUgt:
    case HIROpcode::CompareUge:
      if (both && IsIntegerOrFloat(a->type)) FoldToBool(instr, CompareByOpcode(op, a, b));
      return true;
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::Mul:
    case HIROpcode::Div: {
      if (!both || !IsIntegerOrFloat(a->type)) return true;
      const bool is_unsigned = instr->flags & kHIRArithmeticUnsigned;
      if (op == HIROpcode::Div && DivisionWouldTrap(a, b, is_unsigned)) return true;
      // The scratch starts as a and takes b as the right-hand operand, so the order counts for Sub
      // and Div. If the operation reports failure, the instruction is left for run time.
      HIRValue result = ScratchCopy(a);
      bool ok = op == HIROpcode::Add   ? result.AddConstant(b)
                : op == HIROpcode::Sub ? result.SubConstant(b)
                : op == HIROpcode::Mul ? result.MulConstant(b)
                                       : result.DivConstant(b, is_unsigned);
      if (ok) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::MulHi: {
      if (!both || (a->type != HIRTypeCode::I32 && a->type != HIRTypeCode::I64)) return true;
      HIRValue result = ScratchCopy(a);
      // The flag changes the answer: for I32, 0x80000000 times 4 has the high half 2 when
      // unsigned, but -2 when signed.
      if (result.MulHiConstant(b, instr->flags & kHIRArithmeticUnsigned)) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::AddCarry: {
      // Folds just the case 0 + 0 + carry, where the sum is the carry itself. The carry need not
      // be constant: it is then assigned, or zero-extended if its type differs from the
      // destination's.
      if (!a || !b || !c || !a->IsConstantZero() || !b->IsConstantZero()) return true;
      HIRTypeCode target = instr->dest->type;
      if (c->IsConstant()) {
        FoldToZeroExtended(instr, c);
      } else if (c->type == target) {
        util::BecomeUnaryOn(instr, Op(HIROpcode::Assign), 0, c);
      } else {
        util::BecomeUnaryOn(instr, Op(HIROpcode::ZeroExtend), 0, c);
      }
      return true;
    }
    case HIROpcode::Neg:
    case HIROpcode::Abs: {
      if (!a_const) return true;
      HIRValue result = ScratchCopy(a);
      if (op == HIROpcode::Neg) {
        result.NegateConstant();
      } else {
        result.AbsConstant();
      }
      FoldTo(instr, result);
      return true;
    }
    case HIROpcode::Sqrt:
    case HIROpcode::RSqrt: {
      if (!a_const || !IsFloatType(a->type)) return true;
      HIRValue result = ScratchCopy(a);
      if (!result.SqrtConstant()) return true;
      if (op == HIROpcode::RSqrt) {
        if (a->type == HIRTypeCode::F32) {
          // The root is already in the result, so 4.0 has become 2.0 and ends as 0.5. A zero input
          // gives an infinity. The F32 case divides in single precision to match its type.
          result.constant.f32 = 1.0f / result.constant.f32;
        } else {
          result.constant.f64 = 1.0 / result.constant.f64;
        }
      }
      FoldTo(instr, result);
      return true;
    }
    case HIROpcode::And:
    case HIROpcode::Or:
    case HIROpcode::Xor: {
      // A value XORed with itself is zero whatever it holds, so this works on an unknown operand
      // and comes before the tests for constants and integer types. SetZero replaces the copied
      // bits, which mean nothing for a value that is not constant.
      if (op == HIROpcode::Xor && a && a == b && !a_const) {
        HIRValue result = ScratchCopy(a);
        result.SetZero(a->type);
        FoldTo(instr, result);
        return true;
      }
      if (!both || !IsIntegerType(a->type)) return true;
      HIRValue result = ScratchCopy(a);
      bool ok = op == HIROpcode::And  ? result.AndConstant(b)
                : op == HIROpcode::Or ? result.OrConstant(b)
                                      : result.XorConstant(b);
      if (ok) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::Not: {
      if (!a_const) return true;
      HIRValue result = ScratchCopy(a);
      if (result.NotConstant()) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::Shl:
    case HIROpcode::Shr:
    case HIROpcode::Sha: {
      // The shift amount may have another integer type than the value, for instance an I8 count on
      // an I64, so the same-type condition is not used here.
      if (!a_const || !IsConstant(b) || !IsIntegerType(a->type) || !IsIntegerType(b->type)) {
        return true;
      }
      HIRValue result = ScratchCopy(a);
      bool ok = op == HIROpcode::Shl   ? result.ShlConstant(b)
                : op == HIROpcode::Shr ? result.ShrConstant(b)
                                       : result.ShaConstant(b);
      if (ok) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::ByteSwap: {
      if (!a_const) return true;
      HIRValue result = ScratchCopy(a);
      if (result.ByteSwapConstant()) FoldTo(instr, result);
      return true;
    }
    case HIROpcode::Cntlz: {
      if (!a_const || !IsIntegerType(a->type)) return true;
      HIRValue result;
      std::memset(&result, 0, sizeof(result));
      // The type comes from the destination and not from a, since the count may be stored in
      // another width than the operand. An I32 of 1 counts 31.
      result.type = instr->dest->type;
      result.flags = kHIRValueConstant;
      result.CountLeadingZerosOf(a);
      FoldTo(instr, result);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool ConstantPropagationPass::Apply(HIRBuilder* builder) {
  // Bind has set guest_cpu_ when the pass joined its runner; a pass applied without one still
  // folds arithmetic.
  Folder folder(guest_cpu_);
  for (HIRBlock* block = builder->first_block(); block; block = block->next) {
    for (HIRInstruction* instr = block->instr_head; instr;) {
      // Read before the visit, because folding may remove the instruction from the list.
      HIRInstruction* next = instr->next;
      folder.Visit(instr);
      instr = next;
    }
  }
  // Finding nothing to fold is no failure, so the runner goes on to the next pass.
  return true;
}

}  // namespace cvr::cpu::compiler::passes
