/*
 * Disassembles a short byte sequence with a hand-made source map and compares the whole listing
 * text. The assembler gets a null backend and is never initialised, which suffices because the
 * only member DumpMachineCode uses is the Capstone handle opened by the constructor.
 */
#include "calvora/cpu/backend/x64/x64_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cvr::cpu::backend::x64 {
namespace {

std::string Line(const char* prefix, const uint8_t* at, const char* mnemonic,
                 const char* operands) {
  char text[128];
  std::snprintf(text, sizeof(text), "%s%.8X      %-6s %s\n", prefix,
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)), mnemonic, operands);
  return text;
}

// One entry per instruction at most: entries that share an offset label
// consecutive instructions; lines without an entry start with nine blanks.
TEST(AssemblerListingTest, MarksWhereSourceEntriesStart) {
  // Two one-byte nops, a five-byte mov and a ret start at offsets 0, 1, 2 and 7, so the third map
  // entry falls exactly on the ret.
  static const uint8_t code[] = {0x90, 0x90, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};
  const std::vector<SourceOffsetEntry> map = {
      {0x80000000, 0, 0}, {0x80000004, 1, 0}, {0x80000008, 2, 7}};
  X64Assembler assembler(nullptr);
  TextBuffer out;
  assembler.DumpMachineCode(code, sizeof(code), map, &out);
  std::string expected =
      Line("80000000 ", code, "nop", "") + Line("80000004 ", code + 1, "nop", "") +
      Line("         ", code + 2, "mov", "eax, 1") + Line("80000008 ", code + 7, "ret", "");
  EXPECT_EQ(std::string(out.text()), expected);

  TextBuffer none;
  assembler.DumpMachineCode(code, sizeof(code), {}, &none);
  EXPECT_EQ(none.length(), 0u);
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
