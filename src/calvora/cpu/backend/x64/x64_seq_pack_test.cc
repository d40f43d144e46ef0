/*
 * Runs the Pack and Unpack instructions as generated x64 code and compares whole 128-bit results.
 * One table drives single instructions with known inputs and outputs, a second test feeds Pack's
 * result straight into Unpack inside one function, and a third asks for flag combinations that
 * must be refused. The flags value carries the format and, for the integer formats, also the
 * signedness, saturation or the half to read. Each test builds its own harness from the Boolean
 * parameter and needs it ready before running anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calvora/cpu/backend/x64/x64_test_harness.h"
#include "calvora/cpu/backend/x64/x64_vector_test_values.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIROpcode;
using testing::HaswellSettingName;
using testing::HaswellSettingTest;
using testing::InstructionHarness;
using testing::Reg;
using testing::TestOperand;
using testing::V;
using testing::W;
using T = hir::HIRTypeCode;


// 3.0 + n * 2^-22.
constexpr uint32_t Biased(int32_t n) { return uint32_t(0x40400000 + n); }
// Bits of 1.0f. It is also the base of an unpacked color element: byte n comes back as kOne + n,
// so 0x80 gives 0x3F800080.
constexpr uint32_t kOne = 0x3F800000;
const vec128_s kZero = W(0, 0, 0, 0);
// Pack inputs: halfwords and words on both sides of each saturation bound,
// and a second source of counting halfwords.
const vec128_s kHalfwordsToPack = W(0x012CFED4, 0x0005FFFF, 0x007F0080, 0x80007FFF);
// Traced to halfwords: 0x00012345 keeps 0x2345 modulo, but saturates to 0x7FFF signed and 0xFFFF
// unsigned. 0xFFFF8000 is -32768, which just fits a signed halfword, becomes 0 going signed to
// unsigned, and 0xFFFF when read as unsigned.
const vec128_s kWordsToPack = W(0x00012345, 0xFFFF8000, 0x00007FFF, 0x80000000);
// Each halfword fits in a byte, so the rows using it expect plain 0x01 to 0x08, and a wrong byte
// there points at placement: the second source fills the last two result words.
const vec128_s kCountingHalfwords = W(0x00010002, 0x00030004, 0x00050006, 0x00070008);

struct PackCase {
  const char* what;
  HIROpcode op;
  // The low bits pick the format, 0 to 6. In the rows for formats 5 and 6, 0x8000 is set for the
  // saturating packs and clear for the modulo ones, and 0x1000 makes Unpack read the left half.
  uint16_t flags;
  // One operand for Unpack, two for Pack.
  std::vector<TestOperand> sources;
  vec128_s expected;
};

// Worked row, 10-10-10-2: 600 clamps to 511 (0x1FF), the NaN becomes -512 (0x200), -5 is 0x3FB and
// 2 stays 2, so 2 << 30 | 0x3FB << 20 | 0x200 << 10 | 0x1FF gives 0xBFB801FF. There the first
// element takes the lowest bits, while in color the fourth takes the top byte and the first three
// follow it in order.
const PackCase kCases[] = {
    {"color", HIROpcode::Pack, 0,
     {V(W(Biased(0x11), Biased(0x22), Biased(0x33), Biased(0x44)), 0), V(kZero, 1)},
     W(0, 0, 0, 0x44112233)},
    {"color clamps below 3.0 and above 255", HIROpcode::Pack, 0,
     {V(W(kOne, Biased(0x1000), 0xC0000000, Biased(0xFF)), 0), V(kZero, 1)},
     W(0, 0, 0, 0xFF00FF00)},
    {"color unpacks to 1.0 + n * 2^-23", HIROpcode::Unpack, 0, {V(W(0, 0, 0, 0x80FF0000), 0)},
     W(kOne + 0xFF, kOne, kOne, kOne + 0x80)},
    {"two halves", HIROpcode::Pack, 1, {V(W(kOne, 0xC0000000, 0, 0), 0), V(kZero, 1)},
     W(0, 0, 0, 0x3C00C000)},
    {"two halves: too large is the largest half, infinity stays", HIROpcode::Pack, 1,
     {V(W(0x49742400, 0x7F800000, 0, 0), 0), V(kZero, 1)}, W(0, 0, 0, 0x7BFF7C00)},
    {"two halves unpack with z 0 and w 1", HIROpcode::Unpack, 1,
     {V(W(0, 0, 0, 0x3C007C00), 0)}, W(kOne, 0x7F800000, 0, kOne)},
    {"four halves", HIROpcode::Pack, 2,
     {V(W(kOne, 0x40000000, 0x40400000, 0x40800000), 0), V(kZero, 1)},
     W(0, 0, 0x42004400, 0x3C004000)},
    {"four halves unpack", HIROpcode::Unpack, 2, {V(W(0, 0, 0x42004400, 0x3C00C000), 0)},
     W(0x40400000, 0x40800000, kOne, 0xC0000000)},
    // With or without the host's conversion instructions, a NaN stays a NaN,
    // quieted, with the top bits of its payload.
    {"two halves: NaNs quieted", HIROpcode::Pack, 1,
     {V(W(0x7F800001, 0xFFC12345, 0, 0), 0), V(kZero, 1)}, W(0, 0, 0, 0x7E00FE09)},
    {"four halves: NaNs quieted", HIROpcode::Pack, 2,
     {V(W(0x7FFFFFFF, 0x7F802000, 0xFF800001, kOne), 0), V(kZero, 1)},
     W(0, 0, 0xFE003C00, 0x7FFF7E01)},
    {"two halves unpack NaNs quieted", HIROpcode::Unpack, 1, {V(W(0, 0, 0, 0x7C01FE00), 0)},
     W(0x7FC02000, 0xFFC00000, 0, kOne)},
    {"four halves unpack NaNs quieted", HIROpcode::Unpack, 2,
     {V(W(0, 0, 0x7D00FC00, 0x7C017BFF), 0)}, W(0x7FE00000, 0xFF800000, 0x7FC02000, 0x477FE000)},
    {"two shorts clamp to -32767", HIROpcode::Pack, 3,
     {V(W(Biased(-1), kOne, 0, 0), 0), V(kZero, 1)}, W(0, 0, 0, 0xFFFF8001)},
    {"two shorts unpack", HIROpcode::Unpack, 3, {V(W(0, 0, 0, 0xFFFF0001), 0)},
     W(Biased(-1), Biased(1), 0, kOne)},
    {"10-10-10-2 clamps, a NaN is -512", HIROpcode::Pack, 4,
     {V(W(Biased(600), 0x7FC00000, Biased(-5), Biased(2)), 0), V(kZero, 1)},
     W(0, 0, 0, 0xBFB801FF)},
    {"10-10-10-2 unpacks sign-extended fields", HIROpcode::Unpack, 4,
     {V(W(0, 0, 0, 0xBFB801FF), 0)}, W(Biased(511), Biased(-512), Biased(-5), Biased(2))},
    {"bytes from halfwords, signed saturating", HIROpcode::Pack, 0x8005,
     {V(kHalfwordsToPack, 0), V(kZero, 1)},
     W(0x7F8005FF, 0x7F7F807F, 0, 0)},
    {"bytes from halfwords, signed to unsigned", HIROpcode::Pack, 0xC005,
     {V(kHalfwordsToPack, 0), V(kZero, 1)},
     W(0xFF000500, 0x7F8000FF, 0, 0)},
    {"bytes from halfwords, unsigned saturating", HIROpcode::Pack, 0xE005,
     {V(kHalfwordsToPack, 0), V(kCountingHalfwords, 1)},
     W(0xFFFF05FF, 0x7F80FFFF, 0x01020304, 0x05060708)},
    {"bytes from halfwords, modulo", HIROpcode::Pack, 0x6005,
     {V(kHalfwordsToPack, 0), V(kCountingHalfwords, 1)},
     W(0x2CD405FF, 0x7F8000FF, 0x01020304, 0x05060708)},
    {"halfwords from words, modulo", HIROpcode::Pack, 0x6006,
     {V(kWordsToPack, 0), V(W(1, 2, 3, 4), 1)},
     W(0x23458000, 0x7FFF0000, 0x00010002, 0x00030004)},
    {"halfwords from words, signed saturating", HIROpcode::Pack, 0x8006,
     {V(kWordsToPack, 0), V(W(1, 2, 3, 4), 1)},
     W(0x7FFF8000, 0x7FFF8000, 0x00010002, 0x00030004)},
    {"halfwords from words, signed to unsigned", HIROpcode::Pack, 0xC006,
     {V(kWordsToPack, 0), V(W(1, 2, 3, 4), 1)},
     W(0xFFFF0000, 0x7FFF0000, 0x00010002, 0x00030004)},
    {"halfwords from words, unsigned saturating", HIROpcode::Pack, 0xE006,
     {V(kWordsToPack, 0), V(W(1, 2, 3, 4), 1)},
     W(0xFFFFFFFF, 0x7FFFFFFF, 0x00010002, 0x00030004)},
    {"halfwords from the left bytes", HIROpcode::Unpack, 0x1005,
     {V(W(0x80017FFF, 0x00000000, 1, 2), 0)}, W(0xFF800001, 0x007FFFFF, 0, 0)},
    {"halfwords from the right bytes", HIROpcode::Unpack, 0x0005,
     {V(W(0, 0, 0x80017FFF, 0x01020304), 0)}, W(0xFF800001, 0x007FFFFF, 0x00010002, 0x00030004)},
    {"words from the left halfwords", HIROpcode::Unpack, 0x1006,
     {V(W(0x80000001, 0x7FFFFFFF, 5, 6), 0)}, W(0xFFFF8000, 1, 0x7FFF, 0xFFFFFFFF)},
    {"words from the right halfwords", HIROpcode::Unpack, 0x0006,
     {V(W(5, 6, 0x80000001, 0x7FFFFFFF), 0)}, W(0xFFFF8000, 1, 0x7FFF, 0xFFFFFFFF)},
};

class PackSequenceTest : public HaswellSettingTest {};

TEST_P(PackSequenceTest, EveryFormat) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  for (const PackCase& c : kCases) {
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, c.flags, T::V128, 2, c.sources);
    // A row without a result ends the test here, since the next line dereferences it.
    ASSERT_TRUE(result.has_value());
    testing::ExpectWords(*result, c.expected);
  }
}

// unpack(pack(v)) gives v back for values the format holds; the four-half
// form comes back with its word pairs exchanged, as its layout puts them.
TEST_P(PackSequenceTest, RoundTrips) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // One flags value serves both directions. Types 1 and 3 hold two elements, so their inputs
  // already have the z 0 and w 1 that Unpack supplies. In type 2, 0x477FE000 is 65504, the largest
  // half, and 0x38800000 is 2^-14, the least normal one.
  const struct {
    uint16_t type;
    vec128_s value;
    vec128_s back;
  } kTrips[] = {
      {1, W(0x3FC00000, 0xC1200000, 0, kOne), W(0x3FC00000, 0xC1200000, 0, kOne)},
      {2, W(0x3FC00000, 0xC1200000, 0x477FE000, 0x38800000),
       W(0x477FE000, 0x38800000, 0x3FC00000, 0xC1200000)},
      {3, W(Biased(-32767), Biased(32767), 0, kOne), W(Biased(-32767), Biased(32767), 0, kOne)},
      {4, W(Biased(100), Biased(-100), Biased(511), Biased(3)),
       W(Biased(100), Biased(-100), Biased(511), Biased(3))},
  };
  for (const auto& trip : kTrips) {
    SCOPED_TRACE(trip.type);
    auto result = harness.Run({V(trip.value, 0)}, [&](hir::HIRBuilder& b, const auto& values) {
      hir::HIRValue* packed = InstructionHarness::NewRegisterValue(b, T::V128, 1);
      // Both instructions sit in one function, so Unpack takes its source from the register Pack
      // wrote. The input, the packed value and the final value have registers 0, 1 and 2.
      hir::HIRInstruction* pack = b.AppendInstruction(HIROpcode::Pack, trip.type, packed);
      pack->SetSrc1(values[0]);
      pack->SetSrc2(InstructionHarness::NewConstant(b, T::V128, kZero));
      hir::HIRValue* back = InstructionHarness::NewRegisterValue(b, T::V128, 2);
      b.AppendInstruction(HIROpcode::Unpack, trip.type, back)->SetSrc1(packed);
      return back;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result == trip.back);
  }
}

TEST_P(PackSequenceTest, UnhandledFormsFailTheFunction) {
  InstructionHarness harness(GetParam());
  ASSERT_TRUE(harness.ready());
  // 0x4005 and 0x0006 are the table's 0xC005 and 0x8006 without bit 0x8000, the Unpack forms
  // 0x3005 and 0x2006 have bit 0x2000 set, and 7 and 15 name no format of the table.
  const struct {
    HIROpcode op;
    uint16_t flags;
  } kRefused[] = {
      {HIROpcode::Unpack, 0x3005}, {HIROpcode::Unpack, 0x2006}, {HIROpcode::Pack, 0x4005},
      {HIROpcode::Pack, 0x0006},   {HIROpcode::Pack, 7},        {HIROpcode::Unpack, 15},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.flags);
    std::vector<TestOperand> sources = {V(kZero, 0)};
    // Pack gets its second source here too, so that the flags, and not an absent operand, are what
    // is refused.
    if (c.op == HIROpcode::Pack) sources.push_back(V(kZero, 1));
    EXPECT_FALSE(harness.RunInstruction(c.op, c.flags, T::V128, 2, sources).has_value());
  }
}

// Runs each test with the parameter false and true; the expected bits are the same for both
// settings.
INSTANTIATE_TEST_SUITE_P(Flags, PackSequenceTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
