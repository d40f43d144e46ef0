/*
 * Checks that the opcode table agrees with the enumeration and with the rules other code relies
 * on: numbering, unique names, well-formed signatures and particular flags. Most tests sweep the
 * whole table, so a new row is covered without edits, while the spot checks pin individual numbers
 * and fail when rows are inserted or reordered before them.
 */
#include "calvora/cpu/hir/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cvr::cpu::hir {
namespace {

TEST(HIROpcodeTableTest, NumbersRunFromZeroInTableOrder) {
  for (uint32_t i = 0; i < kHIROpcodeCount; ++i) {
    EXPECT_EQ(kHIROpcodeTable[i].number, i) << kHIROpcodeTable[i].name;
    // Compares addresses, because instructions are matched by descriptor pointer and not by
    // number.
    EXPECT_EQ(OpcodeDescriptor(static_cast<HIROpcode>(i)), &kHIROpcodeTable[i]);
  }
  // Spot checks against numbers the backend dispatches on.
  EXPECT_STREQ(OpcodeDescriptor(HIROpcode::Comment)->name, "comment");
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::Branch)->number, 15u);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::Assign)->number, 18u);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::CompareEq)->number, 48u);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::Add)->number, 64u);
  EXPECT_STREQ(OpcodeDescriptor(HIROpcode::Cntlz)->name, "cntlz");
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::AtomicExchange)->number, 104u);
}

TEST(HIROpcodeTableTest, NamesAreUniqueAndFoundByName) {
  std::set<std::string> names;
  for (const HIROpcodeDescriptor& d : kHIROpcodeTable) {
    ASSERT_NE(d.name, nullptr);
    // insert reports false in second when the name is already there. A duplicate would also make
    // the lookup below return the earlier row.
    EXPECT_TRUE(names.insert(d.name).second) << "duplicate " << d.name;
    EXPECT_EQ(FindOpcodeByName(d.name), &d);
  }
  EXPECT_EQ(FindOpcodeByName("no_such_opcode"), nullptr);
  EXPECT_EQ(FindOpcodeByName(nullptr), nullptr);
}

TEST(HIROpcodeTableTest, SignaturesDecode) {
  for (const HIROpcodeDescriptor& d : kHIROpcodeTable) {
    SCOPED_TRACE(d.name);
    // Four slots of three bits fill 12 bits, so anything above 0xFFF is stray.
    EXPECT_EQ(d.signature & ~0xFFFu, 0u);
    // Destination is a value or nothing.
    EXPECT_TRUE(d.dest_kind() == HIROperandKind::None || d.dest_kind() == HIROperandKind::Value);
    bool ended = false;
    for (int slot = 1; slot <= 3; ++slot) {
      uint32_t kind = static_cast<uint32_t>(d.kind(slot));
      // Three bits can encode up to 7, but the last operand kind is Value, 4.
      EXPECT_LE(kind, 4u);
      // Operands are packed from operand 1 on.
      if (ended) {
        EXPECT_EQ(kind, 0u) << "operand after an empty slot";
      }
      if (kind == 0) ended = true;
    }
    // Packing the decoded kinds again must give the same word, which ties the shifts in
    // MakeHIRSignature to those in kind().
    EXPECT_EQ(MakeHIRSignature(d.kind(0), d.kind(1), d.kind(2), d.kind(3)), d.signature);
    // Only the seven known opcode flags appear.
    EXPECT_EQ(d.flags & ~0xFEu, 0u);
    // A label operand is a control transfer.
    for (int slot = 1; slot <= 3; ++slot) {
      if (d.kind(slot) == HIROperandKind::Label) {
        EXPECT_TRUE(d.flags & kHIROpcodeBranch);
      }
    }
  }
  // The documented packings.
  EXPECT_EQ(MakeHIRSignature(HIROperandKind::Value, HIROperandKind::Value, HIROperandKind::Value),
            0x124u);
  // Traced by slot: 0 for no destination, 2 << 3 = 0x10, 2 << 6 = 0x80 and 4 << 9 = 0x800, which
  // add up to 0x890.
  EXPECT_EQ(MakeHIRSignature(HIROperandKind::None, HIROperandKind::Offset, HIROperandKind::Offset,
                             HIROperandKind::Value),
            0x890u);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::StoreMmio)->signature, 0x890u);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::CallTrue)->kind(2), HIROperandKind::Symbol);
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::Swizzle)->kind(2), HIROperandKind::Offset);
}

TEST(HIROpcodeTableTest, FlagsTheBuilderAndPassesTest) {
  EXPECT_TRUE(OpcodeDescriptor(HIROpcode::SourceOffset)->flags & kHIROpcodeHidden);
  EXPECT_TRUE(OpcodeDescriptor(HIROpcode::DidSaturate)->flags & kHIROpcodePaired);
  // Exactly source_offset is hidden and exactly did_saturate is paired.
  int hidden = 0, paired = 0;
  for (const HIROpcodeDescriptor& d : kHIROpcodeTable) {
    // Each test yields 0 or 1, so the sums count the rows that carry the flag.
    hidden += (d.flags & kHIROpcodeHidden) != 0;
    paired += (d.flags & kHIROpcodePaired) != 0;
  }
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(paired, 1);
  // branch is a control transfer but not volatile: dead-code removal relies on it.
  EXPECT_EQ(OpcodeDescriptor(HIROpcode::Branch)->flags, 0x02u);
  EXPECT_TRUE(OpcodeDescriptor(HIROpcode::MemoryBarrier)->flags & kHIROpcodeVolatile);
}

TEST(HIRTypeTest, NamesAndWidths) {
  const char* names[] = {"i8", "i16", "i32", "i64", "f32", "f64", "v128"};
  const size_t sizes[] = {1, 2, 4, 8, 4, 8, 16};
  for (uint32_t t = 0; t < kHIRTypeCount; ++t) {
    EXPECT_STREQ(HIRTypeName(static_cast<HIRTypeCode>(t)), names[t]);
    EXPECT_EQ(HIRTypeSize(static_cast<HIRTypeCode>(t)), sizes[t]);
  }
  // 7 is the first number past V128, so this exercises the out-of-range answers at the boundary.
  EXPECT_STREQ(HIRTypeName(static_cast<HIRTypeCode>(7)), "?");
  EXPECT_EQ(HIRTypeSize(static_cast<HIRTypeCode>(7)), 0u);
}

}  // namespace
}  // namespace cvr::cpu::hir
