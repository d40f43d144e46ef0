/*
 * Checks context promotion by comparing the printed function after the pass with the expected
 * text. The cases pair loads and stores at chosen offsets to show when a load becomes an assign,
 * when a store is removed, and what prevents either: a volatile instruction, a branch, a block
 * boundary, a different type or a partial overlap. Separate tests cover the flags that keep dead
 * stores and the size of the tables after binding.
 */
#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/context_promotion_pass.h"
#include "calvora/cpu/compiler/passes/control_flow_analysis_pass.h"
#include "calvora/cpu/compiler/passes/control_flow_simplification_pass.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"

DECLARE_bool(store_all_context_values);
DECLARE_bool(debug);

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;
using testing::PassCase;
using testing::RunPasses;

// The printed text gives offsets in decimal, so this one appears as +56 and the next as +296.
constexpr size_t kR3 = 0x38;  // an I64 general register
constexpr size_t kF1 = 0x128;
HIRValue* One(HIRBuilder& b) { return b.LoadConstantInt64(1); }
HIRValue* Two(HIRBuilder& b) { return b.LoadConstantInt64(2); }

// Stores a use of v so that nothing here is left unread.
void Keep(HIRBuilder& b, size_t offset, HIRValue* v) { b.StoreContext(offset, v); }

// Runs promotion alone, so the assigns it leaves behind stay visible in the text.
std::string Promote(const testing::BuildFn& build) {
  return RunPasses(build, std::make_unique<ContextPromotionPass>());
}

class ContextPromotionTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(ContextPromotionTest, Promotes) { EXPECT_EQ(GetParam().expected, Promote(GetParam().build)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextPromotionTest,
    ::testing::Values(
        PassCase{"SecondLoadUsesFirst",
                 [](HIRBuilder& b) {
                   // The second load keeps its own result v1 and only changes into an assign of
                   // v0, so the add still names both values.
                   HIRValue* a = b.LoadContext(kR3, HIRTypeCode::I64);
                   HIRValue* c = b.LoadContext(kR3, HIRTypeCode::I64);
                   Keep(b, 0x40, b.Add(a, c));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  v1.i64 = assign v0.i64\n"
                 "  v2.i64 = add v0.i64, v1.i64\n"
                 "  store_context +64, v2.i64\n"},
        PassCase{"LoadAfterStoreUsesStoredValue",
                 [](HIRBuilder& b) {
                   // The stored value is itself a load, which shows that forwarding does not
                   // depend on constants.
                   HIRValue* v = b.LoadContext(0x40, HIRTypeCode::I64);
                   b.StoreContext(kR3, v);
                   Keep(b, 0x48, b.LoadContext(kR3, HIRTypeCode::I64));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +64\n"
                 "  store_context +56, v0.i64\n"
                 "  v1.i64 = assign v0.i64\n"
                 "  store_context +72, v1.i64\n"},
        PassCase{"OverwrittenStoreRemoved",
                 [](HIRBuilder& b) {
                   // The store in between covers bytes 64 to 71 and reads nothing, so it does not
                   // protect the first store to 56.
                   b.StoreContext(kR3, One(b));
                   b.StoreContext(0x40, One(b));
                   b.StoreContext(kR3, Two(b));
                 },
                 "<entry>:\n"
                 "  store_context +64, 1\n"
                 "  store_context +56, 2\n"},
        PassCase{"VolatileBetweenStoresKeepsBoth",
                 [](HIRBuilder& b) {
                   // Walking backward, the barrier clears what the second store had marked as
                   // overwritten, so the first store is still needed.
                   b.StoreContext(kR3, One(b));
                   b.MemoryBarrier();
                   b.StoreContext(kR3, Two(b));
                 },
                 "<entry>:\n"
                 "  store_context +56, 1\n"
                 "  memory_barrier\n"
                 "  store_context +56, 2\n"},
        // The control-flow passes join the fall-through block to the one
        // ending in branch_true; the side exit may leave with the first value.
        PassCase{"ConditionalBranchBetweenStoresKeepsBoth",
                 [](HIRBuilder& b) {
                   // The blocks are closed first, then analysed, and only then joined, since
                   // joining relies on the edges the analysis records. This leaves branch_true in
                   // the middle of a block, where the backward walk has to forget the later store.
                   HIRLabel* out = b.CreateLabel();
                   b.StoreContext(kR3, One(b));
                   b.BranchTrue(b.LoadContext(0xA24, HIRTypeCode::I8), out);
                   b.StoreContext(kR3, Two(b));
                   b.PlaceLabel(out);
                   b.Return();
                   b.CloseBlocks();
                   ControlFlowAnalysisPass().Apply(&b);
                   ControlFlowSimplificationPass().Apply(&b);
                 },
                 "<entry>:\n"
                 "  ; out: label0, dom:0, uncond:1\n"
                 "  ; out: label0, dom:0, uncond:0\n"
                 "  store_context +56, 1\n"
                 "  v1.i8 = load_context +2596\n"
                 "  branch_true v1.i8, label0\n"
                 "  store_context +56, 2\n"
                 "  branch.2 label0\n"
                 "label0:\n"
                 "  ; in: <block-1>, dom:0, uncond:1\n"
                 "  ; in: <block-1>, dom:0, uncond:0\n"
                 "  return\n"},
        PassCase{"VolatileBetweenLoadsKeepsBoth",
                 [](HIRBuilder& b) {
                   // This is the forward counterpart: the barrier may change the context, so the
                   // second load must read it again.
                   HIRValue* a = b.LoadContext(kR3, HIRTypeCode::I64);
                   b.MemoryBarrier();
                   HIRValue* c = b.LoadContext(kR3, HIRTypeCode::I64);
                   Keep(b, 0x40, b.Add(a, c));
                 },
                 "<entry>:\n"
                 "  v0.i64 = load_context +56\n"
                 "  memory_barrier\n"
                 "  v1.i64 = load_context +56\n"
                 "  v2.i64 = add v0.i64, v1.i64\n"
                 "  store_context +64, v2.i64\n"},
        PassCase{"NothingCarriedIntoNextBlock",
                 [](HIRBuilder& b) {
                   // The first store is neither forwarded to the load nor removed because of the
                   // last store, as both lie in another block.
                   HIRLabel* next = b.CreateLabel();
                   b.StoreContext(kR3, One(b));
                   b.Branch(next);
                   b.PlaceLabel(next);
                   Keep(b, 0x40, b.LoadContext(kR3, HIRTypeCode::I64));
                   b.StoreContext(kR3, Two(b));
                 },
                 "<entry>:\n"
                 "  store_context +56, 1\n"
                 "  branch label0\n"
                 "label0:\n"
                 "  v1.i64 = load_context +56\n"
                 "  store_context +64, v1.i64\n"
                 "  store_context +56, 2\n"},
        // Type and width: a value is forwarded only to a load of its type.
        PassCase{"LoadOfOtherTypeNotForwarded",
                 [](HIRBuilder& b) {
                   // I64 and F64 are both 8 bytes wide, so the type alone stops the forwarding
                   // here.
                   b.StoreContext(kF1, One(b));
                   Keep(b, 0x130, b.LoadContext(kF1, HIRTypeCode::F64));
                 },
                 "<entry>:\n"
                 "  store_context +296, 1\n"
                 "  v1.f64 = load_context +296\n"
                 "  store_context +304, v1.f64\n"},
        PassCase{"OverlappingStoreForgetsWiderValue",
                 [](HIRBuilder& b) {
                   // The second store replaces bytes 60 to 63 of the value at 56, so the load can
                   // no longer be given 1. Because it stays and reads all eight bytes, both stores
                   // stay too.
                   b.StoreContext(kR3, One(b));
                   b.StoreContext(kR3 + 4, b.LoadConstantInt32(7));
                   Keep(b, 0x40, b.LoadContext(kR3, HIRTypeCode::I64));
                 },
                 "<entry>:\n"
                 "  store_context +56, 1\n"
                 "  store_context +60, 7\n"
                 "  v2.i64 = load_context +56\n"
                 "  store_context +64, v2.i64\n"},
        PassCase{"NarrowerLaterStoreKeepsWiderStore",
                 [](HIRBuilder& b) {
                   // Only byte 56 is overwritten; bytes 57 to 63 still come from the first store.
                   b.StoreContext(kR3, One(b));
                   b.StoreContext(kR3, b.LoadConstantInt8(3));
                 },
                 "<entry>:\n"
                 "  store_context +56, 1\n"
                 "  store_context +56, 3\n"},
        PassCase{"WiderLaterStoreRemovesNarrowerStore",
                 [](HIRBuilder& b) {
                   // Byte 58 lies within bytes 56 to 63, so the later store covers all of the
                   // earlier one even though the offsets differ.
                   b.StoreContext(kR3 + 2, b.LoadConstantInt8(3));
                   b.StoreContext(kR3, One(b));
                 },
                 "<entry>:\n"
                 "  store_context +56, 1\n"},
        PassCase{"StoreReadByUnforwardedLoadStays",
                 [](HIRBuilder& b) {
                   // The last store covers the first completely, but the F64 load between them
                   // could not be forwarded and still reads those bytes.
                   b.StoreContext(kF1, One(b));
                   Keep(b, 0x130, b.LoadContext(kF1, HIRTypeCode::F64));
                   b.StoreContext(kF1, Two(b));
                 },
                 "<entry>:\n"
                 "  store_context +296, 1\n"
                 "  v1.f64 = load_context +296\n"
                 "  store_context +304, v1.f64\n"
                 "  store_context +296, 2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Either flag keeps every store; loads are still forwarded.
class ContextPromotionFlagTest : public ::testing::TestWithParam<bool*> {};

TEST_P(ContextPromotionFlagTest, KeepsDeadStores) {
  // Restores the flags when the test ends, so the change does not leak into other tests.
  gflags::FlagSaver saver;
  *GetParam() = true;
  EXPECT_EQ(
      "<entry>:\n"
      "  store_context +56, 1\n"
      "  v1.i64 = assign 1\n"
      "  store_context +64, v1.i64\n"
      "  store_context +56, 2\n",
      Promote([](HIRBuilder& b) {
              // The only reader of this store is forwarded, so with both flags off it would be
              // removed as overwritten.
              b.StoreContext(kR3, One(b));
              Keep(b, 0x40, b.LoadContext(kR3, HIRTypeCode::I64));
              b.StoreContext(kR3, Two(b));
            }));
}

// The parameters are the addresses of the flag variables, so each run switches on one flag and
// leaves the other as it was.
INSTANTIATE_TEST_SUITE_P(Flags, ContextPromotionFlagTest,
                         ::testing::Values(&FLAGS_store_all_context_values, &FLAGS_debug));

TEST(ContextPromotionBindTest, TablesCoverTheGuestContext) {
  PassRunner runner(nullptr);
  auto pass = std::make_unique<ContextPromotionPass>();
  // Taken before the move, because the runner owns the pass afterwards; it is valid only as long
  // as the runner lives.
  ContextPromotionPass* raw = pass.get();
  runner.AddPass(std::move(pass));
  // Nothing has been compiled yet, so adding the pass must already have bound it and sized its
  // tables, one entry for each context byte.
  EXPECT_EQ(2688u, raw->context_size());
}

}  // namespace
}  // namespace cvr::cpu::compiler::passes
