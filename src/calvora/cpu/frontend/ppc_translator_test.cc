/*
 * Runs short instruction sequences at kCodeBase through a TestMachine and compares the listings,
 * flags and HIR text that come out. The fixture registers emitters for a handful of opcodes, and
 * the machine's fake assembler records what it is given, so the outcome can be checked without a
 * real backend. FormFlags is tested apart, as it needs no machine. The condition-register tests go
 * one level lower: they call the builder's helpers directly and work out the stored bytes with a
 * small evaluator that walks the HIR.
 */
#include "calvora/cpu/frontend/ppc_translator.h"

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "calvora/cpu/cpu_flags.h"
#include "calvora/cpu/debugger.h"
#include "calvora/cpu/frontend/ppc_emit.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_test_machine.h"

// Defined in ppc_translator.cc and not taken from a header, so the flag test has to declare it.
DECLARE_bool(preserve_hir_disasm);

namespace cvr::cpu::frontend {
namespace {

using hir::HIRTypeCode;
using testing::kCodeBase;
using testing::ScopedEmitter;
using testing::TestMachine;

constexpr uint32_t kLiR3_1 = 0x38600001;     // addi r3, 0, 1
constexpr uint32_t kAddiR3R3_2 = 0x38630002;  // addi r3, r3, 2
constexpr uint32_t kBlr = 0x4E800020;
constexpr uint32_t kOriR0 = 0x60000000;       // ori r0, r0, 0: no emitter here
constexpr uint32_t kInvalid = 0x04000000;     // primary opcode 1

// Small emitters for the instructions these tests use; the real emitter
// groups are not needed to exercise the translator.
int EmitAddi(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  hir::HIRValue* value = f.LoadConstantInt64(fields::SIMM(i.code));
  // A zero RA field means the number 0 and not r0: addi r3, 0, 1 writes the constant 1, while addi
  // r3, r3, 2 loads r3 and adds.
  if (fields::RA(i.code)) {
    value = f.Add(f.LoadContext(ppc_context::GPR(fields::RA(i.code)), HIRTypeCode::I64), value);
  }
  f.WriteGPR(fields::RD(i.code), value);
  return 0;
}
// Handles the plain blr word alone; a nonzero result tells the builder that the form was not
// handled.
int EmitBclr(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  if (i.code != kBlr) return 1;
  f.Return();
  return 0;
}
int EmitB(PPCHIRBuilder& f, PPCDecodedInstruction& i) {
  if (fields::LK(i.code) || fields::AA(i.code)) return 1;
  // The displacement is relative to the branch and may be negative. 4BFFFFFC holds -4, so at
  // 80000008 the unsigned sum wraps round to 80000004.
  hir::HIRLabel* label = f.LabelForAddress(i.address + uint32_t(fields::LI(i.code)));
  if (!label) return 1;
  f.Branch(label);
  return 0;
}

// The flags are process-wide, so those that the tests here change are saved before and put back
// after each test, even when an ASSERT ends the body early.
class PPCTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_disassemble_ = FLAGS_disassemble_functions;
    saved_break_ = FLAGS_break_on_instruction;
    saved_gpr_ = FLAGS_break_condition_gpr;
    saved_value_ = FLAGS_break_condition_value;
    saved_truncate_ = FLAGS_break_condition_truncate;
  }
  void TearDown() override {
    FLAGS_disassemble_functions = saved_disassemble_;
    FLAGS_break_on_instruction = saved_break_;
    FLAGS_break_condition_gpr = saved_gpr_;
    FLAGS_break_condition_value = saved_value_;
    FLAGS_break_condition_truncate = saved_truncate_;
  }

  // Translates the function at kCodeBase with the flag word; answers the
  // function, or null when translation failed.
  GuestFunction* Translate(TestMachine& m, TranslationFlags flags) {
    // Has to be set before ObtainFunction, since that call is what makes the translation run.
    m.cpu()->set_translation_flags(flags);
    return static_cast<GuestFunction*>(m.cpu()->ObtainFunction(kCodeBase));
  }

  // The emitters are members so that they stay registered through the whole test body. The key is
  // the instruction word with its operand fields zero: 38600001 without its register and immediate
  // is 38000000.
  ScopedEmitter addi_{0x38000000, &EmitAddi};
  ScopedEmitter bclr_{0x4C000020, &EmitBclr};
  ScopedEmitter b_{0x48000000, &EmitB};
  // A null emitter leaves ori without an implementation; the test of unimplemented instructions
  // puts its own in place for its duration.
  ScopedEmitter ori_{0x60000000, nullptr};

 private:
  bool saved_disassemble_ = false;
  uint64_t saved_break_ = 0;
  int32_t saved_gpr_ = -1;
  uint64_t saved_value_ = 0;
  bool saved_truncate_ = true;
};

TEST_F(PPCTranslatorTest, ShortFunctionToOptimisedHIRWithListings) {
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kAddiR3R3_2, kBlr}));
  GuestFunction* fn = Translate(m, 0xFFFFFFFF);  // what the test runner passes
  ASSERT_NE(fn, nullptr);
  // The end address is that of the last instruction, not the one past it: three words end at + 8.
  EXPECT_EQ(fn->end_address(), kCodeBase + 8);
  ASSERT_EQ(m.assembler().calls, 1);
  // No debugger: the trace bits never reach the assembler.
  EXPECT_EQ(m.assembler().flags, 0xFFFFFFFFu & ~0x3C0u);
  EXPECT_EQ(fn->trace_data(), nullptr);

  FunctionListings* l = fn->listings();
  ASSERT_NE(l, nullptr);
  const std::string header = m.module()->ModuleName() + " fn 80000000-80000008 \n";
  EXPECT_EQ(std::string(l->source), header +
                                        "80000000          loc_80000000:\n"
                                        "80000000 38600001   addi     r3, 0, 1\n"
                                        "80000004 38630002   addi     r3, r3, 2\n"
                                        "80000008 4E800020   blr      \n");
  ASSERT_NE(l->raw_hir, nullptr);
  const std::string raw = l->raw_hir;
  EXPECT_NE(raw.find("; " + m.module()->ModuleName() + " fn 80000000-80000008 "), std::string::npos)
      << raw;
  EXPECT_NE(raw.find("loc_80000000:"), std::string::npos) << raw;
  EXPECT_NE(raw.find("; 80000004 38630002 addi     r3, r3, 2\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("; 80000008 4E800020 blr      \n"), std::string::npos) << raw;
  // The raw dump is taken before the passes run, so the addition is not folded yet.
  EXPECT_NE(raw.find(" add "), std::string::npos) << raw;

  // The passes fold r3 = 1 + 2, drop the first store of r3 and join the
  // entry block with the first instruction's.
  ASSERT_NE(l->optimized_hir, nullptr);
  const std::string opt = l->optimized_hir;
  // Compared as a whole and not by searching, so one instruction too many fails as well. Offset
  // +56 is the context slot of r3, and 3 is the folded 1 + 2.
  EXPECT_EQ(opt, "<entry>:\n"
                 "loc_80000000:\n"
                 "  ; " + m.module()->ModuleName() + " fn 80000000-80000008 \n"
                 "  ; 80000000 38600001 addi     r3, 0, 1\n"
                 "  ; 80000004 38630002 addi     r3, r3, 2\n"
                 "  store_context +56, 3\n"
                 "  ; 80000008 4E800020 blr      \n"
                 "  return\n");
  EXPECT_EQ(opt, m.assembler().hir) << "the assembler gets the optimised HIR";
  // Every guest instruction keeps its source offset for the code map.
  EXPECT_EQ(m.assembler().source_offsets,
            (std::vector<uint64_t>{kCodeBase, kCodeBase + 4, kCodeBase + 8}));
  EXPECT_STREQ(l->machine_code, "fake machine code");
}

TEST_F(PPCTranslatorTest, GuestListingMarksEveryBlock) {
  // cmpwi r3,0; beq to the fifth word; li r3,1; blr; li r3,2; blr: the scan
  // goes past the first blr, which a branch skips.
  TestMachine m;
  // 4182000C sits at 80000004 and jumps by 0C to 80000010. The last two words lie behind the
  // second blr and must stay out of the function.
  ASSERT_TRUE(m.Start({0x2C030000, 0x4182000C, kLiR3_1, kBlr, 0x38600002, kBlr, kLiR3_1, kBlr}));
  ::testing::internal::CaptureStderr();  // cmpi and bcx have no emitter here
  GuestFunction* fn = Translate(m, kTranslationSourceListing);
  ::testing::internal::GetCapturedStderr();
  // An instruction without an emitter is logged but does not make the translation fail.
  ASSERT_NE(fn, nullptr);
  // A block starts at the entry, after the conditional branch and at the branch target, which
  // gives three labels. The second blr at 80000014 is the last line.
  EXPECT_EQ(std::string(fn->listings()->source),
            m.module()->ModuleName() + " fn 80000000-80000014 \n"
            "80000000          loc_80000000:\n"
            "80000000 2C030000   cmpi     cr0, 00, r3, 0\n"
            "80000004 4182000C   bcx      cr0, 80000010\n"
            "80000008          loc_80000008:\n"
            "80000008 38600001   addi     r3, 0, 1\n"
            "8000000C 4E800020   blr      \n"
            "80000010          loc_80000010:\n"
            "80000010 38600002   addi     r3, 0, 2\n"
            "80000014 4E800020   blr      \n");
}

TEST_F(PPCTranslatorTest, NoFlagsNoListings) {
  // With this flag on, FormFlags would turn the zero word into 0x1E and listings would be made.
  FLAGS_disassemble_functions = false;
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
  GuestFunction* fn = Translate(m, 0);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->listings(), nullptr);
  EXPECT_FALSE(m.assembler().had_listings);
  EXPECT_EQ(m.assembler().flags, 0u);
}

TEST_F(PPCTranslatorTest, DisassembleFlagAddsListingBits) {
  FLAGS_disassemble_functions = true;
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
  GuestFunction* fn = Translate(m, 0);
  ASSERT_NE(fn, nullptr);
  // The argument is zero, so the four listing bits come from the flag alone: 0x02 + 0x04 + 0x08 +
  // 0x10.
  EXPECT_EQ(m.assembler().flags, 0x1Eu);
  ASSERT_NE(fn->listings(), nullptr);
  EXPECT_NE(fn->listings()->source, nullptr);
  EXPECT_NE(fn->listings()->raw_hir, nullptr);
  EXPECT_NE(fn->listings()->optimized_hir, nullptr);
}

TEST(PPCTranslatorFlags, EachFlagAddsItsBits) {
  // FormFlags asks the debugger one question, KeepsFunctionHIR; the allocation is overridden to
  // make the type complete and answers null.
  struct FakeDebugger : Debugger {
    explicit FakeDebugger(bool keeps) : keeps_hir(keeps) {}
    bool KeepsFunctionHIR() const override { return keeps_hir; }
    void* AllocateTraceData(size_t) override { return nullptr; }
    bool keeps_hir;
  };
  FakeDebugger keeps(true), discards(false);
  // These are the six flags that FormFlags reads. A flag added there has to be added here as well,
  // or its current value leaks into every case.
  bool* const flags[] = {&FLAGS_disassemble_functions, &FLAGS_preserve_hir_disasm,
                         &FLAGS_trace_functions, &FLAGS_trace_function_coverage,
                         &FLAGS_trace_function_references, &FLAGS_trace_function_data};
  bool saved[std::size(flags)];
  // This test does not use the fixture, so it saves the flags itself. The checks in the loop are
  // EXPECT and not ASSERT, so that the restoring loop at the end is reached after a mismatch.
  for (size_t n = 0; n < std::size(flags); ++n) saved[n] = *flags[n];
  struct Case {
    bool* flag;  // the one flag set; null: none
    const Debugger* debugger;
    TranslationFlags in, out;
  } cases[] = {
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0x80000001, 0x80000001},  // other bits pass unchanged
      {&FLAGS_disassemble_functions, nullptr, 0, 0x1E},
      {&FLAGS_preserve_hir_disasm, nullptr, 0, 0},  // only for a debugger that keeps HIR
      {&FLAGS_preserve_hir_disasm, &discards, 0, 0},
      {&FLAGS_preserve_hir_disasm, &keeps, 0, 0x0C},
      {&FLAGS_trace_functions, nullptr, 0, 0x40},
      {&FLAGS_trace_function_coverage, nullptr, 0, 0xC0},
      {&FLAGS_trace_function_references, nullptr, 0x1, 0x141},
      {&FLAGS_trace_function_data, nullptr, 0, 0x240},
  };
  for (const Case& c : cases) {
    // Sets the flag of the case and clears the other five. A null flag matches none, which also
    // switches off preserve_hir_disasm with its default of true.
    for (bool* f : flags) *f = f == c.flag;
    EXPECT_EQ(PPCTranslator::FormFlags(c.in, c.debugger), c.out)
        << std::hex << "in " << c.in << ", case out " << c.out;
  }
  for (size_t n = 0; n < std::size(flags); ++n) *flags[n] = saved[n];
}

TEST_F(PPCTranslatorTest, InvalidAndUnimplementedInstructionsAreMarked) {
  // ori's emitter here does not handle its form.
  ScopedEmitter ori(kOriR0, [](PPCHIRBuilder&, PPCDecodedInstruction&) {
    // The result is passed on, so the builder sees a registered emitter that declines the
    // instruction.
    return InstrEmitUnimplemented("ori");
  });
  TestMachine m;
  ASSERT_TRUE(m.Start({kInvalid, kOriR0, kBlr}));
  GuestFunction* fn = nullptr;
  ::testing::internal::CaptureStderr();
  fn = Translate(m, kTranslationSourceListing | kTranslationRawHIR);
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(fn, nullptr) << "neither stops the translation";
  // The invalid word has no instruction record. The ori has one, and is reported twice: with the
  // emitter's name, and with its address and code.
  EXPECT_NE(log.find("Invalid instruction 80000000 04000000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Unimplemented instruction: cvr::cpu::frontend::InstrEmit_ori\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Unimplemented instr 80000004 60000000 ori\n"), std::string::npos) << log;
  const std::string source = fn->listings()->source;
  EXPECT_NE(source.find("80000000 04000000   ???\n"), std::string::npos) << source;
  const std::string raw = fn->listings()->raw_hir;
  // The search text spans two lines, so the marker has to follow directly after the comment of the
  // invalid word.
  const size_t invalid = raw.find("; 80000000 04000000 ???\n  ; INVALID!\n");
  const size_t unimplemented = raw.find("; UNIMPLEMENTED!\n");
  EXPECT_NE(invalid, std::string::npos) << raw;
  EXPECT_NE(unimplemented, std::string::npos) << raw;
  // A missing comment fails too, because find then answers npos, the largest size_t.
  EXPECT_LT(raw.find("; 80000004 60000000 ori    . r0, r0, 0000h"), unimplemented) << raw;
}

TEST_F(PPCTranslatorTest, BackwardBranchSplitsTheBlockAtItsTarget) {
  struct Case {
    const char* what;
    // 4BFFFFFC as the third word jumps back 4 bytes, from 80000008 to 80000004. 48000000 as the
    // second word has displacement 0 and jumps to itself at 80000004.
    std::vector<uint32_t> words;  // the scan ends at the last word, the jump
    const char* target_comment;
    const char* before;  // the comment that stays in front of the label
  } cases[] = {
      {"into the middle of a block", {kLiR3_1, kAddiR3R3_2, 0x4BFFFFFC}, "; 80000004 38630002",
       "; 80000000 38600001"},
      {"to the jump itself", {kLiR3_1, 0x48000000}, "; 80000004 48000000",
       "; 80000000 38600001"},
  };
  for (const Case& c : cases) {
    TestMachine m;
    ASSERT_TRUE(m.Start(c.words));
    GuestFunction* fn = Translate(m, kTranslationRawHIR);
    ASSERT_NE(fn, nullptr) << c.what;
    // The last word is the end address: three words give + 8, two give + 4.
    EXPECT_EQ(fn->end_address(), kCodeBase + 4 * uint32_t(c.words.size() - 1)) << c.what;
    const std::string raw = fn->listings()->raw_hir;
    const size_t label = raw.find("loc_80000004:\n");
    ASSERT_NE(label, std::string::npos) << c.what << "\n" << raw;
    EXPECT_LT(raw.find(c.before), label) << c.what << "\n" << raw;
    // The 2 is the indentation of a line inside a block. The target's comment is already in the
    // HIR when the branch asks for the label, so the label has to go in ahead of it.
    EXPECT_EQ(raw.find(c.target_comment), label + std::strlen("loc_80000004:\n") + 2)
        << c.what << ": the label goes right in front of the target's comment\n" << raw;
    EXPECT_NE(raw.find("branch loc_80000004"), std::string::npos) << c.what << "\n" << raw;
  }
}

TEST_F(PPCTranslatorTest, BranchToTheFirstInstructionUsesTheEntryLabel) {
  // 0: mflr-free loop head; 4: b 0
  TestMachine m;
  // The branch at 80000004 goes back 4 bytes to the function's first instruction.
  ASSERT_TRUE(m.Start({kLiR3_1, 0x4BFFFFFC}));
  GuestFunction* fn = Translate(m, kTranslationRawHIR);
  ASSERT_NE(fn, nullptr);
  const std::string raw = fn->listings()->raw_hir;
  EXPECT_NE(raw.find("loc_80000000:\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("branch loc_80000000"), std::string::npos) << raw;
  // The text of a label without a name would contain this word.
  EXPECT_EQ(raw.find("label"), std::string::npos) << "every label is named: " << raw;
}

TEST_F(PPCTranslatorTest, BreakOnInstruction) {
  struct Case {
    // The register compared with the break value; a negative number means no condition, so the
    // break is unconditional.
    int32_t gpr;
    // Whether the register is truncated before the compare.
    bool truncate;
    // Looked for after the marker, while absent must not occur anywhere in the dump.
    const char* expect;
    const char* absent;
  } cases[] = {
      {-1, true, "debug_break", "trap_true"},
      {3, true, "truncate", "debug_break"},
      {3, false, "compare_eq", "truncate"},
  };
  for (const Case& c : cases) {
    // Picks the second instruction. The flags are set before the translation because they decide
    // what HIR is emitted; TearDown puts them back.
    FLAGS_break_on_instruction = kCodeBase + 4;
    FLAGS_break_condition_gpr = c.gpr;
    FLAGS_break_condition_value = 5;
    FLAGS_break_condition_truncate = c.truncate;
    TestMachine m;
    ASSERT_TRUE(m.Start({kLiR3_1, kAddiR3R3_2, kBlr}));
    GuestFunction* fn = Translate(m, kTranslationRawHIR);
    ASSERT_NE(fn, nullptr);
    const std::string raw = fn->listings()->raw_hir;
    const size_t mark = raw.find("; --break-on-instruction target\n");
    ASSERT_NE(mark, std::string::npos) << raw;
    EXPECT_LT(raw.find("; 80000004 38630002"), mark) << "after the instruction's comment";
    EXPECT_NE(raw.find(c.expect, mark), std::string::npos) << raw;
    EXPECT_EQ(raw.find(c.absent), std::string::npos) << raw;
    // With a condition the break becomes a trap on the compare's result, and r3 at +56 has to be
    // loaded for it.
    if (c.gpr >= 0) {
      EXPECT_NE(raw.find("trap_true", mark), std::string::npos) << raw;
      EXPECT_NE(raw.find("load_context +56", mark), std::string::npos) << raw;
    }
  }
}

TEST_F(PPCTranslatorTest, ScanFailuresFailTheTranslation) {
  {
    // Runs off the module's end without a return.
    TestMachine m;
    // Neither word returns or branches, so the scan reaches the end of the module.
    ASSERT_TRUE(m.Start({kLiR3_1, kAddiR3R3_2}));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Translate(m, 0), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("PPCFunctionScanner::Scan function at 80000000 runs past the end of "
                       "module image.bin"),
              std::string::npos)
        << log;
    // The scan fails ahead of HIR building and assembly, so the assembler is not called.
    EXPECT_EQ(m.assembler().calls, 0);
    // Asking again must not turn the failed function into an available one.
    EXPECT_EQ(m.cpu()->ObtainFunction(kCodeBase), nullptr) << "and stays unavailable";
  }
  {
    // The first word is zero: nothing to translate.
    TestMachine m;
    // The valid instructions behind the zero word do not help: the first word decides.
    ASSERT_TRUE(m.Start({0, kLiR3_1, kBlr}));
    ::testing::internal::CaptureStderr();
    // The nonzero flag word means that a listings object exists when the scan fails, so this case
    // takes the path that frees it.
    EXPECT_EQ(Translate(m, kTranslationSourceListing), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("PPCFunctionScanner::Scan function at 80000000 has no code"),
              std::string::npos)
        << log;
    EXPECT_EQ(m.assembler().calls, 0);
  }
}

TEST_F(PPCTranslatorTest, AssemblyFailureFailsTheTranslation) {
  TestMachine m;
  ASSERT_TRUE(m.Start({kLiR3_1, kBlr}));
  // Lets each earlier step succeed and makes the last one fail. One recorded call with a null
  // function shows that the assembler's result decides.
  m.assembler().result = false;
  EXPECT_EQ(Translate(m, kTranslationSourceListing), nullptr);
  EXPECT_EQ(m.assembler().calls, 1);
}

// The condition-register helpers. The stored bytes are computed from the
// HIR by a small evaluator of the integer operations the helpers use.
class PPCHIRBuilderCRTest : public ::testing::Test {
 protected:
  // The bits that a value of the type can hold; types not named here, I64 among them, keep all 64.
  static uint64_t Mask(HIRTypeCode type) {
    switch (type) {
      case HIRTypeCode::I8: return 0xFF;
      case HIRTypeCode::I16: return 0xFFFF;
      case HIRTypeCode::I32: return 0xFFFFFFFF;
      default: return ~0ull;
    }
  }
  // The value, or -1 when it depends on something the evaluator lacks.
  int64_t Eval(const hir::HIRValue* v) {
    // Follows definitions back to constants and known context bytes. Since -1 marks an unknown
    // value, a 64-bit value with its top bit set would read as unknown too; the constants in these
    // tests stay below that.
    if (v->IsConstant()) return int64_t(v->constant.u64 & Mask(v->type));
    const hir::HIRInstruction* d = v->def;
    if (!d) return -1;
    auto src = [&](int n) { return Eval(d->Src(n).value); };
    const uint64_t mask = Mask(v->type);
    // Handled ahead of the operand lookup, because its first operand is a context offset and not a
    // value. A byte that the test did not supply is unknown.
    if (d->Is(hir::HIROpcode::LoadContext)) {
      auto it = context_bytes_.find(size_t(d->src1.offset));
      return it == context_bytes_.end() ? -1 : it->second;
    }
    const int64_t a = src(1);
    if (a < 0) return -1;
    // Cut to the source's width and then to the result's: 0x1234 truncated from I32 to I8 gives
    // 0x34.
    if (d->Is(hir::HIROpcode::ZeroExtend) || d->Is(hir::HIROpcode::Truncate)) {
      return int64_t(uint64_t(a) & Mask(d->src1.value->type) & mask);
    }
    // Fetched only now, because the conversions above have a single operand.
    const int64_t b = src(2);
    if (b < 0) return -1;
    if (d->Is(hir::HIROpcode::And)) return a & b;
    if (d->Is(hir::HIROpcode::Or)) return a | b;
    // A left shift is masked afterwards, to drop bits pushed past the width: an I8 0x81 shifted by
    // 1 is 0x102 and becomes 0x02. A right shift is masked before, so that no higher bits move in.
    if (d->Is(hir::HIROpcode::Shl)) return int64_t((uint64_t(a) << b) & mask);
    if (d->Is(hir::HIROpcode::Shr)) return int64_t((uint64_t(a) & mask) >> b);
    return -1;
  }
  // The value stored at each CR byte offset by the HIR.
  std::map<size_t, int> StoredCRBytes() {
    // A later store to the same offset replaces the earlier one, so the map holds the final bytes
    // of straight-line code.
    std::map<size_t, int> bytes;
    for (auto* block = builder_.first_block(); block; block = block->next) {
      for (auto* i = block->instr_head; i; i = i->next) {
        if (!i->Is(hir::HIROpcode::StoreContext)) continue;
        const size_t offset = size_t(i->src1.offset);
        // The condition register takes one byte per bit, 8 fields of 4. Bit k of field n is at
        // 0xA24 + 4n + k, so field 7 starts at 0xA40.
        if (offset < ppc_context::kCR || offset >= ppc_context::kCR + 32) continue;
        bytes[offset] = int(Eval(i->src2.value));
      }
    }
    return bytes;
  }
  // No service is needed, as these tests call the helpers and do not emit a function.
  PPCHIRBuilder builder_{nullptr};
  // What a LoadContext yields in Eval, by offset; filled by the test that reads the register back.
  std::map<size_t, int> context_bytes_;
};

TEST_F(PPCHIRBuilderCRTest, CR0ReflectsTheLow32Bits) {
  // The low 32 bits of 1 << 32 are zero, so eq at 0xA26 is set. A compare of all 64 bits would set
  // gt instead.
  builder_.SetCR0FromResult(builder_.LoadConstantUint64(1ull << 32), true);
  const std::map<size_t, int> expected = {{0xA24, 0}, {0xA25, 0}, {0xA26, 1}, {0xA27, 0}};
  EXPECT_EQ(StoredCRBytes(), expected);
}

TEST_F(PPCHIRBuilderCRTest, CR0SignedAndUnsigned) {
  // As a signed 32-bit number this is -1, which sets lt; the unsigned compare further down sees a
  // large number and sets gt.
  builder_.SetCR0FromResult(builder_.LoadConstantUint64(0xFFFFFFFF), true);
  EXPECT_EQ(StoredCRBytes(), (std::map<size_t, int>{{0xA24, 1}, {0xA25, 0}, {0xA26, 0}, {0xA27, 0}}));
  // Without this, a byte that the second call failed to store would still show the first call's
  // value.
  builder_.Clear();
  builder_.SetCR0FromResult(builder_.LoadConstantUint64(0xFFFFFFFF), false);
  EXPECT_EQ(StoredCRBytes(), (std::map<size_t, int>{{0xA24, 0}, {0xA25, 1}, {0xA26, 0}, {0xA27, 0}}));
}

TEST_F(PPCHIRBuilderCRTest, WriteCRTakesTheFieldsBits) {
  // Field 1 is image bits 27..24 (lt, gt, eq, so); 0x05000000 sets gt and so.
  builder_.WriteCR(1, builder_.LoadConstantUint64(0x05000000));
  EXPECT_EQ(StoredCRBytes(),
            (std::map<size_t, int>{{0xA28, 0}, {0xA29, 1}, {0xA2A, 0}, {0xA2B, 1}}));
  builder_.Clear();
  // Field 7 is the lowest four bits, here 1000, so lt alone is set; the ones in the other fields
  // must not leak in.
  builder_.WriteCR(7, builder_.LoadConstantUint64(0xFFFFFFF8));
  EXPECT_EQ(StoredCRBytes(),
            (std::map<size_t, int>{{0xA40, 1}, {0xA41, 0}, {0xA42, 0}, {0xA43, 0}}));
}

TEST_F(PPCHIRBuilderCRTest, ReadCRThenWriteCRStoresTheSameBytes) {
  for (uint32_t field : {0u, 3u, 7u}) {
    // Bit k of the pattern is byte k of the field. 0x5, 0xA and 0xD read differently backwards, so
    // a reversed bit order in either helper alone would show up.
    for (int pattern : {0x0, 0x5, 0xA, 0xD, 0xF}) {
      builder_.Clear();
      context_bytes_.clear();
      std::map<size_t, int> expected;
      for (uint32_t k = 0; k < 4; ++k) {
        const size_t offset = ppc_context::CRBit(field, k);
        // Supplies the byte that ReadCR loads, so that Eval can follow the value through WriteCR
        // to the store.
        context_bytes_[offset] = (pattern >> k) & 1;
        expected[offset] = (pattern >> k) & 1;
      }
      builder_.WriteCR(field, builder_.ReadCR(field));
      EXPECT_EQ(StoredCRBytes(), expected) << "field " << field << " pattern " << pattern;
    }
  }
}

TEST_F(PPCHIRBuilderCRTest, CR6FromVectorCompareLeavesGtAndSoClear) {
  builder_.SetCR6FromVectorCompare(builder_.LoadContext(ppc_context::VR(5), HIRTypeCode::V128));
  const std::map<size_t, int> bytes = StoredCRBytes();
  // The at calls throw for a missing offset, so this also checks that all four bytes are stored.
  EXPECT_EQ(bytes.at(0xA3D), 0);
  EXPECT_EQ(bytes.at(0xA3F), 0);
  // lt and eq depend on the vector, whose contents the evaluator does not know, so -1 shows that
  // they are computed and not constant.
  EXPECT_EQ(bytes.at(0xA3C), -1);
  EXPECT_EQ(bytes.at(0xA3E), -1);
}

}  // namespace
}  // namespace cvr::cpu::frontend
