/*
 * Runs ScanFunctionExtent and FindFunctionBlocks over short lists of PowerPC words and compares
 * the results with tables of expected answers. VectorCode serves the words as if a module began at
 * kStart, so no guest memory or machine is needed. Both tables give expected positions as word
 * indices, which the loops turn into addresses as kStart + 4 * index.
 */
#include "calvora/cpu/frontend/ppc_scanner.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace cvr::cpu::frontend {
namespace {

constexpr uint32_t kStart = 0x82000000;

// Encodings used below.
constexpr uint32_t kMflrR0 = 0x7C0802A6;
constexpr uint32_t kLiR3_1 = 0x38600001;  // addi r3, 0, 1
constexpr uint32_t kLiR3_2 = 0x38600002;
constexpr uint32_t kAddiR3R3_1 = 0x38630001;
constexpr uint32_t kCmpwiR3_0 = 0x2C030000;
constexpr uint32_t kBlr = 0x4E800020;
constexpr uint32_t kBctrl = 0x4E800421;
constexpr uint32_t kBeqlr = 0x4D820020;
constexpr uint32_t kInvalid = 0x04000000;  // primary opcode 1: no record
// The offset is in bytes from the branch itself, not from the next word. The mask keeps the 26-bit
// displacement and clears the two low flag bits: B(-4) gives 0x4BFFFFFC, a jump to the word
// before.
uint32_t B(int32_t offset) { return 0x48000000 | (uint32_t(offset) & 0x03FFFFFC); }
uint32_t Bl(int32_t offset) { return B(offset) | 1; }
// A conditional branch has only a 16-bit displacement field, and the mask keeps a negative offset
// from spilling into the condition bits above it. Beq(12) gives 0x4182000C and lands three words
// on.
uint32_t Beq(int32_t offset) { return 0x41820000 | (uint32_t(offset) & 0xFFFC); }
uint32_t Bne(int32_t offset) { return 0x40820000 | (uint32_t(offset) & 0xFFFC); }

// Words at kStart; everything else lies outside the module.
class VectorCode : public PPCCodeSource {
 public:
  VectorCode(std::vector<uint32_t> words, std::set<uint32_t> known = {})
      : words_(std::move(words)), known_(std::move(known)) {}
  // An address inside a word is rounded down, so kStart + 6 reads words_[1]. On false *word is
  // left untouched.
  bool ReadWord(uint32_t address, uint32_t* word) const override {
    if (address < kStart || (address - kStart) / 4 >= words_.size()) return false;
    *word = words_[(address - kStart) / 4];
    return true;
  }
  bool IsKnownFunction(uint32_t address) const override { return known_.count(address) != 0; }

 private:
  std::vector<uint32_t> words_;
  std::set<uint32_t> known_;
};

struct ExtentCase {
  const char* what;
  std::vector<uint32_t> words;
  std::set<uint32_t> known;
  // An absolute address, unlike end below; 0 means no known end.
  uint32_t bound;
  PPCScanResult result;
  uint32_t end;  // word index of the last word, when kOk
};

TEST(PPCScanner, FunctionExtent) {
  // In the second case Beq(12) at word 1 reaches word 4, so the blr at word 3 lies before a
  // pending target and the scan goes on to the blr at word 5. Known addresses are built the same
  // way: kStart + 4 + 0x20 is the target of the B(0x20) at word 1.
  const ExtentCase cases[] = {
      {"leaf ends at its blr", {kLiR3_1, kBlr, kLiR3_2, kBlr}, {}, 0, PPCScanResult::kOk, 1},
      {"forward conditional branch keeps the first blr inside",
       {kCmpwiR3_0, Beq(12), kLiR3_1, kBlr, kLiR3_2, kBlr, kLiR3_1, kBlr},
       {}, 0, PPCScanResult::kOk, 5},
      {"thunk: no mflr, first block jumps away", {kLiR3_1, B(0x100), kLiR3_2, kBlr}, {}, 0,
       PPCScanResult::kOk, 1},
      {"with mflr a forward jump is followed",
       {kMflrR0, B(8), kLiR3_1, kBlr, kLiR3_2, kBlr}, {}, 0, PPCScanResult::kOk, 3},
      {"backward jump past every branch target ends the function",
       {kMflrR0, kLiR3_1, kAddiR3R3_1, B(-4), kLiR3_2, kBlr}, {}, 0, PPCScanResult::kOk, 3},
      {"backward jump with a conditional branch beyond it goes on",
       {kMflrR0, kCmpwiR3_0, Beq(12), B(-4), kLiR3_1, kLiR3_2, kBlr, kBlr}, {}, 0,
       PPCScanResult::kOk, 6},
      {"jump to a known function ends it",
       {kMflrR0, B(0x20), kLiR3_1, kBlr}, {kStart + 4 + 0x20}, 0, PPCScanResult::kOk, 1},
      {"conditional branch to a known function is not followed",
       {kMflrR0, Bne(12), kBlr, kLiR3_1, kBlr}, {kStart + 4 + 12}, 0, PPCScanResult::kOk, 2},
      {"bl, bctrl and conditional returns only end blocks",
       {kMflrR0, Bl(0x100), kBctrl, kBeqlr, kLiR3_1, kBlr, kBlr}, {}, 0, PPCScanResult::kOk, 5},
      {"a word without record is carried along", {kInvalid, kLiR3_1, kBlr}, {}, 0,
       PPCScanResult::kOk, 2},
      {"zero word ends the function at the word before", {kLiR3_1, kLiR3_2, 0, kBlr}, {}, 0,
       PPCScanResult::kOk, 1},
      {"a known end bounds the scan", {kLiR3_1, kLiR3_2, kLiR3_1, kBlr}, {}, kStart + 4,
       PPCScanResult::kOk, 1},
      {"first word zero: nothing to translate", {0, kLiR3_1, kBlr}, {}, 0, PPCScanResult::kEmpty,
       0},
      {"running off the module's end fails", {kLiR3_1, kLiR3_2}, {}, 0,
       PPCScanResult::kOutsideModule, 0},
      {"a forward branch past the module's end fails",
       {kMflrR0, Beq(0x40), kBlr, kLiR3_1, kBlr}, {}, 0, PPCScanResult::kOutsideModule, 0},
  };
  for (const ExtentCase& c : cases) {
    VectorCode code(c.words, c.known);
    // A marker value that shows whether the scan wrote to end; the failing cases require it
    // unchanged.
    uint32_t end = 0xDEADBEEF;
    const PPCScanResult result = ScanFunctionExtent(code, kStart, c.bound, &end);
    EXPECT_EQ(result, c.result) << c.what;
    if (c.result == PPCScanResult::kOk) {
      EXPECT_EQ(end, kStart + 4 * c.end) << c.what;
    } else {
      EXPECT_EQ(end, 0xDEADBEEFu) << c.what << ": end must be left alone";
    }
  }
}

struct BlocksCase {
  const char* what;
  std::vector<uint32_t> words;
  std::vector<std::pair<uint32_t, uint32_t>> blocks;  // word indices, inclusive
};

TEST(PPCScanner, BasicBlocks) {
  // In the third case the zero at word 1 lies between blocks and is left out, while the zero at
  // word 3 does not split the open block, so one range from 2 to 5 is expected.
  const BlocksCase cases[] = {
      {"branches close blocks",
       {kCmpwiR3_0, Beq(12), kLiR3_1, kBlr, kLiR3_2, kBlr},
       {{0, 1}, {2, 3}, {4, 5}}},
      {"calls and conditional returns close blocks",
       {kMflrR0, Bl(0x100), kBctrl, kBeqlr, kLiR3_1, kBlr},
       {{0, 1}, {2, 2}, {3, 3}, {4, 5}}},
      {"zero words belong to no block", {kBlr, 0, kLiR3_1, 0, kLiR3_2, kBlr}, {{0, 0}, {2, 5}}},
      {"an open block closes at the end", {kLiR3_1, kBlr, kLiR3_2, kLiR3_1}, {{0, 1}, {2, 3}}},
      {"a word without record opens a block", {kBlr, kInvalid, kBlr}, {{0, 0}, {1, 2}}},
  };
  for (const BlocksCase& c : cases) {
    VectorCode code(c.words);
    // The end passed is the address of the last word, not one past it: six words give kStart + 20.
    // A case needs at least one word, or size() - 1 would wrap.
    const auto blocks =
        FindFunctionBlocks(code, kStart, kStart + 4 * uint32_t(c.words.size() - 1));
    std::vector<PPCBlockRange> expected;
    for (auto [a, b] : c.blocks) expected.push_back({kStart + 4 * a, kStart + 4 * b});
    EXPECT_EQ(blocks, expected) << c.what;
  }
}

}  // namespace
}  // namespace cvr::cpu::frontend
