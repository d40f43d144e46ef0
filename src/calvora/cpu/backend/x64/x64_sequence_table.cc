/*
 * Maps HIR instructions to x64 sequence bodies through one hash table keyed by opcode and operand
 * kinds, and places each value operand in a host register or leaves it as a constant.
 * PopulateSequenceTable fills the table from kVariantTable and then lets the Bind functions attach
 * select and body callbacks through BindErased. Until it has run, lookups find nothing.
 * MakeSequenceKey turns an instruction into the same kind of key for FindVariant.
 * ConstantScratchOf predicts which scratch registers PlaceValueOperand will use for constants, so
 * the two must agree, and both get the decision from SlotTakesConstant.
 */
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

#include <mutex>
#include <unordered_map>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"

namespace cvr::cpu::backend::x64 {

namespace {

using K = SequenceOperandKind;
using Op = hir::HIROpcode;

// One supported combination of opcode and operand kinds. The opcode and the four kinds together
// form the lookup key, so two rows must differ in at least one of them. constant_slots stays out
// of the key and is copied into the VariantEntry.
struct VariantRow {
  Op opcode;
  K dest, src1, src2, src3;
  // Bit mask tested with 1u << slot, so slot 1 is bit 1, plus the two keep flags that
  // SlotTakesConstant interprets. It concerns HIR values that are constants. Offset, Symbol and
  // Label operands are not values, which is why a row such as LoadContext, whose source is an
  // Offset, carries kConstNone.
  uint8_t constant_slots;
};

// Every variant the backend emits, in opcode order, with the source slots
// whose constants the body takes as they are.
constexpr VariantRow kVariantTable[] = {
    {Op::Comment, K::None, K::Offset, K::None, K::None, kConstNone},
    {Op::Nop, K::None, K::None, K::None, K::None, kConstNone},
    {Op::SourceOffset, K::None, K::Offset, K::None, K::None, kConstNone},
    {Op::DebugBreak, K::None, K::None, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::I8, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::I16, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::I32, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::I64, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::F32, K::None, K::None, kConstNone},
    {Op::DebugBreakTrue, K::None, K::F64, K::None, K::None, kConstNone},
    {Op::Trap, K::None, K::None, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::I8, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::I16, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::I32, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::I64, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::F32, K::None, K::None, kConstNone},
    {Op::TrapTrue, K::None, K::F64, K::None, K::None, kConstNone},
    {Op::Call, K::None, K::Symbol, K::None, K::None, kConstNone},
    {Op::CallTrue, K::None, K::I8, K::Symbol, K::None, kConstNone},
    {Op::CallTrue, K::None, K::I16, K::Symbol, K::None, kConstNone},
    {Op::CallTrue, K::None, K::I32, K::Symbol, K::None, kConstNone},
    {Op::CallTrue, K::None, K::I64, K::Symbol, K::None, kConstNone},
    {Op::CallTrue, K::None, K::F32, K::Symbol, K::None, kConstNone},
    {Op::CallTrue, K::None, K::F64, K::Symbol, K::None, kConstNone},
    {Op::CallIndirect, K::None, K::I64, K::None, K::None, kConstSrc1},
    {Op::CallIndirectTrue, K::None, K::I8, K::I64, K::None, kConstSrc2},
    {Op::CallIndirectTrue, K::None, K::I16, K::I64, K::None, kConstSrc2},
    {Op::CallIndirectTrue, K::None, K::I32, K::I64, K::None, kConstSrc2},
    {Op::CallIndirectTrue, K::None, K::I64, K::I64, K::None, kConstSrc2},
    {Op::CallIndirectTrue, K::None, K::F32, K::I64, K::None, kConstSrc2},
    {Op::CallIndirectTrue, K::None, K::F64, K::I64, K::None, kConstSrc2},
    {Op::CallExtern, K::None, K::Symbol, K::None, K::None, kConstNone},
    {Op::Return, K::None, K::None, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::I8, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::I16, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::I32, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::I64, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::F32, K::None, K::None, kConstNone},
    {Op::ReturnTrue, K::None, K::F64, K::None, K::None, kConstNone},
    {Op::SetReturnAddress, K::None, K::I64, K::None, K::None, kConstSrc1},
    {Op::Branch, K::None, K::Label, K::None, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::I8, K::Label, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::I16, K::Label, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::I32, K::Label, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::I64, K::Label, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::F32, K::Label, K::None, kConstNone},
    {Op::BranchTrue, K::None, K::F64, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::I8, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::I16, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::I32, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::I64, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::F32, K::Label, K::None, kConstNone},
    {Op::BranchFalse, K::None, K::F64, K::Label, K::None, kConstNone},
    {Op::Assign, K::I8, K::I8, K::None, K::None, kConstNone},
    {Op::Assign, K::I16, K::I16, K::None, K::None, kConstNone},
    {Op::Assign, K::I32, K::I32, K::None, K::None, kConstNone},
    {Op::Assign, K::I64, K::I64, K::None, K::None, kConstNone},
    {Op::Assign, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Assign, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Assign, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Cast, K::I32, K::F32, K::None, K::None, kConstNone},
    {Op::Cast, K::I64, K::F64, K::None, K::None, kConstNone},
    {Op::Cast, K::F32, K::I32, K::None, K::None, kConstNone},
    {Op::Cast, K::F64, K::I64, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I16, K::I8, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I32, K::I8, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I64, K::I8, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I32, K::I16, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I64, K::I16, K::None, K::None, kConstNone},
    {Op::ZeroExtend, K::I64, K::I32, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I16, K::I8, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I32, K::I8, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I64, K::I8, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I32, K::I16, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I64, K::I16, K::None, K::None, kConstNone},
    {Op::SignExtend, K::I64, K::I32, K::None, K::None, kConstNone},
    {Op::Truncate, K::I8, K::I16, K::None, K::None, kConstNone},
    {Op::Truncate, K::I8, K::I32, K::None, K::None, kConstNone},
    {Op::Truncate, K::I8, K::I64, K::None, K::None, kConstNone},
    {Op::Truncate, K::I16, K::I32, K::None, K::None, kConstNone},
    {Op::Truncate, K::I16, K::I64, K::None, K::None, kConstNone},
    {Op::Truncate, K::I32, K::I64, K::None, K::None, kConstNone},
    {Op::Convert, K::I32, K::F32, K::None, K::None, kConstNone},
    {Op::Convert, K::I32, K::F64, K::None, K::None, kConstNone},
    {Op::Convert, K::I64, K::F64, K::None, K::None, kConstNone},
    {Op::Convert, K::F32, K::I32, K::None, K::None, kConstNone},
    {Op::Convert, K::F32, K::F64, K::None, K::None, kConstNone},
    {Op::Convert, K::F64, K::I64, K::None, K::None, kConstNone},
    {Op::Convert, K::F64, K::F32, K::None, K::None, kConstNone},
    {Op::Round, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Round, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Round, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::VectorConvertI2F, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::VectorConvertF2I, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::LoadVectorShl, K::V128, K::I8, K::None, K::None, kConstSrc1},
    {Op::LoadVectorShr, K::V128, K::I8, K::None, K::None, kConstSrc1},
    {Op::LoadClock, K::I64, K::None, K::None, K::None, kConstNone},
    {Op::LoadLocal, K::I8, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::I16, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::I32, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::I64, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::F32, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::F64, K::I32, K::None, K::None, kConstSrc1},
    {Op::LoadLocal, K::V128, K::I32, K::None, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::I8, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::I16, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::I32, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::I64, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::F32, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::F64, K::None, kConstSrc1},
    {Op::StoreLocal, K::None, K::I32, K::V128, K::None, kConstSrc1},
    {Op::LoadContext, K::I8, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::I16, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::I32, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::I64, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::F32, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::F64, K::Offset, K::None, K::None, kConstNone},
    {Op::LoadContext, K::V128, K::Offset, K::None, K::None, kConstNone},
    {Op::StoreContext, K::None, K::Offset, K::I8, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::I16, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::I32, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::I64, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::F32, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::F64, K::None, kConstSrc2},
    {Op::StoreContext, K::None, K::Offset, K::V128, K::None, kConstSrc2},
    {Op::LoadMmio, K::I32, K::Offset, K::Offset, K::None, kConstNone},
    {Op::StoreMmio, K::None, K::Offset, K::Offset, K::I32, kConstSrc3},
    {Op::Load, K::I8, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::I16, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::I32, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::I64, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::F32, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::F64, K::I64, K::None, K::None, kConstSrc1},
    {Op::Load, K::V128, K::I64, K::None, K::None, kConstSrc1},
    {Op::Store, K::None, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::F32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::F64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Store, K::None, K::I64, K::V128, K::None, kConstSrc1 | kConstSrc2},
    {Op::Memset, K::None, K::I64, K::I8, K::I64, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::Prefetch, K::None, K::I64, K::Offset, K::None, kConstSrc1},
    {Op::MemoryBarrier, K::None, K::None, K::None, K::None, kConstNone},
    {Op::Max, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Max, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Max, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::VectorMax, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Min, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Min, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::Min, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Min, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Min, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Min, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Min, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::VectorMin, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Select, K::I8, K::I8, K::I8, K::I8, kConstSrc2},
    {Op::Select, K::I16, K::I8, K::I16, K::I16, kConstSrc2},
    {Op::Select, K::I32, K::I8, K::I32, K::I32, kConstSrc2},
    {Op::Select, K::I64, K::I8, K::I64, K::I64, kConstSrc2},
    {Op::Select, K::F32, K::I8, K::F32, K::F32, kConstNone},
    {Op::Select, K::F64, K::I8, K::F64, K::F64, kConstNone},
    {Op::Select, K::V128, K::I8, K::V128, K::V128, kConstNone},
    {Op::Select, K::V128, K::V128, K::V128, K::V128, kConstNone},
    {Op::IsTrue, K::I8, K::I8, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::I16, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::I32, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::I64, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::F32, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::F64, K::None, K::None, kConstNone},
    {Op::IsTrue, K::I8, K::V128, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::I8, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::I16, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::I32, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::I64, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::F32, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::F64, K::None, K::None, kConstNone},
    {Op::IsFalse, K::I8, K::V128, K::None, K::None, kConstNone},
    {Op::CompareEq, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareEq, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareEq, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareEq, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareEq, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareEq, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareNe, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareNe, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareNe, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareNe, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareNe, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareNe, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareSlt, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSlt, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSlt, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSlt, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSlt, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareSlt, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareSle, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSle, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSle, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSle, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSle, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareSle, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareSgt, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSgt, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSgt, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSgt, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSgt, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareSgt, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareSge, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSge, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSge, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSge, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareSge, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareSge, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareUlt, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUlt, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUlt, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUlt, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUlt, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareUlt, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareUle, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUle, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUle, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUle, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUle, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareUle, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareUgt, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUgt, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUgt, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUgt, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUgt, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareUgt, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::CompareUge, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUge, K::I8, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUge, K::I8, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUge, K::I8, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::CompareUge, K::I8, K::F32, K::F32, K::None, kConstNone},
    {Op::CompareUge, K::I8, K::F64, K::F64, K::None, kConstNone},
    {Op::DidSaturate, K::I8, K::V128, K::None, K::None, kConstNone},
    {Op::VectorCompareEq, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::VectorCompareSgt, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::VectorCompareSge, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::VectorCompareUgt, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::VectorCompareUge, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Add, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Add, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::Add, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Add, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Add, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Add, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::AddCarry, K::I8, K::I8, K::I8, K::I8, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::AddCarry, K::I16, K::I16, K::I16, K::I8, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::AddCarry, K::I32, K::I32, K::I32, K::I8, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::AddCarry, K::I64, K::I64, K::I64, K::I8, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::VectorAdd, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Sub, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sub, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sub, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sub, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sub, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Sub, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::VectorSub, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Mul, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Mul, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Mul, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Mul, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Mul, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Mul, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Mul, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::MulHi, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::MulHi, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::MulHi, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::MulHi, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Div, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Div, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Div, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Div, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Div, K::F32, K::F32, K::F32, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Div, K::F64, K::F64, K::F64, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Div, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::MulAdd, K::F32, K::F32, K::F32, K::F32, kConstNone},
    {Op::MulAdd, K::F64, K::F64, K::F64, K::F64, kConstNone},
    {Op::MulAdd, K::V128, K::V128, K::V128, K::V128, kConstNone},
    {Op::MulSub, K::F32, K::F32, K::F32, K::F32, kConstNone},
    {Op::MulSub, K::F64, K::F64, K::F64, K::F64, kConstNone},
    {Op::MulSub, K::V128, K::V128, K::V128, K::V128, kConstNone},
    {Op::Neg, K::I8, K::I8, K::None, K::None, kConstSrc1},
    {Op::Neg, K::I16, K::I16, K::None, K::None, kConstSrc1},
    {Op::Neg, K::I32, K::I32, K::None, K::None, kConstSrc1},
    {Op::Neg, K::I64, K::I64, K::None, K::None, kConstSrc1},
    {Op::Neg, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Neg, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Neg, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Abs, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Abs, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Abs, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Sqrt, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Sqrt, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Sqrt, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::RSqrt, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::RSqrt, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::RSqrt, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Pow2, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Pow2, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Pow2, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Log2, K::F32, K::F32, K::None, K::None, kConstNone},
    {Op::Log2, K::F64, K::F64, K::None, K::None, kConstNone},
    {Op::Log2, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::DotProduct3, K::F32, K::V128, K::V128, K::None, kConstNone},
    {Op::DotProduct4, K::F32, K::V128, K::V128, K::None, kConstNone},
    {Op::And, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::And, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::And, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::And, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::And, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Or, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Or, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::Or, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Or, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Or, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Xor, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Xor, K::I16, K::I16, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::Xor, K::I32, K::I32, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::Xor, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
    {Op::Xor, K::V128, K::V128, K::V128, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc1},
    {Op::Not, K::I8, K::I8, K::None, K::None, kConstSrc1},
    {Op::Not, K::I16, K::I16, K::None, K::None, kConstSrc1},
    {Op::Not, K::I32, K::I32, K::None, K::None, kConstSrc1},
    {Op::Not, K::I64, K::I64, K::None, K::None, kConstSrc1},
    {Op::Not, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Shl, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shl, K::I16, K::I16, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shl, K::I32, K::I32, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shl, K::I64, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shl, K::V128, K::V128, K::I8, K::None, kConstSrc2},
    {Op::VectorShl, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Shr, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shr, K::I16, K::I16, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shr, K::I32, K::I32, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shr, K::I64, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Shr, K::V128, K::V128, K::I8, K::None, kConstSrc2},
    {Op::VectorShr, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Sha, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sha, K::I16, K::I16, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sha, K::I32, K::I32, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::Sha, K::I64, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2 | kConstKeepSrc2},
    {Op::VectorSha, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::RotateLeft, K::I8, K::I8, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::RotateLeft, K::I16, K::I16, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::RotateLeft, K::I32, K::I32, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::RotateLeft, K::I64, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::VectorRotateLeft, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::VectorAverage, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::ByteSwap, K::I16, K::I16, K::None, K::None, kConstSrc1},
    {Op::ByteSwap, K::I32, K::I32, K::None, K::None, kConstSrc1},
    {Op::ByteSwap, K::I64, K::I64, K::None, K::None, kConstSrc1},
    {Op::ByteSwap, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::Cntlz, K::I8, K::I8, K::None, K::None, kConstNone},
    {Op::Cntlz, K::I8, K::I16, K::None, K::None, kConstNone},
    {Op::Cntlz, K::I8, K::I32, K::None, K::None, kConstNone},
    {Op::Cntlz, K::I8, K::I64, K::None, K::None, kConstNone},
    {Op::Insert, K::V128, K::V128, K::I8, K::I8, kConstSrc2},
    {Op::Insert, K::V128, K::V128, K::I8, K::I16, kConstSrc2},
    {Op::Insert, K::V128, K::V128, K::I8, K::I32, kConstSrc2},
    {Op::Extract, K::I8, K::V128, K::I8, K::None, kConstSrc2},
    {Op::Extract, K::I16, K::V128, K::I8, K::None, kConstSrc2},
    {Op::Extract, K::I32, K::V128, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::Splat, K::V128, K::I8, K::None, K::None, kConstSrc1},
    {Op::Splat, K::V128, K::I16, K::None, K::None, kConstSrc1},
    {Op::Splat, K::V128, K::I32, K::None, K::None, kConstSrc1},
    {Op::Splat, K::V128, K::F32, K::None, K::None, kConstSrc1},
    {Op::Permute, K::V128, K::I32, K::V128, K::V128, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::Permute, K::V128, K::V128, K::V128, K::V128, kConstSrc1 | kConstSrc2 | kConstSrc3},
    {Op::Swizzle, K::V128, K::V128, K::Offset, K::None, kConstNone},
    {Op::Pack, K::V128, K::V128, K::V128, K::None, kConstNone},
    {Op::Unpack, K::V128, K::V128, K::None, K::None, kConstNone},
    {Op::AtomicExchange, K::I8, K::I64, K::I8, K::None, kConstSrc1 | kConstSrc2},
    {Op::AtomicExchange, K::I16, K::I64, K::I16, K::None, kConstSrc1 | kConstSrc2},
    {Op::AtomicExchange, K::I32, K::I64, K::I32, K::None, kConstSrc1 | kConstSrc2},
    {Op::AtomicExchange, K::I64, K::I64, K::I64, K::None, kConstSrc1 | kConstSrc2},
};
// Adding or removing a row means changing this number as well. It counts rows, not distinct keys:
// a duplicated row would still compile, and emplace in PopulateSequenceTable would silently keep
// the first of the two.
static_assert(std::size(kVariantTable) == 380);

using VariantMap = std::unordered_map<SequenceKey, VariantEntry>;

// Holds the single table shared by population, binding and lookup. As a function-local static it
// is built on first use, so it does not depend on the initialization order of other globals. The
// map takes no lock: writes belong inside the call_once in PopulateSequenceTable, and later use
// should be read-only. unordered_map keeps its elements in place when it rehashes, so pointers to
// entries stay valid as the table grows.
VariantMap& Table() {
  static VariantMap table(8);
  return table;
}

// Host register numbers of the allocatable registers, by register index.
constexpr int kGprRegisterMap[] = {3, 12, 13, 14, 15};
// Allocator index 0 is xmm6 and index 9 is xmm15. PlaceValueOperand loads constants into xmm3 to
// xmm5, so those numbers must stay out of this map, or loading a constant could overwrite a live
// value. The same holds for r11 and the general purpose map above.
constexpr int kXmmRegisterMap[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A range test, so it depends on the integer kinds lying together between I8 and I64 in
// SequenceOperandKind. A new kind inserted between them would be treated as an integer and sent to
// the general purpose registers.
bool IsIntegerKind(K kind) { return kind >= K::I8 && kind <= K::I64; }

// Decides whether a source known to be constant is handed to the body as a constant or must first
// be loaded into a register. The row's mask gives the basic permission, and the keep flags
// withdraw it from one slot when both sources are constants, so that such a body gets at most one
// constant operand. Both ConstantScratchOf and PlaceValueOperand call it, which keeps prediction
// and placement in step.
bool SlotTakesConstant(const hir::HIRInstruction* instr, int slot, uint8_t constant_slots) {
  if ((constant_slots & (1u << slot)) == 0) return false;
  // With kConstKeepSrc1, a constant src1 stays a constant and src2 goes to a register. For an F32
  // Add of two constants, slot 1 passes and slot 2 is refused, so src2 is loaded into xmm4. If
  // src1 is not constant, a constant src2 is still taken as it is. The rows with this flag have
  // values in both sources, so src1.value is read without a null check.
  if ((constant_slots & kConstKeepSrc1) && slot == 2 && instr->src1.value->IsConstant()) {
    return false;
  }
  // The mirror case: a constant src2 stays a constant and src1 is loaded. For an I32 Sub computing
  // 10 - 3 from two constants, slot 2 remains the constant 3 and slot 1 is refused, so 10 goes
  // into r11. Operand order matters for Sub, Div and the shifts, so the choice of slot has to
  // match what the body expects.
  if ((constant_slots & kConstKeepSrc2) && slot == 1 && instr->src2.value->IsConstant()) {
    return false;
  }
  return true;
}

}  // namespace

// Returns a bit mask of the scratch registers that this instruction's constants will occupy,
// without emitting code. Integers are reported as kConstantScratchR11, and float or vector
// constants as the bit of their xmm number. For an F32 MulAdd with three constant sources, whose
// row takes no constants, the result has bits 3, 4 and 5 set, which is 0x38. Any change to the
// register choice in PlaceValueOperand must be repeated here.
uint32_t ConstantScratchOf(const hir::HIRInstruction* instr) {
  const VariantEntry* entry = FindVariant(MakeSequenceKey(instr));
  // Without a variant there is no constant_slots mask to consult, so the answer is the cautious
  // one: r11 and the whole xmm scratch mask count as used. The same happens for any instruction if
  // the table has not been populated yet.
  if (!entry) return kConstantScratchR11 | kConstantScratchXmm;
  uint32_t used = 0;
  // Starts at 1 because slot 0 is the destination, which PlaceValueOperand refuses to place when
  // it is a constant.
  for (int slot = 1; slot <= 3; ++slot) {
    // Offsets, symbols and labels are not HIR values and need no scratch register, so their slots
    // are passed over before the value member is read.
    if (instr->opcode->kind(slot) != hir::HIROperandKind::Value) continue;
    const hir::HIRValue* value = instr->Src(slot).value;
    // Three cases cost nothing: an absent value, a value that already lives in an allocated
    // register, and a constant that the body accepts directly. What remains is a constant that has
    // to be loaded.
    if (!value || !value->IsConstant() || SlotTakesConstant(instr, slot, entry->constant_slots)) {
      continue;
    }
    // The shift uses the same 2 + slot as the Xmm register in PlaceValueOperand, so slot 1 sets
    // bit 3 for xmm3 and slot 3 sets bit 5 for xmm5. Integer constants share the one r11 flag
    // however many there are. This tests the value's type while placement tests the operand kind,
    // so the two must classify a value alike.
    used |= hir::IsIntegerType(value->type) ? kConstantScratchR11 : 1u << (2 + slot);
  }
  return used;
}

// Translates an allocator index into an x64 register number, or returns -1 when the index is
// outside the map. Index 0 gives 3, which is rbx, and index 4 gives 15, which is r15. Index 5 and
// negative indexes give -1.
int GprHostRegister(int reg_index) {
  // The size is cast to int so that the comparison is signed. The negative test comes first, and
  // both bounds are checked before the array is read.
  if (reg_index < 0 || reg_index >= static_cast<int>(std::size(kGprRegisterMap))) return -1;
  return kGprRegisterMap[reg_index];
}

namespace detail {

// Finds where one value operand lives and returns a host register number, kOperandIsConstant when
// the body should use the constant itself, or kOperandFails when it cannot be placed. Constants
// that need a register are loaded here, so the call can emit code and has to come before the body
// code that reads the operand. The caller owns r11_users, which must start at zero for each
// instruction and be shared by all of its slots.
int PlaceValueOperand(X64Emitter& e, const hir::HIRInstruction* instr, int slot, K kind,
                      uint8_t constant_slots, int* r11_users) {
  // Slot 0 is the destination and is held apart from the sources. A missing value in either place
  // is reported as a failure, so the code below can read it without further checks.
  const hir::HIRValue* value = slot == 0 ? instr->dest : instr->Src(slot).value;
  if (!value) return kOperandFails;
  // Registers are looked up just for values that are not constants, so the reg_index of a constant
  // is not consulted. The operand kind then picks the map: the same index 0 means rbx for an
  // integer kind and xmm6 for a float or vector kind.
  if (!value->IsConstant()) {
    int index = value->reg_index;
    if (IsIntegerKind(kind)) {
      const int host = GprHostRegister(index);
      // GprHostRegister reports an index it cannot map as -1, which is turned into the result code
      // that callers of this function test for.
      return host < 0 ? kOperandFails : host;
    }
    // Ten registers are mapped, so index 10 or a negative index fails here instead of reading past
    // the array.
    if (index < 0 || index >= static_cast<int>(std::size(kXmmRegisterMap))) return kOperandFails;
    return kXmmRegisterMap[index];
  }
  // A result cannot be written to a constant. This check also ensures that slot is at least 1
  // below, which both SlotTakesConstant and the xmm choice rely on.
  if (slot == 0) return kOperandFails;
  // No register is used and no code is emitted in this case. It is tested before any load, so a
  // constant that the body accepts does not use up r11.
  if (SlotTakesConstant(instr, slot, constant_slots)) return kOperandIsConstant;
  const hir::HIRConstant& c = value->constant;
  if (IsIntegerKind(kind)) {
    // r11 is the one scratch register for integer constants, so the second one in the same
    // instruction fails. The post-increment lets the first user see 0 and the next see 1. An I32
    // Select shows it: its row takes a constant in src2 alone, so with a constant condition and a
    // constant src3, the condition gets r11 and src3 returns kOperandFails.
    if ((*r11_users)++ > 0) return kOperandFails;
    // The whole 64-bit field is moved whatever the operand's width, so a body for a narrower kind
    // should work on the part of r11 that matches its kind.
    e.mov(e.r11, c.u64);
    // The number of r11, in the same numbering that GprHostRegister returns, so the caller need
    // not distinguish a loaded constant from an allocated register.
    return 11;
  }
  // Slots 1, 2 and 3 get xmm3, xmm4 and xmm5. Because each source slot has its own register, all
  // three sources of an instruction such as MulAdd can be constants at once, with no user count
  // like the one for r11.
  Xbyak::Xmm reg(2 + slot);
  // The kind selects both the load routine and the field of the constant that is read. Integer
  // kinds have already returned, so V128 is the kind expected to reach the default branch.
  switch (kind) {
    case K::F32:
      e.LoadFloatConstant(reg, c.f32);
      break;
    case K::F64:
      e.LoadDoubleConstant(reg, c.f64);
      break;
    default:
      e.LoadVectorConstant(reg, c.v128);
      break;
  }
  return reg.getIdx();
}

}  // namespace detail

// Attaches the callbacks to a variant that already exists. It does not create entries, because a
// new one would have no constant_slots from kVariantTable. Binding the same key twice replaces the
// earlier callbacks without a message. The entry is changed in place, so pointers obtained from
// FindVariant see the new values.
void SequenceBinder::BindErased(SequenceKey key, VariantSelector select, ErasedBody body) {
  auto it = Table().find(key);
  if (it == Table().end()) {
    // A body whose signature has no matching row is logged and dropped, and binding goes on with
    // the next one. The usual remedy is to add the row to kVariantTable and raise the count in its
    // static_assert.
    LogPrintf(LogLevel::Error, "Sequence body bound to key %.8X, which has no variant", key);
    return;
  }
  it->second.select = select;
  it->second.body = body;
}

// Builds the table once per process. Later calls return at once, and a thread that calls while
// another is still building waits until the work is complete. It should run before instructions
// are looked up, since FindVariant does not trigger it.
void PopulateSequenceTable() {
  static std::once_flag once;
  std::call_once(once, [] {
    VariantMap& table = Table();
    // Sets a limit of one entry per bucket on average. The map starts with few buckets, so it
    // rehashes several times while the rows go in.
    table.max_load_factor(1.0f);
    // The rows must be inserted before the Bind calls below, because BindErased rejects keys that
    // it cannot find. Each entry starts with null select and body pointers, so a variant that no
    // Bind function covers stays in the table with a null body.
    for (const VariantRow& row : kVariantTable) {
      SequenceKey key = MakeSequenceKey(row.opcode, row.dest, row.src1, row.src2, row.src3);
      table.emplace(key, VariantEntry{key, row.constant_slots, nullptr, nullptr});
    }
    // The Bind functions share this binder and write to the same table. Their order matters only
    // where two of them bind the same key, in which case the later one wins.
    SequenceBinder binder;
    BindControlSequences(binder);
    BindMemorySequences(binder);
    BindAddSequences(binder);
    BindConvertSequences(binder);
    BindCompareSequences(binder);
    BindMinMaxSequences(binder);
    BindMulDivSequences(binder);
    BindLogicSequences(binder);
    BindShiftSequences(binder);
    BindFloatSequences(binder);
    BindVectorCompareSequences(binder);
    BindVectorArithSequences(binder);
    BindVectorElementSequences(binder);
    BindPackSequences(binder);
  });
}

// Looks up a key and returns null when no such variant exists. The table owns the entry, so
// callers must not free it. The pointer stays good after population because nothing here erases
// entries. A non-null result shows that the row exists, not that a body is bound to it, so body
// can still be null.
const VariantEntry* FindVariant(SequenceKey key) {
  auto it = Table().find(key);
  return it == Table().end() ? nullptr : &it->second;
}

// Counts the distinct keys in the table, with or without a bound body, and returns 0 before
// population. Comparing it with the number of rows would reveal duplicates that emplace dropped.
size_t SequenceTableSize() { return Table().size(); }

// Calls visit for each entry in hash order, which is unspecified and does not follow
// kVariantTable, so a caller that needs stable output must sort. The context pointer is passed
// through untouched, giving a plain function pointer access to its caller's state.
void ForEachVariant(void (*visit)(const VariantEntry& entry, void* context), void* context) {
  for (const auto& [key, entry] : Table()) visit(entry, context);
}

// Packs the opcode number and four operand codes into one integer: 8 bits for the opcode, then 5
// bits each for the destination and three sources, 28 bits in all. With opcode 0x12, a destination
// and src1 whose type has the value 2, and no other sources, both codes are 6 and the key is 0x12
// + 0x600 + 0xC000 = 0xC612. The result must equal what the overload taking operand kinds produces
// for the matching row, or the lookup misses.
SequenceKey MakeSequenceKey(const hir::HIRInstruction* instr) {
  const hir::HIROpcodeDescriptor* opcode = instr->opcode;
  auto slot_kind = [&](int slot) -> uint32_t {
    hir::HIROperandKind kind = opcode->kind(slot);
    if (slot == 0) {
      // An instruction whose destination is absent gets code 0 even if its opcode defines one. Its
      // key then differs from that of the same instruction with a destination.
      if (kind == hir::HIROperandKind::None || !instr->dest) return 0;
      // Types are shifted up by 4 so that codes 0 to 3 remain free for operands that are not
      // values. A code must fit in 5 bits, so a type value above 27 would spill into the next
      // slot's field.
      return 4 + static_cast<uint32_t>(instr->dest->type);
    }
    // Offsets, labels and symbols are encoded by their kind number as it stands, with no type.
    // Those numbers must stay below 4 to remain distinct from the type codes, and must match the
    // numbering used for the rows.
    if (kind != hir::HIROperandKind::Value) return static_cast<uint32_t>(kind);
    const hir::HIRValue* value = instr->Src(slot).value;
    // A value slot that holds no value is encoded as 0, so the key can be computed without reading
    // through a null pointer.
    return value ? 4 + static_cast<uint32_t>(value->type) : 0;
  };
  // The mask keeps the low 8 bits of the opcode number so that it cannot run into the destination
  // field at bit 8. Opcode numbers must therefore stay below 256, since 256 would give the same
  // key bits as 0.
  return (opcode->number & 0xFF) | (slot_kind(0) << 8) | (slot_kind(1) << 13) |
         (slot_kind(2) << 18) | (slot_kind(3) << 23);
}

}  // namespace cvr::cpu::backend::x64
