#include "calvora/cpu/frontend/ppc_emit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/compiler/passes/validation_pass.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_test_machine.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::frontend {
namespace {

using testing::kCodeBase;
using testing::TestMachine;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsVectorRecord(const PPCInstructionRecord& r) {
  if (r.form >= kPPCFormVA) return true;
  return StartsWith(r.mnemonic, "lv") || StartsWith(r.mnemonic, "stv") ||
         StartsWith(r.mnemonic, "mfvscr") || StartsWith(r.mnemonic, "mtvscr") ||
         StartsWith(r.mnemonic, "ds");
}

// The operand bits of each scalar form; the rest identify the instruction.
uint32_t OperandBits(uint32_t form) {
  switch (form) {
    case kPPCFormSC: return 0;
    case kPPCFormDS: return 0x03FFFFFC;
    case kPPCFormXO: return 0x03FFFC01;
    case kPPCFormA: return 0x03FFFFC1;
    case kPPCFormXS: return 0x03FFF803;
    case kPPCFormX:
    case kPPCFormXL:
    case kPPCFormXFX:
    case kPPCFormXFL: return 0x03FFF801;
    default: return 0x03FFFFFF;
  }
}

bool Is(const PPCInstructionRecord& r, const char* mnemonic) {
  return std::strcmp(r.mnemonic, mnemonic) == 0;
}

// The forms that report themselves unimplemented: overflow, unlisted
// special registers, the MSR forms without L, the float record forms, the
// unmodelled FPSCR moves, the rotates rldic/rldcl/rldcr, and the string
// and multiple-word moves.
bool ExpectUnimplemented(const PPCInstructionRecord& r, uint32_t code) {
  static const char* const kAlways[] = {"mcrf",  "lmw",     "stmw",    "lswi",    "lswx",
                                        "stswi", "stswx",   "mcrfs",   "mtfsb0x", "mtfsb1x",
                                        "mtfsfix", "eciwx", "ecowx"};
  for (const char* m : kAlways) {
    if (Is(r, m)) return true;
  }
  const uint32_t spr = fields::SPR(code);
  if (Is(r, "mfspr")) return !(spr == 1 || spr == 8 || spr == 9 || spr == 256 || spr == 268 ||
                               spr == 269);
  if (Is(r, "mtspr")) return !(spr == 1 || spr == 8 || spr == 9 || spr == 256);
  if (Is(r, "mtmsr") || Is(r, "mtmsrd")) return fields::Bits(code, 16, 1) == 0;
  if (Is(r, "mtfsfx")) return fields::Rc(code) || fields::Bits(code, 25, 1);
  if (r.mnemonic[0] == 'f' || Is(r, "mffsx")) {
    return !Is(r, "fcmpu") && !Is(r, "fcmpo") && fields::Rc(code);
  }
  if (StartsWith(r.mnemonic, "mul") && !Is(r, "mulli")) return fields::OE(code);
  if (StartsWith(r.mnemonic, "div")) return fields::OE(code);
  if (Is(r, "rld")) {
    const uint32_t select = fields::MD_Select(code);
    return !(select == 0 || select == 1 || select == 3);
  }
  return false;
}

struct Sample {
  const PPCInstructionRecord* record;
  uint32_t code;
};

// Each scalar record with a fixed set of operand patterns (all clear, all
// set, and pseudo-random ones) that still decode to it.
std::vector<Sample> ScalarSamples() {
  std::vector<Sample> samples;
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  uint32_t seed = 0x2545F491;
  for (size_t a = 0; a < array_count; ++a) {
    for (size_t k = 0; k < arrays[a].count; ++k) {
      const PPCInstructionRecord& r = arrays[a].records[k];
      if (r.opcode == 0 || IsVectorRecord(r)) continue;
      const uint32_t bits = OperandBits(r.form);
      for (int n = 0; n < 24; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t pattern = n == 0 ? 0 : n == 1 ? ~0u : seed;
        const uint32_t code = r.opcode | (pattern & bits);
        if (LookupInstructionRecord(code) == &r) samples.push_back({&r, code});
      }
    }
  }
  return samples;
}

TEST(PPCEmitTest, RotateMaskTable) {
  struct Row {
    uint32_t begin, end;
    uint64_t mask;
  };
  const Row rows[] = {
      {0, 63, ~0ull},
      {32, 63, 0xFFFFFFFFull},
      {0, 0, 0x8000000000000000ull},
      {63, 63, 1},
      {40, 47, 0x0000000000FF0000ull},
      {62, 1, 0xC000000000000003ull},   // wraps round
      {62, 33, 0xFFFFFFFFC0000003ull},  // rlwinm MB 30, ME 1: the high half is kept too
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MakeRotateMask64(row.begin, row.end), row.mask) << row.begin << "," << row.end;
  }
}

// The instructions of the HIR whose sequence key has no x64 variant with a
// body, as "opcode key" texts.
std::string MissingVariants(const hir::HIRBuilder& builder) {
  std::string missing;
  for (auto* block = builder.first_block(); block; block = block->next) {
    for (auto* instr = block->instr_head; instr; instr = instr->next) {
      const backend::x64::SequenceKey key = backend::x64::MakeSequenceKey(instr);
      const backend::x64::VariantEntry* entry = backend::x64::FindVariant(key);
      if (!entry || !entry->select) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %.8X; ", instr->opcode->name, key);
        missing += text;
      }
    }
  }
  return missing;
}

// Every scalar record translates: its emitter answers 0 (the builder adds no
// "UNIMPLEMENTED!") except for the forms kept unimplemented, the HIR of each
// passes validation, and every instruction in it has an x64 sequence.
TEST(PPCEmitTest, EveryScalarRecordEmits) {
  const std::vector<Sample> samples = ScalarSamples();
  ASSERT_GT(samples.size(), 400u);
  std::vector<uint32_t> words;
  for (const Sample& s : samples) words.push_back(s.code);
  TestMachine m;
  ASSERT_TRUE(m.Start(words));

  backend::x64::PopulateSequenceTable();
  compiler::passes::ValidationPass validation;
  std::vector<const PPCInstructionRecord*> seen;
  for (size_t n = 0; n < samples.size(); ++n) {
    const Sample& s = samples[n];
    const uint32_t address = kCodeBase + 4 * uint32_t(n);
    GuestFunction* function = m.Function(address);
    ASSERT_NE(function, nullptr);
    function->set_end_address(address);
    PPCHIRBuilder builder(m.service());
    ASSERT_TRUE(builder.Emit(function));
    TextBuffer text;
    builder.Dump(&text);
    const std::string hir = text.text();
    const bool unimplemented = hir.find("UNIMPLEMENTED!") != std::string::npos;
    EXPECT_EQ(unimplemented, ExpectUnimplemented(*s.record, s.code))
        << s.record->mnemonic << " " << std::hex << s.code << "\n" << hir;
    EXPECT_EQ(hir.find("INVALID!"), std::string::npos) << s.record->mnemonic;
    EXPECT_TRUE(validation.Apply(&builder)) << s.record->mnemonic << "\n" << hir;
    EXPECT_EQ(MissingVariants(builder), "") << s.record->mnemonic << "\n" << hir;
    if (unimplemented) {
      EXPECT_NE(hir.find("trap"), std::string::npos) << s.record->mnemonic;
    }
    seen.push_back(s.record);
  }
  // Every scalar record was reached by at least one sample.
  size_t array_count = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&array_count);
  for (size_t a = 0; a < array_count; ++a) {
    for (size_t k = 0; k < arrays[a].count; ++k) {
      const PPCInstructionRecord& r = arrays[a].records[k];
      if (r.opcode == 0 || IsVectorRecord(r) || LookupInstructionRecord(r.opcode) != &r) continue;
      EXPECT_NE(std::find(seen.begin(), seen.end(), &r), seen.end()) << r.mnemonic;
    }
  }
}

// Where a branch goes: a label inside the function, a call of the function
// itself for bl to its start, and an indirect call for a target no module
// owns (never a call of a null function).
TEST(PPCEmitTest, BranchTargets) {
  struct Row {
    const char* what;
    std::vector<uint32_t> words;
    const char* expected;
  };
  const Row rows[] = {
      {"b to the start jumps", {0x60000000, 0x4BFFFFFC}, "branch loc_80000000"},
      {"bl to the start calls", {0x60000000, 0x4BFFFFFD}, "call "},
      {"bl outside every module", {0x48100001}, "call_indirect "},
      {"b outside every module", {0x48100000}, "call_indirect.2 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestMachine m;
    ASSERT_TRUE(m.Start(row.words));
    GuestFunction* function = m.Function(kCodeBase);
    ASSERT_NE(function, nullptr);
    function->set_end_address(kCodeBase + 4 * uint32_t(row.words.size() - 1));
    PPCHIRBuilder builder(m.service());
    ASSERT_TRUE(builder.Emit(function));
    TextBuffer text;
    builder.Dump(&text);
    EXPECT_NE(std::string(text.text()).find(row.expected), std::string::npos) << text.text();
  }
}

}  // namespace
}  // namespace cvr::cpu::frontend
