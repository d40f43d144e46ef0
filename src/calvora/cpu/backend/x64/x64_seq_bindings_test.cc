#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/hir/opcodes.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using K = SequenceOperandKind;

// Opcodes whose every variant the control, memory and integer add families
// emit; add, sub and neg only for integer destinations.
bool IsCoreVariant(SequenceKey key) {
  auto opcode = static_cast<HIROpcode>(key & 0xFF);
  auto dest = static_cast<K>((key >> 8) & 0x1F);
  switch (opcode) {
    case HIROpcode::Add:
    case HIROpcode::Sub:
    case HIROpcode::Neg:
      return dest >= K::I8 && dest <= K::I64;
    case HIROpcode::AddCarry:
    case HIROpcode::Comment: case HIROpcode::Nop: case HIROpcode::SourceOffset:
    case HIROpcode::DebugBreak: case HIROpcode::DebugBreakTrue: case HIROpcode::Trap:
    case HIROpcode::TrapTrue: case HIROpcode::Call: case HIROpcode::CallTrue:
    case HIROpcode::CallIndirect: case HIROpcode::CallIndirectTrue: case HIROpcode::CallExtern:
    case HIROpcode::Return: case HIROpcode::ReturnTrue: case HIROpcode::SetReturnAddress:
    case HIROpcode::Branch: case HIROpcode::BranchTrue: case HIROpcode::BranchFalse:
    case HIROpcode::LoadLocal: case HIROpcode::StoreLocal: case HIROpcode::LoadContext:
    case HIROpcode::StoreContext: case HIROpcode::LoadMmio: case HIROpcode::StoreMmio:
    case HIROpcode::Load: case HIROpcode::Store: case HIROpcode::Memset: case HIROpcode::Prefetch:
    case HIROpcode::MemoryBarrier: case HIROpcode::LoadClock: case HIROpcode::AtomicExchange:
      return true;
    default:
      return false;
  }
}

TEST(CoreSequenceBindingTest, EveryCoreVariantHasABody) {
  PopulateSequenceTable();
  struct Seen {
    int core = 0;
    std::vector<SequenceKey> unbound;
  } seen;
  ForEachVariant(
      [](const VariantEntry& entry, void* context) {
        auto* s = static_cast<Seen*>(context);
        if (!IsCoreVariant(entry.key)) return;
        ++s->core;
        if (!entry.select || !entry.body) s->unbound.push_back(entry.key);
      },
      &seen);
  // 88 memory, context, local, atomic and conditional control variants, 17
  // single variants (annotations, breakpoint, trap, calls, return, branch,
  // device ranges, memset, prefetch, fence, clock), 16 integer add, sub,
  // neg and add_carry.
  EXPECT_EQ(seen.core, 121);
  EXPECT_TRUE(seen.unbound.empty()) << ::testing::PrintToString(seen.unbound);
}

// A key without a selector and a body fails every function that needs it.
TEST(SequenceBindingTest, EveryVariantHasASelectorAndABody) {
  PopulateSequenceTable();
  std::vector<SequenceKey> unbound;
  ForEachVariant(
      [](const VariantEntry& entry, void* context) {
        if (!entry.select || !entry.body) {
          static_cast<std::vector<SequenceKey>*>(context)->push_back(entry.key);
        }
      },
      &unbound);
  EXPECT_EQ(SequenceTableSize(), 380u);
  std::string keys;
  for (SequenceKey key : unbound) keys += " " + (::testing::Message() << std::hex << key).GetString();
  EXPECT_TRUE(unbound.empty()) << "keys without a body:" << keys;
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
