/*
 * Runs the register allocation pass on small hand-built blocks and compares the whole HIR text
 * afterwards, which pins down register choice, spill stores, reloads and their positions. A table
 * row gives a target, a function that emits instructions and the expected outcome; one
 * parameterized test builds the HIR, allocates it and checks the return value, the error log and
 * the dump. Targets with very few registers force spills within a handful of instructions. A
 * separate test follows the use pointers, which the dump does not show.
 */
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/register_allocation_pass.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::BuildFn;

// The slot number becomes a context offset, which the dumps print in decimal: n = 1 gives 0x20 +
// 8, shown as +40. A call appends a new load and so a new value that wants an integer register.
HIRValue* Reg(HIRBuilder& b, int n) { return b.LoadContext(0x20 + 8 * n, HIRTypeCode::I64); }
void Out(HIRBuilder& b, int n, HIRValue* v) { b.StoreContext(0x20 + 8 * n, v); }

// The target is held by value, so a row can carry its own register counts. The expected text is
// compared even when result is false, because a failed run leaves its partial work in the HIR.
struct AllocCase {
  const char* name;
  backend::TargetDescription target;
  BuildFn build;
  bool result;
  const char* expected;
};

// googletest finds this by argument-dependent lookup and prints a parameter by its name; without
// it, a failure message would show the raw bytes of the struct.
void PrintTo(const AllocCase& c, std::ostream* os) { *os << c.name; }

class RegisterAllocationTest : public ::testing::TestWithParam<AllocCase> {};

TEST_P(RegisterAllocationTest, Allocates) {
  const AllocCase& c = GetParam();
  HIRBuilder builder;
  c.build(builder);
  RegisterAllocationPass pass(c.target);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(c.result, pass.Apply(&builder));
  std::string log = ::testing::internal::GetCapturedStderr();
  // find returns npos when the message is absent, so the right side is true for a quiet run.
  // Success must come without the message and failure must come with it.
  EXPECT_EQ(c.result, log.find("Register allocation failed") == std::string::npos) << log;
  EXPECT_EQ(c.expected, testing::DumpText(builder));
}

const backend::TargetDescription kX64 = testing::MakeTarget();

// The lowest free register is handed out first. In the first case both operands end at the add, so
// gpr0 and gpr1 are free again before the result is placed, and v2 takes gpr0, which v0 has just
// left.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterAllocationTest,
    ::testing::Values(
        AllocCase{"ResultMayTakeOperandRegister", kX64,
                  [](HIRBuilder& b) { Out(b, 0, b.Add(Reg(b, 1), Reg(b, 2))); }, true,
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +48\n"
                           "  v1.i64<gpr1> = load_context +40\n"
                           "  v2.i64<gpr0> = add v1.i64<gpr1>, v0.i64<gpr0>\n"
                           "  store_context +32, v2.i64<gpr0>\n"},
        AllocCase{"UnusedValueFreesItsRegisterAtOnce", kX64,
                  [](HIRBuilder& b) {
                    // Has no reader, so its register is free again right after the load and the
                    // next value gets gpr0 too. The load itself stays in the text.
                    Reg(b, 1);
                    Out(b, 0, Reg(b, 2));
                  },
                  true,
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +40\n"
                           "  v1.i64<gpr0> = load_context +48\n"
                           "  store_context +32, v1.i64<gpr0>\n"},
        AllocCase{"EveryBlockStartsWithAllRegistersFree", kX64,
                  [](HIRBuilder& b) {
                    HIRLabel* next = b.CreateLabel();
                    HIRValue* a = Reg(b, 1);
                    Out(b, 0, b.Add(a, a));
                    b.Branch(next);
                    b.PlaceLabel(next);
                    Out(b, 0, Reg(b, 2));
                    b.Return();
                  },
                  true,
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +40\n"
                           "  v1.i64<gpr0> = add v0.i64<gpr0>, v0.i64<gpr0>\n"
                           "  store_context +32, v1.i64<gpr0>\n"
                           "  branch label0\n"
                           "label0:\n"
                           "  v2.i64<gpr0> = load_context +48\n"
                           "  store_context +32, v2.i64<gpr0>\n"
                           "  return\n"},
        AllocCase{"SixthLiveValueSpillsFarthestUse", kX64,
                  [](HIRBuilder& b) {
                    HIRValue* v[6];
                    for (int i = 0; i < 6; ++i) v[i] = Reg(b, i + 1);
                    // Five loads fill gpr0 to gpr4 and the sixth finds none free. The stores run
                    // in load order, so among the five held values v[4] is read last and is
                    // spilled, and v5 takes gpr4. When v[4] is needed again, v0 to v3 have been
                    // released, so the reload v7 gets the lowest free register, gpr0.
                    for (int i = 0; i < 6; ++i) Out(b, 10 + i, v[i]);
                    b.CloseBlocks();
                  },
                  true,
                           "  ; local v6.i64\n"
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +40\n"
                           "  v1.i64<gpr1> = load_context +48\n"
                           "  v2.i64<gpr2> = load_context +56\n"
                           "  v3.i64<gpr3> = load_context +64\n"
                           "  v4.i64<gpr4> = load_context +72\n"
                           "  store_local v6.i64, v4.i64<gpr4>\n"
                           "  v5.i64<gpr4> = load_context +80\n"
                           "  store_context +112, v0.i64<gpr0>\n"
                           "  store_context +120, v1.i64<gpr1>\n"
                           "  store_context +128, v2.i64<gpr2>\n"
                           "  store_context +136, v3.i64<gpr3>\n"
                           "  v7.i64<gpr0> = load_local v6.i64\n"
                           "  store_context +144, v7.i64<gpr0>\n"
                           "  store_context +152, v5.i64<gpr4>\n"
                           "  trap\n"
                           "  return\n"
                           "<block1>:\n"},
        AllocCase{"ReloadedValueIsNotStoredAgain", testing::MakeTarget(false, 2),
                  [](HIRBuilder& b) {
                    HIRValue* a = Reg(b, 1);
                    HIRValue* c = Reg(b, 2);
                    // The next uses are c at +120 and a at +128, so a gives way. It has had no use
                    // yet, so its store sits right behind its definition, ahead of the load of c.
                    HIRValue* d = Reg(b, 3);  // spills a, used after c
                    Out(b, 10, d);
                    Out(b, 11, c);
                    Out(b, 12, a);
                    HIRValue* e = Reg(b, 4);
                    // At this load e is next read at +136 and the reloaded a at +144, so a loses
                    // its register again. Local v5 still holds its value, so the dump has one
                    // store_local and two load_local lines for it.
                    HIRValue* f = Reg(b, 5);  // spills the reloaded a
                    Out(b, 13, e);
                    Out(b, 14, a);
                    Out(b, 15, f);
                    b.CloseBlocks();
                  },
                  true,
                           "  ; local v5.i64\n"
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +40\n"
                           "  store_local v5.i64, v0.i64<gpr0>\n"
                           "  v1.i64<gpr1> = load_context +48\n"
                           "  v2.i64<gpr0> = load_context +56\n"
                           "  store_context +112, v2.i64<gpr0>\n"
                           "  store_context +120, v1.i64<gpr1>\n"
                           "  v6.i64<gpr0> = load_local v5.i64\n"
                           "  store_context +128, v6.i64<gpr0>\n"
                           "  v3.i64<gpr1> = load_context +64\n"
                           "  v4.i64<gpr0> = load_context +72\n"
                           "  store_context +136, v3.i64<gpr1>\n"
                           "  v7.i64<gpr1> = load_local v5.i64\n"
                           "  store_context +144, v7.i64<gpr1>\n"
                           "  store_context +152, v4.i64<gpr0>\n"
                           "  trap\n"
                           "  return\n"
                           "<block1>:\n"},
        // The store goes in front of the last use before the spill, not
        // right behind the definition.
        AllocCase{"StoreGoesBeforeTheUseBeforeTheSpill", testing::MakeTarget(false, 1),
                  [](HIRBuilder& b) {
                    HIRValue* a = Reg(b, 1);
                    // Puts two instructions between the load of a and its first use, so the two
                    // possible places for the store give different text. The double goes to xmm0
                    // and leaves the single integer register alone.
                    b.StoreContext(0x128, b.LoadContext(0x120, HIRTypeCode::F64));
                    Out(b, 10, a);
                    Out(b, 11, Reg(b, 2));  // spills a
                    Out(b, 12, a);
                    b.CloseBlocks();
                  },
                  true,
                           "  ; local v3.i64\n"
                           "<entry>:\n"
                           "  v0.i64<gpr0> = load_context +40\n"
                           "  v1.f64<xmm0> = load_context +288\n"
                           "  store_context +296, v1.f64<xmm0>\n"
                           "  store_local v3.i64, v0.i64<gpr0>\n"
                           "  store_context +112, v0.i64<gpr0>\n"
                           "  v2.i64<gpr0> = load_context +48\n"
                           "  store_context +120, v2.i64<gpr0>\n"
                           "  v4.i64<gpr0> = load_local v3.i64\n"
                           "  store_context +128, v4.i64<gpr0>\n"
                           "  trap\n"
                           "  return\n"
                           "<block1>:\n"},
        // did_saturate reads what the instruction before it left, so the
        // store may not come between them.
        AllocCase{"StoreFollowsAPairedUse", testing::MakeTarget(false, 5, 1),
                  [](HIRBuilder& b) {
                    HIRValue* v = b.LoadContext(0x220, HIRTypeCode::V128);
                    // The i8 result goes to gpr0 in the integer bank and does not compete for the
                    // one xmm register. This is also the last use of v before the spill, in front
                    // of which the store would otherwise go.
                    b.StoreContext(0xA48, b.DidSaturate(v));
                    b.StoreContext(0x240, b.LoadContext(0x230, HIRTypeCode::V128));  // spills v
                    b.StoreContext(0x250, v);
                    b.CloseBlocks();
                  },
                  true,
                           "  ; local v3.v128\n"
                           "<entry>:\n"
                           "  v0.v128<xmm0> = load_context +544\n"
                           "  v1.i8<gpr0> = did_saturate v0.v128<xmm0>\n"
                           "  store_local v3.v128, v0.v128<xmm0>\n"
                           "  store_context +2632, v1.i8<gpr0>\n"
                           "  v2.v128<xmm0> = load_context +560\n"
                           "  store_context +576, v2.v128<xmm0>\n"
                           "  v4.v128<xmm0> = load_local v3.v128\n"
                           "  store_context +592, v4.v128<xmm0>\n"
                           "  trap\n"
                           "  return\n"
                           "<block1>:\n"},
        AllocCase{"FloatsAndVectorsShareOneBank", testing::MakeTarget(false, 5, 1),
                  [](HIRBuilder& b) {
                    HIRValue* f = b.LoadContext(0x120, HIRTypeCode::F64);
                    // The double in xmm0 is still to be read at +296, so with one shared register
                    // it has to be spilled for this vector. Separate banks would give each its own
                    // register, and no local would appear.
                    HIRValue* v = b.LoadContext(0x220, HIRTypeCode::V128);
                    b.StoreContext(0x230, v);
                    b.StoreContext(0x128, f);
                    b.CloseBlocks();
                  },
                  true,
                           "  ; local v2.f64\n"
                           "<entry>:\n"
                           "  v0.f64<xmm0> = load_context +288\n"
                           "  store_local v2.f64, v0.f64<xmm0>\n"
                           "  v1.v128<xmm0> = load_context +544\n"
                           "  store_context +560, v1.v128<xmm0>\n"
                           "  v3.f64<xmm0> = load_local v2.f64\n"
                           "  store_context +296, v3.f64<xmm0>\n"
                           "  trap\n"
                           "  return\n"
                           "<block1>:\n"},
        // Both operands of one sub cannot be in one register: the reload of
        // the second may not push out the first.
        AllocCase{"TooFewRegistersForOneInstructionFails", testing::MakeTarget(false, 1),
                  [](HIRBuilder& b) {
                    HIRValue* a = Reg(b, 1);
                    HIRValue* c = Reg(b, 2);
                    // Reading a means reloading it, but the sole register holds c, an operand of
                    // the same instruction. Allocation stops there: v4 and v2 have no register in
                    // the dump, while the earlier spill store stays.
                    Out(b, 0, b.Sub(a, c));
                  },
                  false,
                  "  ; local v3.i64\n"
                  "<entry>:\n"
                  "  v0.i64<gpr0> = load_context +40\n"
                  "  store_local v3.i64, v0.i64<gpr0>\n"
                  "  v1.i64<gpr0> = load_context +48\n"
                  "  v4.i64 = load_local v3.i64\n"
                  "  v2.i64 = sub v4.i64, v1.i64<gpr0>\n"
                  "  store_context +32, v2.i64\n"},
        AllocCase{"NoBankForVectorsFails", testing::MakeTarget(false, 5, 0),
                  [](HIRBuilder& b) { b.StoreContext(0x230, b.LoadContext(0x220, HIRTypeCode::V128)); },
                  false,
                           "<entry>:\n"
                           "  v0.v128 = load_context +544\n"
                           "  store_context +560, v0.v128\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Last uses are what the backend reads to free registers early.
TEST(RegisterAllocationLastUseTest, LastUseIsTheLastReader) {
  HIRBuilder b;
  HIRValue* a = Reg(b, 1);
  Out(b, 2, a);
  Out(b, 3, a);
  RegisterAllocationPass pass(kX64);
  ASSERT_TRUE(pass.Apply(&b));
  ASSERT_NE(a->last_use, nullptr);
  // Nothing is appended after the second store, so it is the tail of the block as well as the last
  // instruction to read a.
  EXPECT_EQ(a->last_use, b.first_block()->instr_tail);
  // With two adjacent stores the earlier reader is the one right before the last, so a use list
  // headed by the second store would fail here.
  EXPECT_EQ(a->use_head->instr, a->last_use->prev);  // sorted: earliest first
}

}  // namespace
}  // namespace cvr::cpu::compiler::passes
