/*
 * Tests PassRunner with small stub passes, then the pipeline that AddStandardPasses builds. The
 * stubs record what happens to them in a vector owned by the test, which shows the order of the
 * run, where it stops and what scratch memory each pass gets. The pipeline is checked twice: by
 * the number of its passes for each setting, and by the final dump of one function sent through
 * all of them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calvora/cpu/chunk_arena.h"
#include "calvora/cpu/compiler/passes/compiler_pass.h"
#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/validation_pass.h"

namespace cvr::cpu::compiler {
namespace {

using namespace hir;

// Records its name when applied and answers as told.
class ProbePass : public CompilerPass {
 public:
  ProbePass(std::vector<std::string>* log, std::string name, bool answer)
      : log_(log), name_(std::move(name)), answer_(answer) {}
  bool Apply(HIRBuilder*) override {
    // Logged before answering, so a pass that answers false is in the log as well.
    log_->push_back(name_);
    return answer_;
  }

 private:
  // Borrowed from the test, and must be alive whenever Apply runs.
  std::vector<std::string>* log_;
  std::string name_;
  bool answer_;
};

// The binding happens in AddPass; Compile is not needed for it. The runner was made with nullptr,
// and the pass reports a null guest_cpu().
TEST(PassRunnerTest, BindsPassesToRunner) {
  PassRunner runner(nullptr);
  std::vector<std::string> log;
  runner.AddPass(std::make_unique<ProbePass>(&log, "a", true));
  ASSERT_EQ(1u, runner.pass_count());
  EXPECT_EQ(&runner, runner.pass(0)->runner());
  EXPECT_EQ(nullptr, runner.pass(0)->guest_cpu());
}

// The failing pass is still logged, the one behind it is not, and Compile passes the false on.
TEST(PassRunnerTest, FalseStopsTheRun) {
  PassRunner runner(nullptr);
  std::vector<std::string> log;
  runner.AddPass(std::make_unique<ProbePass>(&log, "first", true));
  runner.AddPass(std::make_unique<ProbePass>(&log, "failing", false));
  runner.AddPass(std::make_unique<ProbePass>(&log, "never", true));
  HIRBuilder builder;
  EXPECT_FALSE(runner.Compile(&builder));
  EXPECT_EQ((std::vector<std::string>{"first", "failing"}), log);
}

TEST(PassRunnerTest, AllTrueAnswersTrue) {
  PassRunner runner(nullptr);
  std::vector<std::string> log;
  runner.AddPass(std::make_unique<ProbePass>(&log, "a", true));
  runner.AddPass(std::make_unique<ProbePass>(&log, "b", true));
  HIRBuilder builder;
  EXPECT_TRUE(runner.Compile(&builder));
  EXPECT_EQ(2u, log.size());
}

// Scratch memory is handed out again from the start for every pass.
class ScratchPass : public CompilerPass {
 public:
  explicit ScratchPass(std::vector<void*>* seen) : seen_(seen) {}
  bool Apply(HIRBuilder*) override {
    // The address is only recorded for comparison. A pass must not keep scratch memory for a later
    // one, which gets the same bytes again.
    seen_->push_back(runner()->scratch_arena()->Alloc(64));
    return true;
  }

 private:
  std::vector<void*>* seen_;
};

TEST(PassRunnerTest, ScratchArenaRewoundBeforeEachPass) {
  PassRunner runner(nullptr);
  std::vector<void*> seen;
  runner.AddPass(std::make_unique<ScratchPass>(&seen));
  runner.AddPass(std::make_unique<ScratchPass>(&seen));
  HIRBuilder builder;
  ASSERT_TRUE(runner.Compile(&builder));
  ASSERT_EQ(2u, seen.size());
  // Without a rewind the first 64 bytes would still be taken and the second address would differ.
  EXPECT_EQ(seen[0], seen[1]);
}

// The two settings given to the pipeline, and the counts expected from it. `passes` is the total
// and includes the validations.
struct PipelineShape {
  bool validate;
  bool extended_load_store;
  size_t passes;
  size_t validations;
};

// By fields: a byte dump would read the padding.
void PrintTo(const PipelineShape& s, std::ostream* os) {
  *os << (s.validate ? "validated" : "plain") << (s.extended_load_store ? "_swapping" : "");
}

class PipelineShapeTest : public ::testing::TestWithParam<PipelineShape> {};

TEST_P(PipelineShapeTest, PassCount) {
  const PipelineShape& shape = GetParam();
  backend::TargetDescription target = passes::testing::MakeTarget(shape.extended_load_store);
  PassRunner runner(nullptr);
  AddStandardPasses(&runner, target, shape.validate);
  EXPECT_EQ(shape.passes, runner.pass_count());
  size_t validations = 0;
  for (size_t i = 0; i < runner.pass_count(); ++i) {
    // The cast gives null for other pass types, so the comparison adds 1 for a ValidationPass and
    // 0 otherwise.
    validations += dynamic_cast<passes::ValidationPass*>(runner.pass(i)) != nullptr;
  }
  EXPECT_EQ(shape.validations, validations);
  // Neither the first nor the last pass is followed by a validation.
  EXPECT_EQ(nullptr, dynamic_cast<passes::ValidationPass*>(runner.pass(1)));
  // Finalization must be at the end even when validating.
  EXPECT_EQ(nullptr, dynamic_cast<passes::ValidationPass*>(runner.pass(runner.pass_count() - 1)));
}

// Nine passes run without the memory combination and ten with it. All but the first and last get a
// validation: 9 + 7 = 16 and 10 + 8 = 18. The test names come from PrintTo, so each shape must
// print differently.
INSTANTIATE_TEST_SUITE_P(Shapes, PipelineShapeTest,
                         ::testing::Values(PipelineShape{false, false, 9, 0},
                                           PipelineShape{false, true, 10, 0},
                                           PipelineShape{true, false, 16, 7},
                                           PipelineShape{true, true, 18, 8}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// A guest-like function through the whole pipeline: context values stay in
// registers within the block, swaps fold into the loads, dead code goes.
struct PipelineCase {
  const char* name;
  bool extended_load_store;
  const char* expected;
};

void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

void GuestLikeFunction(HIRBuilder& b) {
  HIRLabel* skip = b.CreateLabel();
  // r3 = byte-swapped load from [r4]; r3 += 1; r5 = r3
  HIRValue* address = b.LoadContext(0x40, HIRTypeCode::I64);
  // The swap is the load's only user, so on a swapping target it folds into the load, printed as
  // load.1, and v3 vanishes. Otherwise both instructions stay.
  HIRValue* loaded = b.ByteSwap(b.Load(b.Truncate(address, HIRTypeCode::I32), HIRTypeCode::I32));
  b.StoreContext(0x38, b.ZeroExtend(loaded, HIRTypeCode::I64));
  // Reads back what was just stored at 0x38, so the pipeline uses the stored v4 instead and this
  // load disappears.
  HIRValue* r3 = b.LoadContext(0x38, HIRTypeCode::I64);
  b.StoreContext(0x38, b.Add(r3, b.LoadConstantInt64(1)));
  // The same again with the new value: offset 0x48, printed as +72, receives v7 directly.
  b.StoreContext(0x48, b.LoadContext(0x38, HIRTypeCode::I64));
  // A branch that constant propagation resolves.
  b.BranchTrue(b.Sub(b.LoadConstantInt8(0), b.LoadZero(HIRTypeCode::I8)), skip);
  // The condition is 0 - 0, so the branch is never taken and this store stays. Its block was
  // joined to the entry earlier, while the skip block had two incoming edges and remained
  // separate. The edge of the resolved branch is still in the dump, because the analysis runs only
  // once, at the start.
  b.StoreContext(0x50, b.LoadConstantInt64(2));
  b.PlaceLabel(skip);
  b.Return();
  b.CloseBlocks();
}

class PipelineTest : public ::testing::TestWithParam<PipelineCase> {};

// Validation is on, so a pass that breaks the function makes Compile answer false, apart from any
// difference in the dump.
TEST_P(PipelineTest, WholePipeline) {
  backend::TargetDescription target = passes::testing::MakeTarget(GetParam().extended_load_store);
  HIRBuilder builder;
  GuestLikeFunction(builder);
  PassRunner runner(nullptr);
  AddStandardPasses(&runner, target, /*validate=*/true);
  EXPECT_TRUE(runner.Compile(&builder));
  EXPECT_EQ(GetParam().expected, passes::testing::DumpText(builder));
}

// Values keep their numbers when others are removed, so gaps such as the one between v4 and v7 are
// expected. Offsets are printed in decimal: 0x38 is +56 and 0x50 is +80.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineTest,
    ::testing::Values(
        // Every value dies at the next instruction, so one register serves;
        // the first r3 store is overwritten and goes; the branch resolves.
        PipelineCase{"PlainLoads", false,
                     "<entry>:\n"
                     "  ; out: _label0, dom:0, uncond:1\n"
                     "  ; out: _label0, dom:0, uncond:0\n"
                     "  v0.i64<gpr0> = load_context +64\n"
                     "  v1.i32<gpr0> = truncate v0.i64<gpr0>\n"
                     "  v2.i32<gpr0> = load v1.i32<gpr0>\n"
                     "  v3.i32<gpr0> = byte_swap v2.i32<gpr0>\n"
                     "  v4.i64<gpr0> = zero_extend v3.i32<gpr0>\n"
                     "  v7.i64<gpr0> = add v4.i64<gpr0>, 1\n"
                     "  store_context +56, v7.i64<gpr0>\n"
                     "  store_context +72, v7.i64<gpr0>\n"
                     "  store_context +80, 2\n"
                     "_label0:\n"
                     "  ; in: <block0>, dom:0, uncond:1\n"
                     "  ; in: <block0>, dom:0, uncond:0\n"
                     "  return\n"},
        // The same with the swap folded into the load.
        PipelineCase{"ByteSwappingLoads", true,
                     "<entry>:\n"
                     "  ; out: _label0, dom:0, uncond:1\n"
                     "  ; out: _label0, dom:0, uncond:0\n"
                     "  v0.i64<gpr0> = load_context +64\n"
                     "  v1.i32<gpr0> = truncate v0.i64<gpr0>\n"
                     "  v2.i32<gpr0> = load.1 v1.i32<gpr0>\n"
                     "  v4.i64<gpr0> = zero_extend v2.i32<gpr0>\n"
                     "  v7.i64<gpr0> = add v4.i64<gpr0>, 1\n"
                     "  store_context +56, v7.i64<gpr0>\n"
                     "  store_context +72, v7.i64<gpr0>\n"
                     "  store_context +80, 2\n"
                     "_label0:\n"
                     "  ; in: <block0>, dom:0, uncond:1\n"
                     "  ; in: <block0>, dom:0, uncond:0\n"
                     "  return\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvr::cpu::compiler
