/*
 * Checks the variant table and its keys without emitting or running host code. Keys are built in
 * two ways, from record types and from instructions made by a builder, and both are compared with
 * literal values and looked up in the table. The table is process-wide, so each test that reads it
 * populates it first and can run alone or in any order. Operand comparison needs no table and
 * works on hand-filled records.
 */
#include "calvora/cpu/backend/x64/x64_sequence_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "calvora/cpu/hir/hir_builder.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using hir::HIRTypeCode;
using K = SequenceOperandKind;

TEST(SequenceTableTest, HoldsEachOf380VariantsOnceAfterRepeatedPopulation) {
  PopulateSequenceTable();
  PopulateSequenceTable();
  EXPECT_EQ(SequenceTableSize(), 380u);
  std::set<uint32_t> opcodes;
  // The visitor is a plain function pointer and cannot capture, so the set travels through
  // `context`.
  ForEachVariant(
      [](const VariantEntry& entry, void* context) {
        // The low byte of a key is the opcode number; variants of one opcode collapse into one set
        // element.
        static_cast<std::set<uint32_t>*>(context)->insert(entry.key & 0xFF);
      },
      &opcodes);
  EXPECT_EQ(opcodes.size(), 105u);  // every opcode has a variant
}

struct KeyCase {
  const char* name;
  SequenceKey key;
  SequenceKey expected;
};

TEST(SequenceTableTest, KeysPackOpcodeAndSlotKinds) {
  // The opcode takes bits 0-7, then each slot five bits, destination first. For store_i8, 0x10E025
  // is opcode 0x25, destination 0 (void), src1 7 (I64) at bit 13 and src2 4 (I8) at bit 18.
  const KeyCase cases[] = {
      {"load_i8", VariantInstr<I8Op, I64Op>::Key(HIROpcode::Load), 0xE424},
      {"store_i8", VariantInstr<VoidOp, I64Op, I8Op>::Key(HIROpcode::Store), 0x10E025},
      {"store_f64", VariantInstr<VoidOp, I64Op, F64Op>::Key(HIROpcode::Store), 0x24E025},
      {"load_mmio", VariantInstr<I32Op, OffsetOp, OffsetOp>::Key(HIROpcode::LoadMmio), 0x84622},
      {"shl_i16", VariantInstr<I16Op, I16Op, I8Op>::Key(HIROpcode::Shl), 0x0010A556},
      {"call_true_f64", VariantInstr<VoidOp, F64Op, SymbolOp>::Key(HIROpcode::CallTrue), 0xD2008},
      {"load_local_v128", VariantInstr<V128Op, I32Op>::Key(HIROpcode::LoadLocal), 0xCA1E},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(c.key, c.expected) << c.name;
    PopulateSequenceTable();
    // A correctly packed key can still lack a row, so the lookup is checked separately.
    EXPECT_NE(FindVariant(c.expected), nullptr) << c.name;
  }
}

// The key of an instruction comes from its values' types, so the same
// opcode with other types is another variant, and a compare of two vectors
// has none.
TEST(SequenceTableTest, InstructionKeysFollowValueTypes) {
  PopulateSequenceTable();
  hir::HIRBuilder builder;
  hir::HIRValue* address = builder.LoadContext(0x20, HIRTypeCode::I64);
  hir::HIRValue* byte = builder.Load(address, HIRTypeCode::I8);
  builder.Store(address, builder.LoadContext(0x120, HIRTypeCode::F64));
  hir::HIRValue* v = builder.LoadContext(0x220, HIRTypeCode::V128);
  builder.CompareEQ(v, builder.LoadContext(0x230, HIRTypeCode::V128));
  hir::HIRInstruction* load = byte->def;
  // The F64 context load is an argument of Store and is appended before it, so it sits between the
  // two instructions.
  hir::HIRInstruction* store = load->next->next;
  hir::HIRInstruction* compare = builder.LastInstruction();
  EXPECT_EQ(MakeSequenceKey(load), 0xE424u);
  EXPECT_EQ(MakeSequenceKey(store), 0x24E025u);
  EXPECT_EQ(FindVariant(MakeSequenceKey(compare)), nullptr);
}

// Equal operands: the same register number whatever the width, or the same
// constant; a constant never equals a register.
TEST(SequenceTableTest, OperandEquality) {
  hir::HIRValue five{}, five_again{}, six{};
  five.flags = five_again.flags = six.flags = hir::kHIRValueConstant;
  five.constant.i64 = five_again.constant.i64 = 5;
  six.constant.i64 = 6;
  I32Op ebx_op, five_op, five_again_op, six_op;
  I64Op rbx_op, r12_op;
  ebx_op.reg = Xbyak::util::ebx;
  rbx_op.reg = Xbyak::util::rbx;
  r12_op.reg = Xbyak::util::r12;
  five_op.is_constant = five_again_op.is_constant = six_op.is_constant = true;
  five_op.value = &five;
  five_again_op.value = &five_again;
  six_op.value = &six;
  EXPECT_TRUE(ebx_op == rbx_op);
  EXPECT_FALSE(rbx_op == r12_op);
  EXPECT_TRUE(five_op == five_again_op);
  EXPECT_FALSE(five_op == six_op);
  EXPECT_FALSE(five_op == ebx_op);  // register 0 of the class is no register
  // A constant operand's `reg` stays at register 0, which is also eax, so comparing register
  // numbers alone would call these two equal.
  I32Op eax_op;
  eax_op.reg = Xbyak::util::eax;
  EXPECT_FALSE(five_op == eax_op);

  hir::HIRValue big{};
  big.flags = hir::kHIRValueConstant;
  I64Op big_op;
  big_op.is_constant = true;
  big_op.value = &big;
  // The immediate is sign-extended to 64 bits: INT32_MAX + 1 is 0x80000000, which would come back
  // as 0xFFFFFFFF80000000. Widening before the addition avoids signed overflow.
  const struct {
    int64_t value;
    bool fits;
  } imm_cases[] = {{INT32_MAX, true},
                   {INT32_MIN, true},
                   {int64_t{INT32_MAX} + 1, false},
                   {int64_t{INT32_MIN} - 1, false}};
  for (const auto& c : imm_cases) {
    // `big_op` points at `big`, so it sees each new value.
    big.constant.i64 = c.value;
    EXPECT_EQ(big_op.FitsSignedImm32(), c.fits) << c.value;
  }
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
