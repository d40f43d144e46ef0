/*
 * Checks the parsers and formatters on their own first, then through GuestContext's assign and
 * match calls. Tables pair texts with expected values, or list texts that must be refused. The
 * refusal tests also check that nothing was written, by marker values in the outputs or by
 * comparing the whole context with an earlier copy. The context tests share a fixture that starts
 * each test with zeroed registers and keeps the mismatch text of the latest match.
 */
#include "calvora/cpu/frontend/testing/register_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "calvora/cpu/guest_context.h"

namespace cvr::cpu::test {
namespace {

struct NameCase {
  const char* name;
  RegisterFile file;
  int index;
};

TEST(RegisterNameTest, Table) {
  // 4294967299 is 2^32 + 3, so an index cut to 32 bits would pass as r3.
  const NameCase cases[] = {
      {"r0", RegisterFile::kGeneral, 0},     {"r31", RegisterFile::kGeneral, 31},
      {"f1", RegisterFile::kFloat, 1},       {"f31", RegisterFile::kFloat, 31},
      {"v0", RegisterFile::kVector, 0},      {"v127", RegisterFile::kVector, 127},
      // Past the end of a file: these would land outside the context.
      {"r32", RegisterFile::kNone, 0},       {"f32", RegisterFile::kNone, 0},
      {"v128", RegisterFile::kNone, 0},      {"r4294967299", RegisterFile::kNone, 0},
      {"r-1", RegisterFile::kNone, 0},       {"r", RegisterFile::kNone, 0},
      {"r3x", RegisterFile::kNone, 0},       {"cr0", RegisterFile::kNone, 0},
      {"lr", RegisterFile::kNone, 0},        {"", RegisterFile::kNone, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterName reg = ParseRegisterName(c.name);
    EXPECT_EQ(reg.file, c.file);
    // The index means nothing without a file, so it is compared for valid names only.
    if (c.file != RegisterFile::kNone) {
      EXPECT_EQ(reg.index, c.index);
    }
  }
}

TEST(RegisterValueTest, GeneralTexts) {
  // Negative rows wrap to 64 bits: -0x10000 is 2^64 - 0x10000, which is 0xFFFFFFFFFFFF0000.
  // -9223372036854775808 is the lowest value that signed 64 bits hold.
  const struct {
    const char* text;
    uint64_t value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"0x10", 0x10},
      {"010", 8},  // leading zero: octal
      {"0xFFFFFFFFFFFFFFFF", ~0ull},
      {"18446744073709551615", ~0ull},
      {"10h", 0x10},  // an h anywhere makes it hexadecimal
      {"FFFFh", 0xFFFF},
      {"-1", ~0ull},
      {"-9223372036854775808", 0x8000000000000000},
      {"-0x10000", 0xFFFFFFFFFFFF0000},
      {"0x10   # a comment", 0x10},
      {"10\t# the high word", 10},  // the h rule is the value's, not the comment's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t value = 0;
    // The result needs its own check: in the "0" row, value would be right even if the parser
    // refused the text.
    EXPECT_TRUE(ParseGeneralValue(c.text, &value));
    EXPECT_EQ(value, c.value);
  }
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself; == on doubles does neither.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(RegisterValueTest, FloatTexts) {
  // In the -2.5 row, -2.5 is -1.25 times 2: sign and exponent give C00, and the fraction .25 gives
  // the 4 after it.
  const struct {
    const char* text;
    uint64_t bits;
  } cases[] = {
      {"1.0", 0x3FF0000000000000},
      {"0x3FF0000000000000", 0x3FF0000000000000},
      {"3FF0000000000000h", 0x3FF0000000000000},
      {"-2.5", 0xC004000000000000},
      {"0x8000000000000000", 0x8000000000000000},  // -0.0 bit for bit
      {"1e300", Bits(1e300)},
      {"4.9e-324", 1},  // the smallest denormal: rounded, not refused
      {"1e-400", 0},
      {"0x7FF8000000000000   # NaN", 0x7FF8000000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 0;
    EXPECT_TRUE(ParseFloatValue(c.text, &value));
    EXPECT_EQ(Bits(value), c.bits);
  }
}

TEST(RegisterValueTest, VectorTexts) {
  vec128_s words = {};
  // Mixes the separators on purpose: comma with blank, comma alone and blank alone, with a comment
  // after the bracket.
  ASSERT_TRUE(ParseVectorValue("[00000001, 89ABCDEF,FFFFFFFF 00000000]  # four", &words));
  EXPECT_EQ(words.u32[0], 0x00000001u);
  EXPECT_EQ(words.u32[1], 0x89ABCDEFu);
  EXPECT_EQ(words.u32[2], 0xFFFFFFFFu);
  EXPECT_EQ(words.u32[3], 0x00000000u);

  vec128_s floats = {};
  // The round bracket selects floats, and 3 shows that an element needs no decimal point.
  ASSERT_TRUE(ParseVectorValue("(1.0, -2.5, 0.5, 3)", &floats));
  EXPECT_EQ(floats.f32[0], 1.0f);
  EXPECT_EQ(floats.f32[1], -2.5f);
  EXPECT_EQ(floats.f32[2], 0.5f);
  EXPECT_EQ(floats.f32[3], 3.0f);
}

// Texts that used to read as some other value: each is refused whole, in
// the check of an annotation as in each parser.
TEST(RegisterValueTest, TextsThatDoNotParseCompletelyAreRefused) {
  // Several rows sit one step past a limit: 18446744073709551616 is 2^64, and -9223372036854775809
  // is one below the lowest signed 64-bit value.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"r3", "0x1FFFFFFFFFFFFFFFFF"},   // more than 64 bits
      {"r3", "18446744073709551616"},
      {"r3", "-9223372036854775809"},    // a negative number below 64 bits
      {"r3", "-18446744073709551615"},
      {"r3", "12abc"},                   // trailing characters
      {"r3", "0x10 5"},
      {"r3", "09"},                      // not octal
      {"r3", "1h0"},                     // the h ends a hexadecimal value
      {"r3", "0x10#comment"},            // a comment stands apart
      {"r3", ""},
      {"r3", "# only a comment"},
      {"f3", "garbage"},                 // not a number
      {"f3", "1.0x"},
      {"f3", "1e400"},                   // beyond the double range
      {"f3", "0x3FF00000000000000"},     // more than 64 bits of pattern
      {"f3", "0X3FF0000000000000"},      // a hexadecimal float, not bits
      {"f3", "-0x3FF0000000000000"},
      {"f3", ""},
      {"v3", "[1, 2"},                   // fewer than four elements
      {"v3", "[1, 2, 3]"},
      {"v3", "[1, 2, 3, 4, 5]"},         // more than four
      {"v3", "[1, 2, 3, 4"},             // no closing bracket
      {"v3", "[1, 2, 3, 4) "},
      {"v3", "[100000000, 0, 0, 0]"},    // a word of more than 32 bits
      {"v3", "[1-2 3 4 5]"},             // elements stand apart
      {"v3", "[1, 2, 3, x]"},
      {"v3", "(1.0, 2.0, 3.0, nonsense)"},
      {"v3", "(1.0, 2.0, 3.0, 1e39)"},   // beyond the float range
      {"v3", "1, 2, 3, 4"},              // no bracket: the first would be lost
      {"v3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    EXPECT_EQ(CheckRegisterText(c.name, c.text), RegisterTextStatus::kBadValue);
    // The 7s are markers: a parser that wrote its output before refusing the text would replace
    // them.
    uint64_t general = 7;
    double fp = 7;
    vec128_s vector = {};
    vector.u32[0] = 7;
    // The first letter of the name picks the parser to call directly; the rows left for the
    // default branch are all vectors.
    switch (c.name[0]) {
      case 'r':
        EXPECT_FALSE(ParseGeneralValue(c.text, &general));
        EXPECT_EQ(general, 7u);
        break;
      case 'f':
        EXPECT_FALSE(ParseFloatValue(c.text, &fp));
        EXPECT_EQ(fp, 7.0);
        break;
      default:
        EXPECT_FALSE(ParseVectorValue(c.text, &vector));
        EXPECT_EQ(vector.u32[0], 7u);
        break;
    }
  }
  // The value would be valid for a general register, so the name alone decides this status.
  EXPECT_EQ(CheckRegisterText("x3", "1"), RegisterTextStatus::kUnknownName);
  EXPECT_EQ(CheckRegisterText("v3", "[1, 2, 3, 4]"), RegisterTextStatus::kValid);
}

TEST(RegisterValueTest, ReportTexts) {
  EXPECT_EQ(FormatGeneralValue(0x1234), "0000000000001234");
  EXPECT_EQ(FormatFloatValue(1.5), "1.500000");
  vec128_s v = {};
  // Elements 1 and 2 stay zero, to show the padding to eight digits and the order from element 0
  // to 3.
  v.u32[0] = 1;
  v.u32[3] = 0xABCDEF01;
  EXPECT_EQ(FormatVectorValue(v), "[00000001, 00000000, 00000000, ABCDEF01]");
}

// Gives each test its own context, with registers at zero until the test sets them, and a buffer
// for the text of a mismatch.
class GuestContextTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<GuestContext>();
    // The tests rely on these zeros: the v5 mismatch text, for one, shows 0 in the elements that
    // were not set.
    std::memset(context_.get(), 0, sizeof(GuestContext));
  }
  bool Match(const char* name, const char* expected) {
    // Marks the buffer so that an empty text afterwards proves that MatchRegisterText cleared it.
    actual_[0] = 'X';
    return GuestContext::MatchRegisterText(context_.get(), name, expected, actual_);
  }
  std::unique_ptr<GuestContext> context_;
  // MatchRegisterText may fill all of kRegisterTextSize, terminator included, so the buffer must
  // not be smaller.
  char actual_[GuestContext::kRegisterTextSize];
};

TEST_F(GuestContextTextTest, AssignedValuesMatchTheirOwnText) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"r3", "0x123456789ABCDEF0"}, {"r31", "-1"},
      {"f1", "1.0"},                {"f31", "0xC004000000000000"},
      {"v0", "[00000001, 00000002, 00000003, 00000004]"},
      {"v127", "(1.0, 2.0, 3.0, 4.0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuestContext::AssignRegisterText(context_.get(), c.name, c.text);
    EXPECT_TRUE(Match(c.name, c.text));
  }
  // Reads the registers directly, because assign and match share their parser, and a mistake
  // common to both would still match.
  EXPECT_EQ(context_->r[3], 0x123456789ABCDEF0u);
  EXPECT_EQ(context_->r[31], ~0ull);
  EXPECT_EQ(context_->v[0].u32[1], 2u);
  EXPECT_EQ(context_->v[127].f32[3], 4.0f);
}

TEST_F(GuestContextTextTest, F1HoldingOneMatchesBitPatternAndDecimal) {
  context_->f[1] = 1.0;
  EXPECT_TRUE(Match("f1", "0x3FF0000000000000"));
  EXPECT_TRUE(Match("f1", "1.0"));
  // This pattern is the next double above 1.0. It must not match, although the report shows the
  // same six decimals as 1.0.
  EXPECT_FALSE(Match("f1", "0x3FF0000000000001"));
  EXPECT_STREQ(actual_, "1.000000");
}

TEST_F(GuestContextTextTest, MismatchesGiveTheActualValueText) {
  context_->r[4] = 0xABC;
  EXPECT_FALSE(Match("r4", "0xABD"));
  EXPECT_STREQ(actual_, "0000000000000ABC");

  // One differing element out of four is enough for a mismatch, and the report shows the whole
  // vector.
  context_->v[5].u32[2] = 7;
  EXPECT_FALSE(Match("v5", "[0, 0, 0, 0]"));
  EXPECT_STREQ(actual_, "[00000000, 00000000, 00000007, 00000000]");
}

TEST_F(GuestContextTextTest, NaNNeverMatches) {
  context_->f[2] = std::nan("");
  // The expected text parses to a NaN too, so the refusal comes from the comparison and not from
  // the text.
  EXPECT_FALSE(Match("f2", "0x7FF8000000000000"));
}

TEST_F(GuestContextTextTest, UnknownNamesChangeNothingAndNeverMatch) {
  auto before = std::make_unique<GuestContext>();
  // A copy of every byte, so a write that landed in some other register would show up as well.
  std::memcpy(before.get(), context_.get(), sizeof(GuestContext));
  for (const char* name : {"r32", "f32", "v128", "r99999", "x1", "cr"}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(GuestContext::AssignRegisterText(context_.get(), name, "0xFFFFFFFFFFFFFFFF"));
    // Fetching the text also ends the capture, so the next name starts a fresh one.
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string("Unrecognized register name: ") + name + "\n");
    // The log is only searched, while standard output must equal the message exactly: a log line
    // holds more than the message.
    EXPECT_NE(log.find(std::string("!> ")), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Unrecognized register name: ") + name), std::string::npos);
    EXPECT_EQ(std::memcmp(before.get(), context_.get(), sizeof(GuestContext)), 0);
    // A zeroed general register would match "0", so a name wrongly taken for one would show here.
    EXPECT_FALSE(Match(name, "0"));
    EXPECT_STREQ(actual_, "");
  }
}

TEST_F(GuestContextTextTest, ValuesThatDoNotParseChangeNothingAndNeverMatch) {
  // These registers hold what a careless reading would give: strtoull returns all ones on
  // overflow, and strtod returns 0 for a text without a number.
  context_->r[3] = 0xFFFFFFFFFFFFFFFF;
  context_->f[3] = 0.0;
  // Taken after the registers are set, or the comparison below would fail on the test's own
  // writes.
  auto before = std::make_unique<GuestContext>();
  std::memcpy(before.get(), context_.get(), sizeof(GuestContext));
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"r3", "0x1FFFFFFFFFFFFFFFFF"},  // would match r3 if cut to 64 bits
      {"f3", "garbage"},               // would match f3 as 0.0
      {"v3", "[0, 0"},                 // would match v3 with the rest as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(GuestContext::AssignRegisterText(context_.get(), c.name, c.text));
    EXPECT_EQ(std::memcmp(before.get(), context_.get(), sizeof(GuestContext)), 0);
    EXPECT_FALSE(Match(c.name, c.text));
  }
}

}  // namespace
}  // namespace cvr::cpu::test
