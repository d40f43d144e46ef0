// Allocation checked by simulation: over many generated blocks, every
// operand must still be in its register when it is read, however often the
// banks overflow.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"
#include "calvora/cpu/compiler/passes/register_allocation_pass.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;

// A block of loads, arithmetic over earlier values and stores, with values
// of integer, float and vector types mixed.
void RandomFunction(HIRBuilder& b, uint32_t seed, int length) {
  std::mt19937 rng(seed);
  std::vector<HIRValue*> ints, floats, vectors;
  auto pick = [&](std::vector<HIRValue*>& pool) {
    return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
  };
  for (int i = 0; i < length; ++i) {
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0:
        ints.push_back(b.LoadContext(0x20 + 8 * (i % 32), HIRTypeCode::I64));
        break;
      case 1:
        floats.push_back(b.LoadContext(0x120 + 8 * (i % 32), HIRTypeCode::F64));
        break;
      case 2:
        vectors.push_back(b.LoadContext(0x220 + 16 * (i % 128), HIRTypeCode::V128));
        break;
      case 3:
        if (ints.size() >= 2) ints.push_back(b.Sub(pick(ints), pick(ints)));
        break;
      case 4:
        if (!floats.empty() && !vectors.empty()) {
          floats.push_back(b.Sub(pick(floats), pick(floats)));
          vectors.push_back(b.Sub(pick(vectors), pick(vectors)));
        }
        break;
      case 5:
        if (!ints.empty()) b.StoreContext(0x20 + 8 * (i % 32), pick(ints));
        break;
      case 6:
        if (!floats.empty()) b.StoreContext(0x120 + 8 * (i % 32), pick(floats));
        break;
      case 7:
        if (ints.size() >= 2) b.Store(pick(ints), pick(ints));
        break;
    }
  }
  // Keep everything alive to the end, so many values overlap.
  for (HIRValue* v : ints) b.StoreContext(0x20, v);
  for (HIRValue* v : floats) b.StoreContext(0x120, v);
  for (HIRValue* v : vectors) b.StoreContext(0x220, v);
  b.CloseBlocks();
}

// "v<ordinal>" and the rest, built by appending: a literal put in front of
// a temporary string draws a false -Wrestrict from the optimiser.
std::string ValueMessage(const HIRValue* v, std::string_view rest) {
  std::string text = "v";
  text += std::to_string(v->ordinal);
  text += rest;
  return text;
}

// Replays the allocation: which value each register holds after every
// instruction. Answers the first operand found elsewhere than expected.
std::string CheckAllocation(const HIRBuilder& b) {
  const auto& locals = b.locals();
  auto is_local = [&](const HIRValue* v) {
    return std::find(locals.begin(), locals.end(), v) != locals.end();
  };
  for (HIRBlock* block = b.first_block(); block; block = block->next) {
    std::map<std::pair<const void*, int>, const HIRValue*> holder;
    for (HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      for (int n = 1; n <= 3; ++n) {
        if (instr->opcode->kind(n) != HIROperandKind::Value) continue;
        const HIRValue* v = instr->Src(n).value;
        if (!v || v->IsConstant() || is_local(v)) continue;
        if (!v->reg_set || v->reg_index < 0) return ValueMessage(v, " has no register");
        if (holder[{v->reg_set, v->reg_index}] != v) {
          return ValueMessage(v, " was overwritten before ") + instr->opcode->name;
        }
      }
      if (instr->dest) {
        if (!instr->dest->reg_set) return ValueMessage(instr->dest, " unassigned");
        holder[{instr->dest->reg_set, instr->dest->reg_index}] = instr->dest;
      }
    }
  }
  return "";
}

struct Pressure {
  uint32_t gpr;
  uint32_t xmm;
};

class RegisterAllocationCheckTest : public ::testing::TestWithParam<Pressure> {};

TEST_P(RegisterAllocationCheckTest, OperandsStayInTheirRegisters) {
  backend::TargetDescription target = testing::MakeTarget(false, GetParam().gpr, GetParam().xmm);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    HIRBuilder builder;
    RandomFunction(builder, seed, 60);
    RegisterAllocationPass pass(target);
    ASSERT_TRUE(pass.Apply(&builder)) << "seed " << seed;
    ASSERT_EQ("", CheckAllocation(builder)) << "seed " << seed;
  }
}

TEST_P(RegisterAllocationCheckTest, WholePipelineValidates) {
  backend::TargetDescription target = testing::MakeTarget(true, GetParam().gpr, GetParam().xmm);
  for (uint32_t seed = 100; seed <= 120; ++seed) {
    HIRBuilder builder;
    RandomFunction(builder, seed, 80);
    PassRunner runner(nullptr);
    AddStandardPasses(&runner, target, /*validate=*/true);
    ASSERT_TRUE(runner.Compile(&builder)) << "seed " << seed;
    ASSERT_EQ("", CheckAllocation(builder)) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Banks, RegisterAllocationCheckTest,
                         ::testing::Values(Pressure{5, 10}, Pressure{3, 3}, Pressure{2, 2}),
                         [](const auto& info) {
                           std::string name = "gpr";
                           name += std::to_string(info.param.gpr);
                           name += "_xmm";
                           name += std::to_string(info.param.xmm);
                           return name;
                         });

}  // namespace
}  // namespace cvr::cpu::compiler::passes
