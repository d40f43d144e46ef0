// Sequences that depend on their neighbours: zero extensions after code
// that already zero-extends, compares that reuse the flags of the compare
// before them, branches on the flags of the compare that made their
// condition, the carry of an add taken from the host's add, and context
// fields read or changed where their user is. Each case also puts
// something in between that breaks the shortcut.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "calvora/cpu/backend/x64/x64_test_harness.h"

namespace cvr::cpu::backend::x64 {
namespace {

using namespace testing;  // the harness
using T = hir::HIRTypeCode;
using hir::HIRLabel;

constexpr size_t kResult = InstructionHarness::kResultOffset;

// The value, given the host register `reg` of its bank.
HIRValue* In(HIRValue* value, int reg) {
  value->reg_index = reg;
  return value;
}

class SequencePairsTest : public HaswellSettingTest {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<InstructionHarness>(GetParam());
    ASSERT_TRUE(harness_->ready());
  }
  std::unique_ptr<InstructionHarness> harness_;
};

// What the register of a narrower value holds above it decides whether a
// zero extension in the same register may emit nothing: an I32 truncation
// in place leaves the upper half, a byte load into a register that held
// something else does not.
TEST_P(SequencePairsTest, ZeroExtensionInPlaceSeesTheWholeRegister) {
  const uint64_t wide = 0xFFFFFFFF89ABCDEFull;
  auto truncated = harness_->Run({Reg(T::I64, wide, 1)}, [](HIRBuilder& b, const Values& s) {
    HIRValue* low = In(b.Truncate(s[0], T::I32), 1);
    HIRValue* zero = In(b.ZeroExtend(low, T::I64), 1);
    b.StoreContext(kResult + 8, In(b.SignExtend(In(b.Truncate(zero, T::I32), 1), T::I64), 2));
    return zero;
  });
  ASSERT_TRUE(truncated.has_value());
  EXPECT_EQ(truncated->u64[0], 0x89ABCDEFull);
  EXPECT_EQ(truncated->u64[1], 0xFFFFFFFF89ABCDEFull);

  harness_->scratch()[5] = 0x9C;
  const uint64_t byte_address = harness_->scratch_address() + 5;
  for (T type : {T::I32, T::I64}) {
    SCOPED_TRACE(int(type));
    auto loaded = harness_->Run(
        {Reg(T::I64, wide, 3), Reg(T::I64, byte_address, 0)}, [&](HIRBuilder& b, const Values& s) {
          // The load takes the register the first source leaves.
          b.StoreContext(kResult + 8, s[0]);
          HIRValue* byte = In(b.Load(s[1], T::I8), 3);
          return In(b.ZeroExtend(byte, type), 3);
        });
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(Low(*loaded, type == T::I32 ? 4 : 8), 0x9Cu);
  }

  // A 32-bit add leaves its register zero-extended; a shift by a count of
  // zero, which the host may leave undone, and a truncation into another
  // register are extended the same way. A 64-bit sum that is only truncated
  // (an address) is done in 32 bits; one with another use is not.
  const struct {
    const char* what;
    std::function<HIRValue*(HIRBuilder&, const Values&)> low;
    uint64_t expected;
    uint64_t stored = 0;  // at kResult + 8, when not 0
  } narrow[] = {
      {"add", [](HIRBuilder& b, const Values& s) { return In(b.Add(s[1], s[1]), 1); }, 2},
      {"address sum",
       [](HIRBuilder& b, const Values& s) {
         return In(b.Truncate(In(b.Add(s[0], b.LoadConstantInt64(0x10)), 2), T::I32), 2);
       },
       0x89ABCDFF},
      {"address sum in place",
       [](HIRBuilder& b, const Values& s) {
         return In(b.Truncate(In(b.Add(s[0], s[0]), 0), T::I32), 0);
       },
       0x13579BDE},
      {"sum also stored",
       [](HIRBuilder& b, const Values& s) {
         HIRValue* sum = In(b.Add(s[0], b.LoadConstantInt64(0x10)), 2);
         b.StoreContext(kResult + 8, sum);
         return In(b.Truncate(sum, T::I32), 2);
       },
       0x89ABCDFF, 0xFFFFFFFF89ABCDFFull},
      {"shift by 32",
       [](HIRBuilder& b, const Values& s) {
         return In(b.Shl(In(b.Truncate(s[0], T::I32), 0), b.LoadConstantInt8(32)), 0);
       },
       0x89ABCDEF},
      {"truncation elsewhere",
       [](HIRBuilder& b, const Values& s) { return In(b.Truncate(s[0], T::I32), 2); }, 0x89ABCDEF},
  };
  // The extension in the same register, or into another one with its
  // store right behind it (which may then store the source's register).
  for (const auto& n : narrow) {
    for (bool same : {true, false}) {
      SCOPED_TRACE(::testing::Message() << n.what << (same ? " in place" : " elsewhere"));
      auto extended = harness_->Run(
          {Reg(T::I64, wide, 0), Reg(T::I32, 0x80000001, 1)}, [&](HIRBuilder& b, const Values& s) {
            HIRValue* low = n.low(b, s);
            return In(b.ZeroExtend(low, T::I64), same ? low->reg_index : 3);
          });
      ASSERT_TRUE(extended.has_value());
      EXPECT_EQ(extended->u64[0], n.expected);
      if (n.stored) {
        EXPECT_EQ(extended->u64[1], n.stored);
      }
    }
  }
}

struct CompareRow {
  const char* what;
  TestOperand a, b;
  uint8_t lt, gt, eq;  // signed for integers
};

// Three compares of the same operands, as a condition field takes them; the
// second pair has an add between its compares, which changes the flags.
TEST_P(SequencePairsTest, AdjacentComparesOfTheSameOperands) {
  const CompareRow rows[] = {
      {"I32 less", Reg(T::I32, 0x80000000, 0), Reg(T::I32, 1, 1), 1, 0, 0},
      {"I32 equal", Reg(T::I32, 7, 0), Reg(T::I32, 7, 1), 0, 0, 1},
      {"I32 constant second", Reg(T::I32, 5, 0), Const(T::I32, 0xFFFFFFFF), 0, 1, 0},
      {"I32 constant first", Const(T::I32, 0), Reg(T::I32, 0x7FFFFFFF, 1), 1, 0, 0},
      {"I32 zero constant", Reg(T::I32, 0xFFFFFFFF, 1), Const(T::I32, 0), 1, 0, 0},
      {"I64 greater", Reg(T::I64, 1ull << 40, 0), Reg(T::I64, 3, 1), 0, 1, 0},
      {"I8 signed bytes", Reg(T::I8, 0x7F, 1), Reg(T::I8, 0x80, 0), 0, 1, 0},
      {"F64 less", Reg(T::F64, F64Bits(-1.0), 0), Reg(T::F64, F64Bits(2.0), 1), 1, 0, 0},
      {"F64 equal zeros", Reg(T::F64, F64Bits(-0.0), 0), Reg(T::F64, F64Bits(0.0), 1), 0, 0, 1},
      {"F64 NaN", Reg(T::F64, F64Bits(std::nan("")), 2), Reg(T::F64, F64Bits(1.0), 3), 0, 0, 0},
      {"F32 greater", Reg(T::F32, F32Bits(3.0f), 4), Reg(T::F32, F32Bits(-3.0f), 5), 0, 1, 0},
  };
  for (const CompareRow& r : rows) {
    SCOPED_TRACE(r.what);
    auto result = harness_->Run({r.a, r.b}, [&](HIRBuilder& b, const Values& s) {
      auto store = [&](size_t at, HIRValue* v, int reg) {
        b.StoreContext(kResult + at, In(v, reg));
      };
      store(0, b.CompareSLT(s[0], s[1]), 2);
      store(1, b.CompareSGT(s[0], s[1]), 3);
      store(2, b.CompareEQ(s[0], s[1]), 4);
      store(3, b.CompareEQ(s[0], s[1]), 2);
      store(4, b.CompareSGT(s[0], s[1]), 3);
      store(5, b.CompareSLT(s[0], s[1]), 4);
      // Flags made by something else in between.
      HIRValue* other = In(b.Neg(In(b.LoadContext(kResult + 15, T::I8), 4)), 4);
      store(6, b.CompareSGT(s[0], s[1]), 2);
      b.StoreContext(kResult + 8, other);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    const uint8_t expected[7] = {r.lt, r.gt, r.eq, r.eq, r.gt, r.lt, r.gt};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(result->u8[n], expected[n]) << "compare " << n;
  }
}

// A branch on a compare's result takes the compare's flags when nothing in
// between changed them, and tests the result otherwise: after a negation,
// after a compare of other operands, after a truth test of another value.
TEST_P(SequencePairsTest, BranchesOnTheFlagsOfTheirCompare) {
  constexpr uint8_t kFellThrough = 1, kJumped = 2;
  enum Between { kStores, kNeg, kOtherCompare, kOtherTest };
  const struct {
    TestOperand a, b;
    bool greater;
  } operands[] = {
      {Reg(T::I32, 0xFFFFFFFF, 0), Reg(T::I32, 1, 1), false},
      {Reg(T::I32, 2, 0), Const(T::I32, 1), true},
      {Reg(T::F64, F64Bits(2.0), 0), Reg(T::F64, F64Bits(1.0), 1), true},
      {Reg(T::F64, F64Bits(std::nan("")), 0), Reg(T::F64, F64Bits(1.0), 1), false},
  };
  for (const auto& o : operands) {
    for (Between between : {kStores, kNeg, kOtherCompare, kOtherTest}) {
      for (bool on_true : {true, false}) {
        SCOPED_TRACE(::testing::Message() << o.greater << " " << between << " " << on_true);
        const std::vector<TestOperand> sources = {o.a, o.b, Reg(T::I32, 0, 2)};
        auto result = harness_->Run(sources, [&](HIRBuilder& b, const Values& s) {
          HIRValue* greater = In(b.CompareSGT(s[0], s[1]), 3);
          b.StoreContext(kResult + 8, greater);
          if (between == kNeg) {
            b.StoreContext(kResult + 12, In(b.Neg(s[2]), 4));
          } else if (between == kOtherCompare) {
            b.StoreContext(kResult + 12, In(b.CompareEQ(s[2], s[2]), 4));
          } else if (between == kOtherTest) {
            b.StoreContext(kResult + 12, In(b.IsTrue(s[2]), 4));
          }
          HIRLabel* taken = b.CreateLabel();
          HIRLabel* end = b.CreateLabel();
          if (on_true) {
            b.BranchTrue(greater, taken);
          } else {
            b.BranchFalse(greater, taken);
          }
          b.StoreContext(kResult, InstructionHarness::NewConstant(b, T::I8, Bits(kFellThrough)));
          b.Branch(end);
          b.PlaceLabel(taken);
          b.StoreContext(kResult, InstructionHarness::NewConstant(b, T::I8, Bits(kJumped)));
          b.PlaceLabel(end);
          return nullptr;
        });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->u8[0], o.greater == on_true ? kJumped : kFellThrough);
        EXPECT_EQ(result->u8[8], o.greater);
      }
    }
  }
}

// carry = compare_ugt b, (not a): the carry out of a + b in 32 bits, with
// the `not` in a's register or another; with another use of the `not` its
// value must still be there.
TEST_P(SequencePairsTest, CarryOfAddFromTheNotAndCompare) {
  const struct {
    uint32_t a, b;
    bool constant_b;
  } rows[] = {
      {0xFFFFFFFF, 1, true},  {0xFFFFFFFF, 0, true},         {0x80000000, 0x80000000, false},
      {0x7FFFFFFF, 0x80000000, false}, {1, 0xFFFFFFFF, true}, {0, 0, false},
  };
  for (const auto& r : rows) {
    for (int use = 0; use < 3; ++use) {
      const bool other_use = use == 1, elsewhere = use == 2;
      SCOPED_TRACE(::testing::Message() << std::hex << r.a << " + " << r.b << " " << use);
      TestOperand b = r.constant_b ? Const(T::I32, r.b) : Reg(T::I32, r.b, 1);
      auto result = harness_->Run({Reg(T::I32, r.a, 0), b}, [&](HIRBuilder& hb, const Values& s) {
        HIRValue* inverted = In(hb.Not(s[0]), elsewhere ? 3 : 0);
        HIRValue* carry = In(hb.CompareUGT(s[1], inverted), 2);
        if (other_use) hb.StoreContext(kResult + 8, inverted);
        return carry;
      });
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->u8[0], uint64_t(r.a) + r.b > 0xFFFFFFFFull);
      if (other_use) {
        EXPECT_EQ(result->u32[2], ~r.a);
      }
    }
  }
}

// Context fields that their user reads from memory: widened as loaded,
// operated on in place (also as the field itself), and a compare's result
// set straight into its byte. A store to the field in between keeps each
// read where it was.
TEST_P(SequencePairsTest, ContextFieldsReadByTheirUser) {
  constexpr size_t kField = offsetof(GuestContext, v) + 5 * sizeof(vec128_s);
  constexpr uint64_t kOld = 0xFFFFFFFF80000005ull;
  auto field = [](HIRBuilder& b, T type) { return In(b.LoadContext(kField, type), 1); };
  const struct {
    const char* what;
    std::function<void(HIRBuilder&, const Values&)> build;
    uint64_t result, field;
  } cases[] = {
      {"sign extension of the low word",
       [&](HIRBuilder& b, const Values&) {
         HIRValue* low = In(b.Truncate(field(b, T::I64), T::I32), 1);
         b.StoreContext(kResult, In(b.SignExtend(low, T::I64), 2));
       },
       0xFFFFFFFF80000005ull, kOld},
      {"zero extension after a store to the field",
       [&](HIRBuilder& b, const Values&) {
         HIRValue* old = field(b, T::I64);
         b.StoreContext(kField, InstructionHarness::NewConstant(b, T::I64, Bits(7)));
         b.StoreContext(kResult, In(b.ZeroExtend(In(b.Truncate(old, T::I32), 1), T::I64), 2));
       },
       0x80000005ull, 7},
      {"subtract in place from a register",
       [&](HIRBuilder& b, const Values& s) {
         b.StoreContext(kResult, In(b.Sub(s[0], field(b, T::I64)), 0));
       },
       0x10 - kOld, kOld},
      {"add on the field",
       [&](HIRBuilder& b, const Values&) {
         b.StoreContext(kField, In(b.Add(field(b, T::I64), b.LoadConstantInt64(-6)), 2));
       },
       0xCDCDCDCDCDCDCDCDull, kOld - 6},
      {"xor on the field with a register",
       [&](HIRBuilder& b, const Values& s) {
         b.StoreContext(kField, In(b.Xor(s[0], field(b, T::I64)), 2));
       },
       0xCDCDCDCDCDCDCDCDull, kOld ^ 0x10},
      {"sub on the field with a store to it in between",
       [&](HIRBuilder& b, const Values&) {
         HIRValue* old = field(b, T::I64);
         b.StoreContext(kField, InstructionHarness::NewConstant(b, T::I64, Bits(100)));
         b.StoreContext(kField, In(b.Sub(old, b.LoadConstantInt64(1)), 2));
       },
       0xCDCDCDCDCDCDCDCDull, kOld - 1},
      {"compare into the field's byte, a store to it in between",
       [&](HIRBuilder& b, const Values& s) {
         HIRValue* less = In(b.CompareSLT(s[0], b.LoadConstantInt64(0x20)), 2);
         b.StoreContext(kField, InstructionHarness::NewConstant(b, T::I8, Bits(9)));
         b.StoreContext(kField, less);
         b.StoreContext(kResult, In(b.CompareSGT(s[0], b.LoadConstantInt64(0x20)), 3));
       },
       0xCDCDCDCDCDCDCD00ull, (kOld & ~0xFFull) | 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TestOperand> sources = {Reg(T::I64, 0x10, 0)};
    X64Function* function = harness_->Compile(sources, [&](HIRBuilder& b, const Values& s) {
      c.build(b, s);
      return nullptr;
    });
    ASSERT_NE(function, nullptr);
    harness_->context().v[5] = Bits(kOld);
    const vec128_s result = harness_->Execute(function);
    EXPECT_EQ(result.u64[0], c.result);
    EXPECT_EQ(harness_->context().v[5].u64[0], c.field);
  }
}

// An operation on a context field changes the flags: a branch on a compare
// made before it tests the compare's result.
TEST_P(SequencePairsTest, OperationOnAFieldEndsTheFlagsOfACompare) {
  constexpr size_t kField = offsetof(GuestContext, v) + 6 * sizeof(vec128_s);
  for (uint64_t a : {1ull, 5ull}) {
    SCOPED_TRACE(a);
    auto result = harness_->Run({Reg(T::I64, a, 0)}, [](HIRBuilder& b, const Values& s) {
      HIRValue* small = In(b.CompareULT(s[0], b.LoadConstantInt64(3)), 2);
      b.StoreContext(kResult + 8, small);
      HIRValue* counter = In(b.LoadContext(kField, T::I64), 3);
      b.StoreContext(kField, In(b.Sub(counter, b.LoadConstantInt64(1)), 3));
      HIRLabel* taken = b.CreateLabel();
      b.BranchTrue(small, taken);
      b.StoreContext(kResult, InstructionHarness::NewConstant(b, T::I8, Bits(1)));
      b.PlaceLabel(taken);
      return nullptr;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->u8[0], a < 3 ? testing::kResultFill : 1);
  }
}

// A guest address left in eax by one access serves the next access to the
// same address value; whatever else writes eax in between, or another
// address, makes the store compute its own.
TEST_P(SequencePairsTest, AddressInEaxServesTheNextAccess) {
  const uint32_t base = harness_->scratch_address();
  enum Between { kNothing, kSubIntoItsSecondSource, kVectorConstantStore, kOtherAddress };
  for (Between between : {kNothing, kSubIntoItsSecondSource, kVectorConstantStore, kOtherAddress}) {
    SCOPED_TRACE(between);
    std::memset(harness_->scratch(), 0, 16);
    harness_->scratch()[3] = 0x41;  // unswapped: the host word 0x41000000
    auto result = harness_->Run(
        {Reg(T::I64, base, 0), Reg(T::I64, base + 8, 1), Reg(T::I32, 3, 2)},
        [&](HIRBuilder& b, const Values& s) {
          HIRValue* word = In(b.Load(s[0], T::I32), 3);
          HIRValue* value = In(b.Add(word, b.LoadConstantInt32(0x100)), 3);
          if (between == kSubIntoItsSecondSource) {
            b.StoreContext(kResult + 8, In(b.Sub(b.LoadConstantInt32(10), s[2]), 2));
          } else if (between == kVectorConstantStore) {
            vec128_s pattern = Bits(0x0123456789ABCDEFull, 0x1111111122222222ull);
            b.StoreContext(kResult, InstructionHarness::NewConstant(b, T::V128, pattern));
          }
          b.Store(between == kOtherAddress ? s[1] : s[0], value);
          return nullptr;
        });
    ASSERT_TRUE(result.has_value());
    const uint32_t stored_at = between == kOtherAddress ? 8 : 0;
    EXPECT_EQ(harness_->scratch()[stored_at + 3], 0x41);
    EXPECT_EQ(harness_->scratch()[stored_at + 1], 0x01);
    if (between == kSubIntoItsSecondSource) {
      EXPECT_EQ(result->u32[2], 7u);
    }
  }
}

// A loop of one block keeps 64-bit fields in host registers from turn to
// turn: each is loaded on the way in, read, changed, operated on in place
// and stored back when the loop falls through, where the rest of the block
// reads it. A field also reached at another width stays in the context. The
// loop is entered by a branch or by falling in.
TEST_P(SequencePairsTest, LoopKeepsFieldsInRegisters) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), sum = slot(8), last = slot(9), mixed = slot(10), step = slot(11);
  for (bool branch_in : {false, true}) {
    SCOPED_TRACE(branch_in);
    X64Function* function = harness_->Compile({}, [&](HIRBuilder& b, const Values&) {
      HIRLabel* loop = b.CreateLabel();
      if (branch_in) b.Branch(loop);
      b.PlaceLabel(loop);
      HIRValue* c = In(b.LoadContext(count, T::I64), 0);
      HIRValue* s = In(b.LoadContext(sum, T::I64), 1);
      b.StoreContext(sum, In(b.Add(s, c), 1));
      b.StoreContext(last, c);
      // sum of the steps, on the field: load, add, store back
      HIRValue* k = In(b.LoadContext(step, T::I64), 2);
      b.StoreContext(step, In(b.Add(k, b.LoadConstantInt64(3)), 2));
      // The most used field, but its second byte is read on its own too.
      for (int twice = 0; twice < 2; ++twice) {
        HIRValue* word = In(b.LoadContext(mixed, T::I64), 4);
        b.StoreContext(mixed, In(b.Add(word, b.LoadConstantInt64(0x100)), 4));
      }
      HIRValue* byte = In(b.LoadContext(mixed + 1, T::I8), 3);
      b.StoreContext(mixed + 1, In(b.Add(byte, b.LoadConstantInt8(1)), 3));
      HIRValue* next = In(b.Sub(c, b.LoadConstantInt64(1)), 0);
      b.StoreContext(count, next);
      b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
      b.StoreContext(kResult, In(b.Add(In(b.LoadContext(sum, T::I64), 1),
                                       In(b.LoadContext(step, T::I64), 2)), 1));
      return nullptr;
    });
    ASSERT_NE(function, nullptr);
    GuestContext& context = harness_->context();
    context.v[7] = Bits(0x100000005ull);  // the loop tests the low word
    context.v[8] = Bits(1000);
    context.v[9] = Bits(7);
    context.v[10] = Bits(0x11223344);
    context.v[11] = Bits(10);
    const vec128_s result = harness_->Execute(function);
    EXPECT_EQ(context.v[7].u64[0], 0x100000000ull);
    EXPECT_EQ(context.v[8].u64[0], 1000 + 5 * 0x100000000ull + 15);
    EXPECT_EQ(context.v[9].u64[0], 0x100000001ull);
    EXPECT_EQ(context.v[10].u64[0], 0x11223344ull + 15 * 0x100);
    EXPECT_EQ(context.v[11].u64[0], 25u);
    EXPECT_EQ(result.u64[0], context.v[8].u64[0] + 25);
  }
}

// A counter as a decrement-and-branch keeps it: the field is changed in its
// register, and the new value, which the sum and the branch read after the
// store, is copied out for them.
TEST_P(SequencePairsTest, LoopCounterChangedInItsRegister) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), sum = slot(8);
  X64Function* function = harness_->Compile({}, [&](HIRBuilder& b, const Values&) {
    HIRLabel* loop = b.CreateLabel();
    b.PlaceLabel(loop);
    HIRValue* next = In(b.Sub(In(b.LoadContext(count, T::I64), 0), b.LoadConstantInt64(1)), 0);
    b.StoreContext(count, next);
    HIRValue* s = In(b.LoadContext(sum, T::I64), 1);
    b.StoreContext(sum, In(b.Add(s, next), 1));
    b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
    return nullptr;
  });
  ASSERT_NE(function, nullptr);
  GuestContext& context = harness_->context();
  context.v[7] = Bits(0x700000004ull);  // the branch tests the low word
  context.v[8] = Bits(100);
  harness_->Execute(function);
  EXPECT_EQ(context.v[7].u64[0], 0x700000000ull);
  EXPECT_EQ(context.v[8].u64[0], 100 + 4 * 0x700000000ull + 3 + 2 + 1);
}

// Float and vector fields too, in xmm3-xmm5, unless something in the loop
// needs those: a constant that operand loading puts there, a host call. A
// double kept in a register reads back as from memory, upper lane zero: a
// store of a register whose upper lane is set does not make the next
// turn's truth test of the field true.
TEST_P(SequencePairsTest, LoopKeepsFloatAndVectorFields) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), value = slot(8), sum = slot(9), vector = slot(10), truth = slot(11);
  const vec128_s pattern = Bits(0x0F0F0F0F0F0F0F0Full, 0x00FF00FF00FF00FFull);
  enum Extra { kNothing, kMaterialisedConstant, kHostCall };
  for (Extra extra : {kNothing, kMaterialisedConstant, kHostCall}) {
    SCOPED_TRACE(extra);
    // The upper-lane source: a vector register seen as a double.
    const std::vector<TestOperand> sources = {Reg(T::V128, Bits(0, 0x1234), 9)};
    X64Function* function = harness_->Compile(sources, [&](HIRBuilder& b, const Values&) {
      HIRLabel* loop = b.CreateLabel();
      b.PlaceLabel(loop);
      HIRValue* c = In(b.LoadContext(count, T::I64), 0);
      HIRValue* x = In(b.LoadContext(value, T::F64), 0);
      b.StoreContext(truth, In(b.IsTrue(x), 1));
      b.StoreContext(value, InstructionHarness::NewRegisterValue(b, T::F64, 9));
      HIRValue* s = In(b.LoadContext(sum, T::F64), 1);
      b.StoreContext(sum, In(b.Add(s, b.LoadConstantFloat64(1.0)), 1));
      HIRValue* v = In(b.LoadContext(vector, T::V128), 2);
      b.StoreContext(vector,
                     In(b.Xor(v, InstructionHarness::NewConstant(b, T::V128, pattern)), 2));
      if (extra == kMaterialisedConstant) {
        // is_true takes no constant: operand loading puts it into xmm3.
        HIRValue* test = In(b.NewValue(T::I8), 2);
        b.AppendInstruction(HIROpcode::IsTrue, 0, test)
            ->SetSrc1(InstructionHarness::NewConstant(b, T::F64, F64Bits(2.0)));
        b.StoreContext(truth + 1, test);
      } else if (extra == kHostCall) {
        b.StoreContext(slot(12), In(b.Pow2(In(b.LoadContext(slot(12), T::F64), 3)), 3));
      }
      HIRValue* next = In(b.Sub(c, b.LoadConstantInt64(1)), 0);
      b.StoreContext(count, next);
      b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
      return nullptr;
    });
    ASSERT_NE(function, nullptr);
    GuestContext& context = harness_->context();
    context.v[7] = Bits(3);
    context.v[8] = F64Bits(5.0);
    context.v[9] = F64Bits(0.5);
    context.v[10] = Bits(0x1111111111111111ull, 0x2222222222222222ull);
    context.v[11] = Bits(0xFFFF);
    context.v[12] = F64Bits(1.0);
    harness_->Execute(function);
    EXPECT_EQ(context.v[7].u64[0], 0u);
    EXPECT_EQ(context.v[8].u64[0], 0u);
    EXPECT_EQ(context.v[9].f64[0], 3.5);
    EXPECT_EQ(context.v[10].u64[0], 0x1111111111111111ull ^ pattern.u64[0]);
    EXPECT_EQ(context.v[10].u64[1], 0x2222222222222222ull ^ pattern.u64[1]);
    EXPECT_EQ(context.v[11].u8[0], 0);  // the last turn read 0.0
    if (extra == kMaterialisedConstant) {
      EXPECT_EQ(context.v[11].u8[1], 1);
    }
    if (extra == kHostCall) {
      EXPECT_EQ(context.v[12].f64[0], 16.0);  // 2^(2^(2^1))
    }
  }
}

// A vector multiply-add whose lanes come out at the smallest normal
// magnitude settles them through a host helper, out of line; the helper may
// change xmm3-xmm5, where the loop keeps its other fields.
TEST_P(SequencePairsTest, LoopFieldsOutliveAHostCallInTheLoop) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), product = slot(11), bits = slot(12), sum = slot(13);
  const vec128_s pattern = Bits(0x0F0F0F0F0F0F0F0Full, 0x00FF00FF00FF00FFull);
  X64Function* function = harness_->Compile({}, [&](HIRBuilder& b, const Values&) {
    HIRLabel* loop = b.CreateLabel();
    b.PlaceLabel(loop);
    HIRValue* n = In(b.LoadContext(count, T::I64), 0);
    HIRValue* x = In(b.LoadContext(slot(8), T::V128), 0);
    HIRValue* y = In(b.LoadContext(slot(9), T::V128), 1);
    HIRValue* z = In(b.LoadContext(slot(10), T::V128), 2);
    b.StoreContext(product, In(b.MulAdd(x, y, z), 0));
    HIRValue* v = In(b.LoadContext(bits, T::V128), 0);
    HIRValue* p = In(b.LoadContext(slot(14), T::V128), 1);
    b.StoreContext(bits, In(b.Xor(v, p), 0));
    HIRValue* s = In(b.LoadContext(sum, T::F64), 0);
    HIRValue* one = In(b.LoadContext(slot(15), T::F64), 1);
    b.StoreContext(sum, In(b.Add(s, one), 0));
    HIRValue* next = In(b.Sub(n, b.LoadConstantInt64(1)), 0);
    b.StoreContext(count, next);
    b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
    return nullptr;
  });
  ASSERT_NE(function, nullptr);
  GuestContext& context = harness_->context();
  context.v[7] = Bits(3);
  context.v[8] = Bits(0x2000000020000000ull, 0x2000000020000000ull);  // 2^-63
  context.v[9] = Bits(0x2000000020000000ull, 0x2000000020000000ull);  // 2^-63
  context.v[10] = Bits(0);
  context.v[12] = Bits(0x1111111111111111ull, 0x2222222222222222ull);
  context.v[13] = F64Bits(0.5);
  context.v[14] = pattern;
  context.v[15] = F64Bits(1.0);
  harness_->Execute(function);
  EXPECT_EQ(context.v[7].u64[0], 0u);
  // 2^-63 squared is 2^-126, the smallest normal.
  EXPECT_EQ(context.v[11].u64[0], 0x0080000000800000ull);
  EXPECT_EQ(context.v[11].u64[1], 0x0080000000800000ull);
  EXPECT_EQ(context.v[12].u64[0], 0x1111111111111111ull ^ pattern.u64[0]);
  EXPECT_EQ(context.v[12].u64[1], 0x2222222222222222ull ^ pattern.u64[1]);
  EXPECT_EQ(context.v[13].f64[0], 3.5);
}

// A double constant stored to a field the loop keeps is built through rax,
// where the load before it left its guest address: the store after it
// computes the address again. (The constant's bits are a nearby address, so
// a store through the stale eax lands beside the word instead of on it.)
TEST_P(SequencePairsTest, LoopDoubleConstantStoreEndsTheAddressInEax) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), value = slot(8);
  const uint32_t base = harness_->scratch_address();
  const double nearby = std::bit_cast<double>(uint64_t{base} + 4);
  X64Function* function =
      harness_->Compile({Reg(T::I64, base, 1)}, [&](HIRBuilder& b, const Values& s) {
        HIRLabel* loop = b.CreateLabel();
        b.PlaceLabel(loop);
        HIRValue* c = In(b.LoadContext(count, T::I64), 0);
        HIRValue* word = In(b.Load(s[0], T::I32), 2);
        b.StoreContext(value, b.LoadConstantFloat64(nearby));
        b.Store(s[0], In(b.Add(word, b.LoadConstantInt32(1)), 2));
        HIRValue* next = In(b.Sub(c, b.LoadConstantInt64(1)), 0);
        b.StoreContext(count, next);
        b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
        return nullptr;
      });
  ASSERT_NE(function, nullptr);
  std::memset(harness_->scratch(), 0, 8);
  GuestContext& context = harness_->context();
  context.v[7] = Bits(3);
  context.v[8] = Bits(0);
  harness_->Execute(function);
  uint32_t words[2];
  std::memcpy(words, harness_->scratch(), sizeof(words));
  EXPECT_EQ(words[0], 3u);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(context.v[8].u64[0], uint64_t{base} + 4);
}

// A loop whose only float arithmetic is vector float arithmetic keeps the
// host in non-Java mode from turn to turn: denormal lanes count as zero on
// every turn. With a scalar float add in the loop, that add keeps its
// denormals on every turn; after the loop falls through, so does the next.
// A loop of two blocks turns in non-Java mode through both, and its side
// exit, taken on the first turn or never, clears the mode on the way out.
TEST_P(SequencePairsTest, VectorFloatLoopTurnsInNonJavaMode) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), sum = slot(8), step = slot(9), scalar = slot(10), after = slot(11);
  enum Exit { kNoExit, kFirstTurn, kNever };
  const struct {
    bool scalar_in_loop;
    Exit exit;
  } cases[] = {{false, kNoExit}, {true, kNoExit}, {false, kFirstTurn}, {false, kNever}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scalar_in_loop << " " << c.exit);
    X64Function* function = harness_->Compile({}, [&](HIRBuilder& b, const Values&) {
      HIRLabel* loop = b.CreateLabel();
      HIRLabel* out = b.CreateLabel();
      b.PlaceLabel(loop);
      HIRValue* v = In(b.LoadContext(sum, T::V128), 0);
      HIRValue* d = In(b.LoadContext(step, T::V128), 1);
      b.StoreContext(sum, In(b.VectorAdd(v, d, T::F32), 0));
      if (c.exit != kNoExit) {
        // The count starts at 3; in the second block the sum grows again.
        HIRValue* low = In(b.Truncate(In(b.LoadContext(count, T::I64), 2), T::I32), 2);
        const int32_t exit_at = c.exit == kFirstTurn ? 3 : 0;
        b.BranchTrue(In(b.CompareEQ(low, b.LoadConstantInt32(exit_at)), 2), out);
        HIRValue* w = In(b.LoadContext(sum, T::V128), 0);
        b.StoreContext(sum, In(b.VectorAdd(w, In(b.LoadContext(step, T::V128), 1), T::F32), 0));
      }
      if (c.scalar_in_loop) {
        HIRValue* x = In(b.LoadContext(scalar, T::F64), 2);
        b.StoreContext(scalar, In(b.Add(x, In(b.LoadContext(after, T::F64), 3)), 2));
      }
      HIRValue* next = In(b.Sub(In(b.LoadContext(count, T::I64), 1), b.LoadConstantInt64(1)), 1);
      b.StoreContext(count, next);
      b.BranchTrue(In(b.Truncate(next, T::I32), 1), loop);
      if (c.exit != kNoExit) b.PlaceLabel(out);
      HIRValue* y = In(b.LoadContext(after, T::F64), 2);
      b.StoreContext(after, In(b.Add(y, y), 2));
      return nullptr;
    });
    ASSERT_NE(function, nullptr);
    GuestContext& context = harness_->context();
    context.v[7] = Bits(3);
    context.v[8] = Bits(0);
    context.v[9] = Bits(0x0000000100012345ull, 0x8000000100000010ull);  // denormal lanes
    context.v[10] = Bits(0);
    context.v[11] = Bits(1);  // the least denormal double
    harness_->Execute(function);
    EXPECT_EQ(context.v[7].u64[0], c.exit == kFirstTurn ? 3u : 0u);
    EXPECT_EQ(context.v[8].u64[0], 0u);
    EXPECT_EQ(context.v[8].u64[1], 0u);
    EXPECT_EQ(context.v[10].u64[0], c.scalar_in_loop ? 3u : 0u);
    EXPECT_EQ(context.v[11].u64[0], 2u);
  }
}

// A loop of two blocks keeps its fields through both; a side exit from the
// first block leaves it through code that stores them, on the first turn
// or a later one, and the fall-through after the branch back stores them
// too. A loop whose second block is also entered by a branch from before
// it keeps nothing (that entry would find the fields in the context) and
// still gives the same answers.
TEST_P(SequencePairsTest, LoopSideExitsStoreTheKeptFields) {
  auto slot = [](int n) { return offsetof(GuestContext, v) + n * sizeof(vec128_s); };
  const size_t count = slot(7), sum = slot(8), step = slot(9), enter = slot(10);
  constexpr uint64_t kHigh = 0x900000000ull;  // the loop tests the low word
  constexpr uint8_t kFellThrough = 1, kExited = 2;
  const struct {
    bool enter_second;
    uint32_t exit_at;  // the exit leaves when the count's low word is this
    uint64_t count, sum, step;
    uint8_t path;
  } cases[] = {
      {false, 5, kHigh + 5, 1000 + kHigh + 5, 10, kExited},           // first turn
      {false, 2, kHigh + 2, 1000 + 4 * kHigh + 14, 19, kExited},      // fourth turn
      {false, 0, kHigh, 1000 + 5 * kHigh + 15, 25, kFellThrough},     // never
      {true, 2, kHigh + 2, 1000 + 3 * kHigh + 9, 19, kExited},        // entered in the middle
      {true, 0, kHigh, 1000 + 4 * kHigh + 10, 25, kFellThrough},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enter_second << " " << c.exit_at);
    X64Function* function = harness_->Compile({}, [&](HIRBuilder& b, const Values&) {
      HIRLabel* loop = b.CreateLabel();
      HIRLabel* second = b.CreateLabel();
      HIRLabel* out = b.CreateLabel();
      HIRLabel* end = b.CreateLabel();
      if (c.enter_second) b.BranchTrue(In(b.LoadContext(enter, T::I8), 0), second);
      b.PlaceLabel(loop);
      HIRValue* n = In(b.LoadContext(count, T::I64), 0);
      b.StoreContext(sum, In(b.Add(In(b.LoadContext(sum, T::I64), 1), n), 1));
      HIRValue* low = In(b.Truncate(n, T::I32), 0);
      b.BranchTrue(In(b.CompareEQ(low, b.LoadConstantInt32(c.exit_at)), 2), out);
      if (c.enter_second) b.PlaceLabel(second);
      HIRValue* k = In(b.LoadContext(step, T::I64), 2);
      b.StoreContext(step, In(b.Add(k, b.LoadConstantInt64(3)), 2));
      HIRValue* next = In(b.Sub(In(b.LoadContext(count, T::I64), 0), b.LoadConstantInt64(1)), 0);
      b.StoreContext(count, next);
      b.BranchTrue(In(b.Truncate(next, T::I32), 0), loop);
      for (HIRLabel* way : {static_cast<HIRLabel*>(nullptr), out}) {
        if (way) b.PlaceLabel(way);
        const uint8_t path = way ? kExited : kFellThrough;
        b.StoreContext(kResult, InstructionHarness::NewConstant(b, T::I8, Bits(path)));
        b.StoreContext(kResult + 8, In(b.Add(In(b.LoadContext(sum, T::I64), 1),
                                             In(b.LoadContext(count, T::I64), 2)), 1));
        if (!way) b.Branch(end);
      }
      b.PlaceLabel(end);
      return nullptr;
    });
    ASSERT_NE(function, nullptr);
    GuestContext& context = harness_->context();
    context.v[7] = Bits(kHigh + 5);
    context.v[8] = Bits(1000);
    context.v[9] = Bits(10);
    context.v[10] = Bits(1);
    const vec128_s result = harness_->Execute(function);
    EXPECT_EQ(result.u8[0], c.path);
    EXPECT_EQ(context.v[7].u64[0], c.count);
    EXPECT_EQ(context.v[8].u64[0], c.sum);
    EXPECT_EQ(context.v[9].u64[0], c.step);
    // What the code after each way out reads: the fields as stored.
    EXPECT_EQ(result.u64[1], c.sum + c.count);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, SequencePairsTest, ::testing::Bool(), HaswellSettingName);

}  // namespace
}  // namespace cvr::cpu::backend::x64
