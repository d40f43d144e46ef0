#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/base/vec128.h"
#include "calvora/cpu/hir/block.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/cpu/hir/opcodes.h"
#include "calvora/cpu/hir/value.h"

namespace cvr {
class ChunkArena;
class TextBuffer;
}  // namespace cvr

namespace cvr::cpu {
class Function;
}

namespace cvr::cpu::hir {

// Holds the HIR of one guest function and is the only way to build it.
// One builder is reused for every function a translator handles; Clear
// forgets everything and rewinds the arena.
class HIRBuilder {
 public:
  static constexpr size_t kArenaChunkSize = 0x400000;

  HIRBuilder();
  virtual ~HIRBuilder();
  HIRBuilder(const HIRBuilder&) = delete;
  HIRBuilder& operator=(const HIRBuilder&) = delete;

  virtual void Clear();
  // Terminates every block that does not end in a terminator: a branch to
  // the next block, or trap and return on the last one. Always true.
  virtual bool CloseBlocks();

  // -- Structure --------------------------------------------------------
  ChunkArena* arena() const { return arena_.get(); }
  uint32_t attributes() const { return attributes_; }
  void set_attributes(uint32_t attributes) { attributes_ = attributes; }
  std::vector<HIRValue*>& locals() { return locals_; }
  const std::vector<HIRValue*>& locals() const { return locals_; }
  HIRBlock* first_block() const { return first_block_; }
  HIRBlock* last_block() const { return last_block_; }
  HIRBlock* current_block() const { return current_block_; }
  // For passes that append into a block of their choosing.
  void set_current_block(HIRBlock* block) { current_block_ = block; }

  // Arena helpers: every builder allocation is aligned for its record.
  void* Alloc(size_t size, size_t alignment = 16);
  char* CopyText(const char* text);

  HIRBlock* StartBlock();
  // Starts a block when none is current; the instruction has ordinal -1
  // and empty operand slots.
  HIRInstruction* AppendInstruction(const HIROpcodeDescriptor* descriptor, uint16_t flags,
                                    HIRValue* dest = nullptr);
  HIRInstruction* AppendInstruction(HIROpcode opcode, uint16_t flags, HIRValue* dest = nullptr) {
    return AppendInstruction(OpcodeDescriptor(opcode), flags, dest);
  }
  HIRInstruction* LastInstruction() const;

  HIRLabel* CreateLabel();
  // block null: at the start of new code.
  void PlaceLabel(HIRLabel* label, HIRBlock* block = nullptr);
  // Marks the point just behind instr, splitting its block when needed.
  void InsertLabelAfter(HIRLabel* label, HIRInstruction* instr);

  HIREdge* LinkBlocks(HIRBlock* src, HIRBlock* dest, uint32_t flags);
  void UnlinkEdge(HIREdge* edge);
  void DeleteBlock(HIRBlock* block);
  // Joins block into predecessor; answers the block after block.
  HIRBlock* MergeIntoPredecessor(HIRBlock* predecessor, HIRBlock* block);

  HIRValue* NewValue(HIRTypeCode type);
  HIRValue* CopyValue(const HIRValue* value);
  // A new local slot of the type, appended to the locals.
  HIRValue* AllocLocal(HIRTypeCode type);

  // Empty text appends nothing and answers null.
  HIRInstruction* Comment(const char* text);
  HIRInstruction* CommentFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  HIRInstruction* CommentFormatList(const char* format, va_list args);
  // source_offset with the guest address in operand 1.
  HIRInstruction* SourceOffset(uint64_t guest_address);

  // -- Text dump --------------------------------------------------------
  void Dump(TextBuffer* text) const;
  static void DumpValue(TextBuffer* text, const HIRValue* value);
  static void DumpOperand(TextBuffer* text, HIROperandKind kind, const HIROperand& operand);

  // -- Control (each ends the current block after appending) -------------
  void Trap(uint16_t trap_type = 0);
  void TrapTrue(HIRValue* cond);
  void DebugBreak();
  void DebugBreakTrue(HIRValue* cond);
  void Call(cvr::cpu::Function* function, uint16_t flags = 0);
  void CallTrue(HIRValue* cond, cvr::cpu::Function* function, uint16_t flags = 0);
  void CallIndirect(HIRValue* target, uint16_t flags = 0);
  void CallIndirectTrue(HIRValue* cond, HIRValue* target, uint16_t flags = 0);
  void CallExtern(cvr::cpu::Function* function);
  void Return();
  void ReturnTrue(HIRValue* cond);
  void Branch(HIRLabel* label, uint16_t flags = 0);
  void BranchToBlock(HIRBlock* block);
  void BranchTrue(HIRValue* cond, HIRLabel* label, uint16_t flags = 0);
  void BranchFalse(HIRValue* cond, HIRLabel* label, uint16_t flags = 0);

  // -- Without a result; the block stays open -----------------------------
  void SetReturnAddress(HIRValue* value);
  void StoreContext(size_t offset, HIRValue* value);
  void Store(HIRValue* address, HIRValue* value, uint16_t flags = 0);
  void StoreLocal(HIRValue* local, HIRValue* value);
  void Memset(HIRValue* address, HIRValue* value, HIRValue* length);
  void Prefetch(HIRValue* address, size_t length);
  void MemoryBarrier();

  // -- Constants (no instruction) -----------------------------------------
  HIRValue* LoadZero(HIRTypeCode type);
  HIRValue* LoadConstantInt8(int8_t value);
  HIRValue* LoadConstantUint8(uint8_t value);
  HIRValue* LoadConstantInt16(int16_t value);
  HIRValue* LoadConstantUint16(uint16_t value);
  HIRValue* LoadConstantInt32(int32_t value);
  HIRValue* LoadConstantUint32(uint32_t value);
  HIRValue* LoadConstantInt64(int64_t value);
  HIRValue* LoadConstantUint64(uint64_t value);
  HIRValue* LoadConstantFloat32(float value);
  HIRValue* LoadConstantFloat64(double value);
  HIRValue* LoadConstantVec128(const vec128_s& value);
  HIRValue* LoadZeroVec128() { return LoadZero(HIRTypeCode::V128); }
  HIRValue* LoadZeroInt64() { return LoadZero(HIRTypeCode::I64); }

  // -- Values -------------------------------------------------------------
  HIRValue* Assign(HIRValue* a);
  HIRValue* Cast(HIRValue* a, HIRTypeCode type);
  HIRValue* ZeroExtend(HIRValue* a, HIRTypeCode type);
  HIRValue* SignExtend(HIRValue* a, HIRTypeCode type);
  HIRValue* Truncate(HIRValue* a, HIRTypeCode type);
  // The instruction keeps the mode in its flags; the backend does not read
  // it (its conversions round as the host instruction does).
  HIRValue* Convert(HIRValue* a, HIRTypeCode type,
                    HIRRoundingMode round_mode = HIRRoundingMode::ToZero);
  HIRValue* Round(HIRValue* a, HIRRoundingMode mode);
  HIRValue* VectorConvertI2F(HIRValue* a, uint16_t arithmetic_flags = 0);
  HIRValue* VectorConvertF2I(HIRValue* a, uint16_t arithmetic_flags = 0);
  HIRValue* LoadVectorShl(HIRValue* shift);
  HIRValue* LoadVectorShr(HIRValue* shift);
  HIRValue* LoadClock();
  HIRValue* LoadLocal(HIRValue* local);
  HIRValue* LoadContext(size_t offset, HIRTypeCode type);
  HIRValue* Load(HIRValue* address, HIRTypeCode type, uint16_t flags = 0);

  HIRValue* Max(HIRValue* a, HIRValue* b);
  HIRValue* Min(HIRValue* a, HIRValue* b);
  // flags = element type << 8 | arithmetic flags
  HIRValue* VectorMax(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                      uint16_t arithmetic_flags = 0);
  HIRValue* VectorMin(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                      uint16_t arithmetic_flags = 0);
  HIRValue* Select(HIRValue* cond, HIRValue* a, HIRValue* b);
  HIRValue* IsTrue(HIRValue* a);
  HIRValue* IsFalse(HIRValue* a);

  // opcode is one of compare_eq .. compare_uge.
  HIRValue* Compare(HIROpcode opcode, HIRValue* a, HIRValue* b);
  HIRValue* CompareEQ(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareEq, a, b); }
  HIRValue* CompareNE(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareNe, a, b); }
  HIRValue* CompareSLT(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareSlt, a, b); }
  HIRValue* CompareSLE(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareSle, a, b); }
  HIRValue* CompareSGT(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareSgt, a, b); }
  HIRValue* CompareSGE(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareSge, a, b); }
  HIRValue* CompareULT(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareUlt, a, b); }
  HIRValue* CompareULE(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareUle, a, b); }
  HIRValue* CompareUGT(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareUgt, a, b); }
  HIRValue* CompareUGE(HIRValue* a, HIRValue* b) { return Compare(HIROpcode::CompareUge, a, b); }
  HIRValue* DidSaturate(HIRValue* a);

  // opcode is one of vector_compare_eq .. vector_compare_uge; flags = element type.
  HIRValue* VectorCompare(HIROpcode opcode, HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  HIRValue* VectorCompareEQ(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
    return VectorCompare(HIROpcode::VectorCompareEq, a, b, part_type);
  }
  HIRValue* VectorCompareSGT(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
    return VectorCompare(HIROpcode::VectorCompareSgt, a, b, part_type);
  }
  HIRValue* VectorCompareSGE(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
    return VectorCompare(HIROpcode::VectorCompareSge, a, b, part_type);
  }
  HIRValue* VectorCompareUGT(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
    return VectorCompare(HIROpcode::VectorCompareUgt, a, b, part_type);
  }
  HIRValue* VectorCompareUGE(HIRValue* a, HIRValue* b, HIRTypeCode part_type) {
    return VectorCompare(HIROpcode::VectorCompareUge, a, b, part_type);
  }

  HIRValue* Add(HIRValue* a, HIRValue* b);
  HIRValue* AddWithCarry(HIRValue* a, HIRValue* b, HIRValue* carry);
  // flags = element type | arithmetic flags << 8
  HIRValue* VectorAdd(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                      uint16_t arithmetic_flags = 0);
  HIRValue* Sub(HIRValue* a, HIRValue* b);
  HIRValue* VectorSub(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                      uint16_t arithmetic_flags = 0);
  HIRValue* Mul(HIRValue* a, HIRValue* b);
  // flags: kHIRArithmeticUnsigned or 0
  HIRValue* MulHi(HIRValue* a, HIRValue* b, uint16_t flags = 0);
  HIRValue* Div(HIRValue* a, HIRValue* b, uint16_t flags = 0);
  HIRValue* MulAdd(HIRValue* a, HIRValue* b, HIRValue* c);  // a * b + c
  HIRValue* MulSub(HIRValue* a, HIRValue* b, HIRValue* c);  // a * b - c
  HIRValue* Neg(HIRValue* a);
  HIRValue* Abs(HIRValue* a);
  HIRValue* Sqrt(HIRValue* a);
  HIRValue* RSqrt(HIRValue* a);
  HIRValue* Pow2(HIRValue* a);
  HIRValue* Log2(HIRValue* a);
  HIRValue* DotProduct3(HIRValue* a, HIRValue* b);
  HIRValue* DotProduct4(HIRValue* a, HIRValue* b);

  HIRValue* And(HIRValue* a, HIRValue* b);
  HIRValue* Or(HIRValue* a, HIRValue* b);
  HIRValue* Xor(HIRValue* a, HIRValue* b);
  HIRValue* Not(HIRValue* a);
  HIRValue* Shl(HIRValue* a, HIRValue* amount);
  HIRValue* ShlByConstant(HIRValue* a, int8_t n);
  HIRValue* Shr(HIRValue* a, HIRValue* amount);
  HIRValue* ShrByConstant(HIRValue* a, int8_t n);
  HIRValue* Sha(HIRValue* a, HIRValue* amount);
  HIRValue* ShaByConstant(HIRValue* a, int8_t n);
  HIRValue* RotateLeft(HIRValue* a, HIRValue* amount);
  // flags = element type
  HIRValue* VectorShl(HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  HIRValue* VectorShr(HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  HIRValue* VectorSha(HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  HIRValue* VectorRotateLeft(HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  // flags = element type | arithmetic flags << 8
  HIRValue* VectorAverage(HIRValue* a, HIRValue* b, HIRTypeCode part_type,
                          uint16_t arithmetic_flags = 0);
  HIRValue* ByteSwap(HIRValue* a);
  HIRValue* CountLeadingZeros(HIRValue* a);

  HIRValue* Insert(HIRValue* vector, HIRValue* index, HIRValue* value);
  HIRValue* Extract(HIRValue* vector, HIRValue* index, HIRTypeCode type);
  HIRValue* ExtractByConstant(HIRValue* vector, uint8_t n, HIRTypeCode type);
  HIRValue* Splat(HIRValue* a);
  // Result type is the type of a (operand 2); flags = element type.
  HIRValue* Permute(HIRValue* control, HIRValue* a, HIRValue* b, HIRTypeCode part_type);
  // mask: four 2-bit lane selectors, kept in operand 2.
  HIRValue* Swizzle(HIRValue* a, HIRTypeCode part_type, uint32_t mask);
  HIRValue* Pack(HIRValue* a, HIRValue* b, uint16_t pack_flags);
  HIRValue* PackWithZero(HIRValue* a, uint16_t pack_flags);
  HIRValue* Unpack(HIRValue* a, uint16_t pack_flags);
  HIRValue* AtomicExchange(HIRValue* address, HIRValue* value);

 protected:
  // Common shapes of the value methods: append with a fresh destination.
  HIRValue* AppendUnary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type, HIRValue* a);
  HIRValue* AppendBinary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type, HIRValue* a,
                         HIRValue* b);
  HIRValue* AppendTernary(HIROpcode opcode, uint16_t flags, HIRTypeCode dest_type, HIRValue* a,
                          HIRValue* b, HIRValue* c);
  // Same type: a; a constant: the copy that fold makes, when it can;
  // otherwise the instruction into a fresh value of the type.
  HIRValue* ConvertOrFold(HIROpcode opcode, uint16_t flags, HIRValue* a, HIRTypeCode type,
                          bool (HIRValue::*fold)(HIRTypeCode));
  // A zero constant amount: a; other amounts are truncated to I8 first.
  HIRValue* AppendShift(HIROpcode opcode, HIRValue* a, HIRValue* amount);
  // Clears the current block when it holds an instruction.
  void EndBlock();
  HIRValue* NewConstant(HIRTypeCode type);

 private:
  std::unique_ptr<ChunkArena> arena_;
  uint32_t attributes_ = 0;
  int32_t next_label_id_ = 0;
  int32_t next_value_ordinal_ = 0;
  std::vector<HIRValue*> locals_;
  HIRBlock* first_block_ = nullptr;
  HIRBlock* last_block_ = nullptr;
  HIRBlock* current_block_ = nullptr;
};

}  // namespace cvr::cpu::hir
