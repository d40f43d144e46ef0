/*
 * Checks the disassembler's text against fixed instruction words. The first test runs a table of
 * words through LookupInstructionRecord and DisassemblePPC and compares the whole string, spaces
 * included; the second covers an instruction with no record. The third walks the record tables
 * themselves and formats each nonzero opcode word, so it also reaches records the table has no row
 * for. It checks little more than the leading mnemonic, so wrong operands show up in the first
 * test alone.
 */
#include "calvora/cpu/frontend/ppc_disasm.h"

#include <gtest/gtest.h>

#include "calvora/cpu/frontend/ppc_instr.h"

namespace cvr::cpu::frontend {
namespace {

// One case: an instruction word, the address it is taken to stand at, and the exact text expected.
struct Row {
  uint32_t word;
  // Matters for relative branches, whose printed target is worked out from it.
  uint32_t address;
  // Padding is part of the expectation: the mnemonic fills eight columns, a record dot takes the
  // eighth, and operands follow after a space. A longer mnemonic pushes its operands to the right.
  const char* text;
};

// The high bit tells relative targets from absolute ones: 48000102h prints 00000100, where a
// relative branch from here would print 80000100.
constexpr uint32_t kBase = 0x80000000;

// Operand numbers mostly differ within a word, so that swapped fields show. Some rows probe split
// fields: in 78830A8Ah the shift is 1 plus 32 from a separate bit, printed as 33, and in 108028CFh
// vD is 4 plus 96, printed as v100.
const Row kRows[] = {
    // Generic and bare forms.
    {0x44000002, kBase, "sc       ???"},
    {0xFC221938, kBase, "fmsubx   ???"},
    {0x7C6028CE, kBase, "lvx      ???"},  // the table's lvx entry is the generic one
    {0x100003C6, kBase, "vcmpbfp  ???"},
    {0x7C0006AC, kBase, "eieio   "},
    // Floating point, with the record-form suffix.
    {0xFC201018, kBase, "frspx    f1, f2"},
    {0xFC201019, kBase, "frspx  . f1, f2"},
    {0xFC221824, kBase, "fdivx    f1, f2, f3"},
    {0xFC2200F2, kBase, "fmulx    f1, f2, f3"},
    {0xEC2200F2, kBase, "fmulsx   f1, f2, f3"},
    {0xFC22193A, kBase, "fmaddx   f1, f2, f3, f4"},
    {0xFC821800, kBase, "fcmpu    cr1, f2, f3"},
    // Indexed and displacement loads and stores, rA 0 printed as 0 where the form says so.
    {0x7C64286E, kBase, "lwzux    r3, r4, r5"},
    {0x7C60286E, kBase, "lwzux    r3, r0, r5"},
    {0x7C60282E, kBase, "lwzx     r3, 0, r5"},
    {0x7C64282E, kBase, "lwzx     r3, r4, r5"},
    {0x7C242C6E, kBase, "lfsux    f1, r4, r5"},
    {0x7C202C2E, kBase, "lfsx     f1, 0, r5"},
    {0x7C242C2E, kBase, "lfsx     f1, r4, r5"},
    {0x1C64FFFE, kBase, "mulli    r3, r4, -2"},
    {0x38600005, kBase, "addi     r3, 0, 5"},
    {0x3861FFF8, kBase, "addi     r3, r1, -8"},
    {0xC4240010, kBase, "lfsu     f1, r4, 16"},
    {0xC820FFFC, kBase, "lfd      f1, 0, -4"},
    {0xC8410008, kBase, "lfd      f2, r1, 8"},
    {0xF821FF91, kBase, "stdu     r1, r1, -112"},
    {0xE8600008, kBase, "ld       r3, 0, 8"},
    {0xE861FFF8, kBase, "ld       r3, r1, -8"},
    {0xE8610006, kBase, "lwa      r3, r1, 4"},
    {0x7C6029CE, kBase, "stvx     v3, 0, r5"},
    {0x7C6429CE, kBase, "stvx     v3, r4, r5"},
    {0x7C642C0E, kBase, "lvlx     v3, r4, r5"},
    {0x108028CF, kBase, "lvx128   v100, 0, r5"},
    {0x108428CF, kBase, "lvx128   v100, r4, r5"},
    // Traps.
    {0x0C830010, kBase, "twi      r3"},
    {0x7C832008, kBase, "tw       r3, r4"},
    // Integer arithmetic: OE prints "o", Rc alone picks the width.
    {0x7C642A14, kBase, "addx     r3, r4, r5"},
    {0x7C642A15, kBase, "addx   . r3, r4, r5"},
    {0x7C642E14, kBase, "addx    o r3, r4, r5"},
    {0x7C642E15, kBase, "addx   o. r3, r4, r5"},
    {0x7C6400D0, kBase, "negx     r3, r4"},
    {0x7C6404D1, kBase, "negx   o. r3, r4"},
    // Logical.
    {0x7C642B78, kBase, "orx      r4, r3, r5"},
    {0x7C642B79, kBase, "orx    . r4, r3, r5"},
    {0x60831234, kBase, "ori    . r3, r4, 1234h"},
    {0x7083000F, kBase, "andix  . r3, r4, 000Fh"},
    {0x7C830034, kBase, "cntlzwx  r3, r4"},
    {0x7C830035, kBase, "cntlzwx. r3, r4"},
    // Synchronisation and cache.
    {0x7C0004AC, kBase, "hwsync   00"},
    {0x7C2004AC, kBase, "lwsync   01"},
    {0x7C4004AC, kBase, "sync     02"},
    {0x7C0018AC, kBase, "dcbf     r0, r3"},
    {0x7C2018AC, kBase, "dcbfl    r0, r3"},
    {0x7C4418AC, kBase, "dcbf.RESERVED r4, r3"},
    {0x7C6418AC, kBase, "dcbflp   r4, r3"},
    {0x7C001FEC, kBase, "dcbz     0, r3"},
    {0x7C041FEC, kBase, "dcbz     r4, r3"},
    // Branches.
    {0x4BFFFFF0, kBase + 16, "b        80000000"},
    {0x48000009, kBase, "bl       80000008"},
    {0x48000102, kBase, "b        00000100"},
    {0x4BFFFF02, kBase, "b        FFFFFF00"},
    {0x4182000C, kBase, "bcx      cr0, 8000000C"},
    {0x4200FFF8, kBase + 16, "bcx      ctr, 80000008"},
    {0x40850021, kBase, "bcx      lr, cr1, 80000020"},
    {0x40850022, kBase, "bcx      cr1, 00000020"},
    {0x40010008, kBase, "bcx      ctr, cr0, 80000008"},
    {0x4E800420, kBase, "bcctrx   ctr"},
    {0x4E800421, kBase, "bcctrx   lr, ctr"},
    {0x4D860420, kBase, "bcctrx   cr1, ctr"},
    {0x4E800020, kBase, "blr      "},
    {0x4E800021, kBase, "bclr     "},
    {0x4D820020, kBase, "bclr     cr0, "},
    {0x4E000020, kBase, "bclr     ctr, "},
    // System registers.
    {0x7C600026, kBase, "mfcr     r3, cr"},
    {0x7C0802A6, kBase, "mfspr    r0, lr"},
    {0x7C6902A6, kBase, "mfspr    r3, ctr"},
    {0x7C6102A6, kBase, "mfspr    r3, xer"},
    {0x7C7F42A6, kBase, "mfspr    r3, ???"},
    {0x7C6903A6, kBase, "mtspr    ctr, r3"},
    {0x7C6C42E6, kBase, "mftb     r3, tb"},
    {0x7C6000A6, kBase, "mfmsr    r3"},
    {0x7C600124, kBase, "mtmsr    r3, 0"},
    {0x7DA10164, kBase, "mtmsrd   r13, 1"},
    {0x7DB00164, kBase, "mtmsrd   r13, 0"},
    // Compares.
    {0x7FA32000, kBase, "cmp      cr7, 01, r3, r4"},
    {0x2C03FFFF, kBase, "cmpi     cr0, 00, r3, -1"},
    {0x2883FFFF, kBase, "cmpli    cr1, 00, r3, FFFFFFFF"},
    {0x28830010, kBase, "cmpli    cr1, 00, r3, 10"},
    // Rotates and shifts.
    {0x78830020, kBase, "rldicl   r3, r4, 0, 32"},
    {0x78830021, kBase, "rldicl . r3, r4, 0, 32"},
    {0x788326E4, kBase, "rldicr   r3, r4, 4, 59"},
    {0x78830FA8, kBase, "sldi     r3, r4, 1, 62"},
    {0x78830A8A, kBase, "rldic    r3, r4, 33, 10"},
    {0x7883000C, kBase, "rldimi   r3, r4, 0, 0"},
    {0x78832810, kBase, "rldcl    r3, r4, 5, 0"},
    {0x78832812, kBase, "rldcr    r3, r4, 5, 0"},
    {0x78830014, kBase, ""},  // no such selector
    {0x5483103A, kBase, "rlwinmx  r3, r4, 2, 0, 29"},
    {0x5483103B, kBase, "rlwinmx. r3, r4, 2, 0, 29"},
    {0x5C83283E, kBase, "rlwnmx   r3, r4, r5, 0, 31"},
    {0x7C832E70, kBase, "srawix   r3, r4, 5"},
    {0x7C830E76, kBase, "sradix   r3, r4, 33"},
    {0x7C830E77, kBase, "sradix . r3, r4, 33"},
    // AltiVec.
    {0x1022180A, kBase, "vaddfp   v1, v2, v3"},
    {0x1022192B, kBase, "vperm    v1, v2, v3, v4"},
    {0x102F120C, kBase, "vspltb   v1, v2, 0F"},
    {0x1027124C, kBase, "vsplth   v1, v2, 07"},
    {0x1033128C, kBase, "vspltw   v1, v2, 13"},
    {0x103F030C, kBase, "vspltisb v1, FFFFFFFF"},
    {0x1023030C, kBase, "vspltisb v1, 03"},
    {0x1025034C, kBase, "vspltish v1, 0005"},
    {0x1030038C, kBase, "vspltisw v1, FFFFFFF0"},
    // 128-register forms.
    {0x18403372, kBase, "vrfin128 v2, v70"},
    {0x18E3A231, kBase, "vcfpsxws128 v7, v52, 03h"},
    {0x17E0001E, kBase, "vaddfp128 v127, v0, v64"},
    {0x142218D0, kBase, "vmaddfp128 v1, v2, v1, v3"},
    {0x14221940, kBase, "vperm128 v1, v2, v3, v5"},
    {0x182413D0, kBase, "vpermwi128 v1, v2, E4"},
    {0x182817D0, kBase, "vrlimi128 v1, v2, 08, 03"},
    {0x10221A50, kBase, "vsldoi128 v1, v2, v3, 09"},
};

// Rows go through the real lookup, so a word that finds the wrong record fails here too, by its
// mnemonic.
TEST(PPCDisasm, EveryFormatterPrintsItsPattern) {
  for (const Row& row : kRows) {
    // The members are record, address and word, whereas a Row begins with the word.
    PPCDecodedInstruction i{LookupInstructionRecord(row.word), row.address, row.word};
    // ASSERT ends the test at the first word without a record and leaves later rows unchecked,
    // while a text mismatch below lets the loop go on.
    ASSERT_NE(i.record, nullptr) << std::hex << row.word;
    // A new buffer for each row, since DisassemblePPC appends.
    TextBuffer out(64);
    DisassemblePPC(i, out);
    // std::hex prints the failing word in the notation of the table.
    EXPECT_STREQ(out.text(), row.text) << std::hex << row.word;
  }
}

// The record is set to null by hand rather than looked up, so the result does not depend on some
// word being absent from the tables.
TEST(PPCDisasm, NoRecordPrintsQuestionMarks) {
  PPCDecodedInstruction i{nullptr, kBase, 0};
  TextBuffer out(64);
  DisassemblePPC(i, out);
  EXPECT_STREQ(out.text(), "???");
}

// Guards the records as a group: a new record with no formatter, or with one that prints another
// name, fails here without needing a row of its own.
TEST(PPCDisasm, EveryReachableRecordPrintsItsMnemonic) {
  // Each record's own opcode word must print without touching anything
  // outside the record (the rotate group prints its selector's name).
  size_t n = 0;
  const PPCRecordArray* arrays = GetPPCRecordArrays(&n);
  for (size_t a = 0; a < n; ++a) {
    for (size_t r = 0; r < arrays[a].count; ++r) {
      const PPCInstructionRecord& rec = arrays[a].records[r];
      // Entries with a zero opcode word are passed over, as they are in BindEmitters.
      if (!rec.opcode) continue;
      ASSERT_NE(rec.formatter, nullptr) << rec.mnemonic;
      // The opcode word itself serves as the instruction to print.
      PPCDecodedInstruction i{&rec, kBase, rec.opcode};
      TextBuffer out(64);
      DisassemblePPC(i, out);
      const std::string text = out.text();
      const std::string name = rec.mnemonic;
      // The group's own name is not printed: the selector bits of its opcode word lead to rldicl.
      if (name == "rld") {
        EXPECT_EQ(text.rfind("rldicl", 0), 0u) << text;
      } else if (name == "bx" || name == "bclrx" || name == "sync") {
        // These print a name other than the record's, such as b for bx, blr or bclr for bclrx and
        // hwsync for sync, so a prefix test would fail; they are held to printing something.
        EXPECT_FALSE(text.empty());
      } else {
        // rfind with position 0 tries a match at the start alone, so this is a prefix test, and
        // padding or operands after the name do not matter.
        EXPECT_EQ(text.rfind(name, 0), 0u) << name << ": " << text;
      }
    }
  }
}

}  // namespace
}  // namespace cvr::cpu::frontend
