#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/compiler/passes/validation_pass.h"
#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {
namespace {

// The mnemonics that stay unimplemented.
const std::set<std::string> kStubs = {
    "dst",      "dstst",    "dss",      "mfvscr",    "mtvscr",     "vaddcuw",   "vsubcuw",
    "vmhaddshs", "vmhraddshs", "vmladduhm", "vmsummbm", "vmsumshm", "vmsumshs", "vmsumubm",
    "vmsumuhm", "vmsumuhs", "vmulesb",  "vmulesh",   "vmuleub",    "vmuleuh",   "vmulosb",
    "vmulosh",  "vmuloub",  "vmulouh",  "vsumsws",   "vsum2sws",   "vsum4sbs",  "vsum4shs",
    "vsum4ubs", "vpkpx",    "vupkhpx",  "vupklpx"};

bool IsVectorRecord(const PPCInstructionRecord& r) {
  if (!r.opcode) return false;
  if (r.form >= kPPCFormVA) return true;
  return std::strncmp(r.mnemonic, "lv", 2) == 0 || std::strncmp(r.mnemonic, "stv", 3) == 0;
}

// The bits of a word that the record's lookup does not look at.
uint32_t OperandBits(const PPCRecordArray& array, const PPCInstructionRecord& r) {
  if (r.mask) return ~r.mask;
  if (std::strcmp(array.name, "primary 4") == 0) return 0x03FFF800;  // looked up by bits 0-10
  return 0x03FFF801;                                                  // primary 31: bits 1-10
}

// 1 for the stubs and for the graphics formats and insert masks that the
// 128-register pack and unpack do not handle, else 0.
int ExpectedAnswer(const PPCInstructionRecord& r, uint32_t word) {
  if (kStubs.count(r.mnemonic)) return 1;
  const uint32_t type = (word >> 18) & 7;
  const bool graphics_pack = std::strcmp(r.mnemonic, "vpkd3d128") == 0;
  if (graphics_pack || std::strcmp(r.mnemonic, "vupkd3d128") == 0) {
    if (type == 4 || type == 6 || type == 7) return 1;
    if (graphics_pack && ((word >> 16) & 3) == 0) return 1;
  }
  return 0;
}

size_t InstructionCount(const hir::HIRBuilder& f) {
  size_t n = 0;
  for (auto* block = f.first_block(); block; block = block->next) {
    for (auto* i = block->instr_head; i; i = i->next) ++n;
  }
  return n;
}

// The register allocator starts every block afresh: no operand may come
// from another block.
bool OperandsDefinedInTheirBlock(const hir::HIRBuilder& f) {
  for (auto* block = f.first_block(); block; block = block->next) {
    for (auto* i = block->instr_head; i; i = i->next) {
      for (int n = 1; n <= 3; ++n) {
        if (!i->SrcUse(n)) continue;
        const hir::HIRValue* v = i->Src(n).value;
        if (v && v->def && v->def->block != block) return false;
      }
    }
  }
  return true;
}

// Every instruction has an x64 variant with a body for its key.
bool EveryKeyHasABody(const hir::HIRBuilder& f) {
  for (auto* block = f.first_block(); block; block = block->next) {
    for (auto* i = block->instr_head; i; i = i->next) {
      const backend::x64::VariantEntry* entry =
          backend::x64::FindVariant(backend::x64::MakeSequenceKey(i));
      if (!entry || !entry->select) {
        ADD_FAILURE() << "no x64 body for " << i->opcode->name;
        return false;
      }
    }
  }
  return true;
}

std::vector<uint32_t> SampleWords(const PPCRecordArray& array, const PPCInstructionRecord& r) {
  const uint32_t free = OperandBits(array, r);
  // Bits 0-3, 5 and 10 carry the high register bits of the 128 forms.
  const uint32_t high_registers = 0x0000042F;
  std::vector<uint32_t> words = {r.opcode, r.opcode | free};
  uint32_t x = 0x2545F491u ^ r.opcode;
  for (int k = 0; k < 12; ++k) {
    x = x * 1664525u + 1013904223u;
    words.push_back(r.opcode | (x & free));
    words.push_back(r.opcode | ((x | high_registers) & free));
  }
  std::vector<uint32_t> decoded;
  for (uint32_t w : words) {
    if (LookupInstructionRecord(w) == &r) decoded.push_back(w);
  }
  return decoded;
}

// Both register forms, with registers above 95 for the 128 forms: the emitter
// answers 0, or 1 exactly for the stubs and the graphics types and masks it
// does not handle; the HIR validates and the backend has a body for it.
TEST(PPCEmitAltivec, EveryVectorRecordEmitsOrAnswersOneExactlyWhereUnhandled) {
  RegisterAltivecEmitters();
  backend::x64::PopulateSequenceTable();
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  std::set<const PPCInstructionRecord*> seen;
  for (size_t a = 0; a < array_count; ++a) {
    for (size_t k = 0; k < arrays[a].count; ++k) {
      PPCInstructionRecord& r = arrays[a].records[k];
      if (!IsVectorRecord(r)) continue;
      // A record listed twice keeps the lookup's copy only.
      if (LookupInstructionRecord(r.opcode) != &r) continue;
      seen.insert(&r);
      SCOPED_TRACE(r.mnemonic);
      ASSERT_NE(r.emitter, nullptr);
      std::vector<uint32_t> words = SampleWords(arrays[a], r);
      ASSERT_FALSE(words.empty());
      // Every 128 form is emitted at least once with a destination above v95.
      bool emitted_high = !std::strstr(r.mnemonic, "128");
      // Shrinking only: a resize here draws a false -Warray-bounds at -O3.
      if (kStubs.count(r.mnemonic)) words.erase(words.begin() + 1, words.end());
      for (uint32_t w : words) {
        SCOPED_TRACE(testing::Message() << std::hex << w);
        PPCHIRBuilder f(nullptr);
        PPCDecodedInstruction i{&r, 0x80000000, w};
        const int answer = r.emitter(f, i);
        ASSERT_EQ(answer, ExpectedAnswer(r, w));
        if (answer && kStubs.count(r.mnemonic)) {
          EXPECT_EQ(InstructionCount(f), 0u);
          continue;
        }
        if (answer) continue;
        if (fields::VD128(w) > 95) emitted_high = true;
        EXPECT_GT(InstructionCount(f), 0u);
        f.CloseBlocks();
        EXPECT_TRUE(compiler::passes::ValidationPass().Apply(&f));
        EXPECT_TRUE(OperandsDefinedInTheirBlock(f));
        EXPECT_TRUE(EveryKeyHasABody(f));
      }
      EXPECT_TRUE(emitted_high);
    }
  }
  EXPECT_EQ(seen.size(), 242u);
}

}  // namespace
}  // namespace cvr::cpu::frontend
