// The pipeline must not change what a function does: generated functions
// over overlapping context fields of several widths are interpreted before
// and after optimisation, and the final context and memory compared.
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/compiler/passes/pass_test_util.h"

namespace cvr::cpu::compiler::passes {
namespace {

using namespace hir;

// Each seed yields a random function that is built twice. One copy is interpreted as generated,
// the other after going through the standard passes with validation on, and both runs start from
// the same random bytes. The generator mixes loads, stores, arithmetic, shifts and forward
// branches; the interpreter keeps its values in maps and touches the outside world through the
// Machine it is given. Two runs therefore agree when the bytes of their Machines agree, whatever
// instructions or registers the passes chose.
constexpr size_t kContextSize = 2688;
// Load and Store reduce addresses modulo 248, so the farthest 8-byte access starts at 247 and ends
// at byte 254, inside the array.
constexpr size_t kMemorySize = 256;

uint64_t Mask(HIRTypeCode type, uint64_t v) {
  switch (type) {
    case HIRTypeCode::I8: return v & 0xFF;
    case HIRTypeCode::I16: return v & 0xFFFF;
    case HIRTypeCode::I32: return v & 0xFFFFFFFFu;
    default: return v;
  }
}

// Reads the low bits of a zero-extended value as two's complement: 0xFF as I8 becomes -1, while as
// I16 it stays 255.
int64_t Signed(HIRTypeCode type, uint64_t v) {
  switch (type) {
    case HIRTypeCode::I8: return int8_t(v);
    case HIRTypeCode::I16: return int16_t(v);
    case HIRTypeCode::I32: return int32_t(v);
    default: return int64_t(v);
  }
}

uint64_t Swap(HIRTypeCode type, uint64_t v) {
  switch (type) {
    case HIRTypeCode::I16: return __builtin_bswap16(uint16_t(v));
    case HIRTypeCode::I32: return __builtin_bswap32(uint32_t(v));
    case HIRTypeCode::I64: return __builtin_bswap64(v);
    default: return v;
  }
}

// Plain byte arrays, so that a starting state can be copied by assignment and two results compared
// with memcmp.
struct Machine {
  uint8_t context[kContextSize];
  uint8_t memory[kMemorySize];
};

// Runs integer HIR; answers false (with a reason) on anything it does not
// know, so a pass that produces something unexpected fails the test.
class Interpreter {
 public:
  explicit Interpreter(Machine* m) : m_(m) {}

  bool Run(const HIRBuilder& b, std::string* error) {
    HIRBlock* block = b.first_block();
    int steps = 0;
    while (block) {
      HIRBlock* next = block->next;  // falls through unless a branch is taken
      for (HIRInstruction* i = block->instr_head; i; i = i->next) {
        // Generated branches lead forward, so the limit is there for a pass that turns the control
        // flow into a loop; the test then fails instead of hanging.
        if (++steps > 100000) return Fail(error, "runaway");
        HIRBlock* target = nullptr;
        bool stop = false;
        if (!Step(i, &target, &stop, error)) return false;
        if (stop) return true;
        // A taken branch leaves the block at once. One not taken leaves target null, and the next
        // instruction of the same block runs, so a block may hold several branches.
        if (target) {
          next = target;
          break;
        }
      }
      block = next;
    }
    // Running off the last block counts as a normal end, just like Return.
    return true;
  }

 private:
  static bool Fail(std::string* error, std::string why) {
    *error = why;
    return false;
  }

  // Constants carry their own bits and need no instruction to have run, so they bypass the map;
  // masking drops bits above the type's width. A value that was not set reads as 0, because the
  // map creates the entry.
  uint64_t Get(const HIRValue* v) {
    if (v->IsConstant()) return Mask(v->type, v->constant.u64);
    return values_[v];
  }
  // Keeps the invariant the operations build on: stored values are zero-extended from their width.
  // They can then compute in 64 bits and let this cut the result, as in I8 0 - 1, which is stored
  // as 0xFF.
  void Set(HIRValue* v, uint64_t x) { values_[v] = Mask(v->type, x); }

  // Executes one instruction. A taken branch is reported through target, the end of the function
  // through stop, and an unknown opcode by answering false.
  bool Step(HIRInstruction* i, HIRBlock** target, bool* stop, std::string* error) {
    auto op = static_cast<HIROpcode>(i->opcode->number);
    HIRValue* d = i->dest;
    // Operands are fetched on demand because the same slot may hold a label or an offset instead
    // of a value, as in Branch and LoadContext.
    auto a = [&] { return Get(i->src1.value); };
    auto bv = [&] { return Get(i->src2.value); };
    HIRTypeCode t = d ? d->type : HIRTypeCode::I64;
    switch (op) {
      case HIROpcode::Comment:
      case HIROpcode::Nop:
      case HIROpcode::SourceOffset:
      case HIROpcode::MemoryBarrier:
        return true;
      case HIROpcode::Return:
      case HIROpcode::Trap:
        *stop = true;
        return true;
      case HIROpcode::Branch:
        *target = i->src1.label->block;
        return true;
      case HIROpcode::BranchTrue:
        if (a()) *target = i->src2.label->block;
        return true;
      case HIROpcode::BranchFalse:
        if (!a()) *target = i->src2.label->block;
        return true;
      case HIROpcode::LoadContext: {
        uint64_t x = 0;
        std::memcpy(&x, m_->context + i->src1.offset, HIRTypeSize(t));
        Set(d, x);
        return true;
      }
      case HIROpcode::StoreContext: {
        // A store has no dest, so t would be I64 here; the width has to come from the stored
        // value.
        uint64_t x = Get(i->src2.value);
        std::memcpy(m_->context + i->src1.offset, &x, HIRTypeSize(i->src2.value->type));
        return true;
      }
      case HIROpcode::Load: {
        uint64_t x = 0;
        std::memcpy(&x, m_->memory + a() % (kMemorySize - 8), HIRTypeSize(t));
        // A flagged load gives the same result as a plain load followed by ByteSwap, so either
        // form may stand in the optimised function.
        if (i->flags & kHIRLoadStoreByteSwap) x = Swap(t, x);
        Set(d, x);
        return true;
      }
      case HIROpcode::Store: {
        HIRTypeCode vt = i->src2.value->type;
        uint64_t x = bv();
        if (i->flags & kHIRLoadStoreByteSwap) x = Swap(vt, x);
        std::memcpy(m_->memory + a() % (kMemorySize - 8), &x, HIRTypeSize(vt));
        return true;
      }
      // The generator emits no locals. They come from the register allocator, which spills a value
      // to a slot and reloads it when a bank runs out.
      case HIROpcode::StoreLocal:
        locals_[i->src1.value] = bv();
        return true;
      case HIROpcode::LoadLocal:
        Set(d, locals_[i->src1.value]);
        return true;
      case HIROpcode::Assign: Set(d, a()); return true;
      case HIROpcode::ZeroExtend: Set(d, a()); return true;
      // The sign bit is that of the source type: I8 0x80 becomes -128, and Set cuts it to
      // 0xFFFFFF80 for an I32 result.
      case HIROpcode::SignExtend: Set(d, uint64_t(Signed(i->src1.value->type, a()))); return true;
      case HIROpcode::Truncate: Set(d, a()); return true;
      case HIROpcode::ByteSwap: Set(d, Swap(t, a())); return true;
      case HIROpcode::Add: Set(d, a() + bv()); return true;
      case HIROpcode::Sub: Set(d, a() - bv()); return true;
      case HIROpcode::Mul: Set(d, a() * bv()); return true;
      case HIROpcode::And: Set(d, a() & bv()); return true;
      case HIROpcode::Or: Set(d, a() | bv()); return true;
      case HIROpcode::Xor: Set(d, a() ^ bv()); return true;
      case HIROpcode::Not: Set(d, ~a()); return true;
      case HIROpcode::CompareEq: Set(d, a() == bv()); return true;
      case HIROpcode::CompareNe: Set(d, a() != bv()); return true;
      case HIROpcode::CompareUlt: Set(d, a() < bv()); return true;
      case HIROpcode::CompareSlt: {
        // The result type says nothing about the operands, so the sign is taken from the width of
        // src1.
        HIRTypeCode st = i->src1.value->type;
        Set(d, Signed(st, a()) < Signed(st, bv()));
        return true;
      }
      case HIROpcode::Shl:
      case HIROpcode::Shr:
      case HIROpcode::Sha: {
        HIRTypeCode st = i->src1.value->type;
        // Counts wrap at 64 for I64 and at 32 for all narrower types, not at the type's own width.
        // I8 0x80 shifted by 40 uses 40 & 31 = 8: Shr gives 0, while Sha gives 0xFF.
        unsigned n = unsigned(bv()) & (st == HIRTypeCode::I64 ? 63 : 31);
        uint64_t x = a();
        Set(d, op == HIROpcode::Shl ? x << n
               : op == HIROpcode::Shr ? x >> n
                                      : uint64_t(Signed(st, x) >> n));
        return true;
      }
      case HIROpcode::Select:
        Set(d, a() ? bv() : Get(i->src3.value));
        return true;
      default:
        return Fail(error, std::string("cannot run ") + i->opcode->name);
    }
  }

  Machine* m_;
  std::map<const HIRValue*, uint64_t> values_;
  std::map<const HIRValue*, uint64_t> locals_;
};

// Context fields that overlap: r3 as a whole, its halves and bytes.
struct Field {
  size_t offset;
  HIRTypeCode type;
};
// The I16 at 0x3A is the upper half of the I32 at 0x38, 0x3F is the last byte of the I64 at 0x38,
// and 0x44 is the upper half of the I64 at 0x40. Storing one field thus changes part of what a
// load of another must return.
const Field kFields[] = {
    {0x38, HIRTypeCode::I64}, {0x38, HIRTypeCode::I32}, {0x3C, HIRTypeCode::I32},
    {0x3A, HIRTypeCode::I16}, {0x38, HIRTypeCode::I8},  {0x3F, HIRTypeCode::I8},
    {0x40, HIRTypeCode::I64}, {0x44, HIRTypeCode::I32}, {0xA24, HIRTypeCode::I8},
};

// Every choice is drawn from rng, so calling this again with the same seed builds the same
// function; the test depends on that for its two copies.
void GenerateFunction(HIRBuilder& b, uint32_t seed) {
  std::mt19937 rng(seed);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const int block_count = 2 + below(4);
  std::vector<HIRLabel*> labels;
  // Labels exist before any block is placed, so a branch can name a block further down.
  for (int i = 0; i < block_count; ++i) labels.push_back(b.CreateLabel());

  for (int blk = 0; blk < block_count; ++blk) {
    if (blk) b.PlaceLabel(labels[blk]);
    std::vector<HIRValue*> pool;  // values live only within their block
    // Adds a fresh context load when the pool is empty, and otherwise one time in five, then picks
    // from the whole pool. The first pick in a block is thus a load.
    auto pick = [&]() -> HIRValue* {
      if (pool.empty() || below(5) == 0) {
        const Field& f = kFields[below(std::size(kFields))];
        pool.push_back(b.LoadContext(f.offset, f.type));
      }
      return pool[below(pool.size())];
    };
    // Brings a value to the wanted type: wider ones are truncated, narrower ones zero- or
    // sign-extended at random, and equal types pass through without an instruction.
    auto as = [&](HIRValue* v, HIRTypeCode type) {
      if (v->type == type) return v;
      return HIRTypeSize(v->type) > HIRTypeSize(type) ? b.Truncate(v, type)
             : below(2)                                 ? b.ZeroExtend(v, type)
                                                        : b.SignExtend(v, type);
    };
    const int length = 4 + below(12);
    for (int n = 0; n < length; ++n) {
      HIRValue* x = pick();
      switch (below(11)) {
        case 0: pool.push_back(b.Add(x, as(pick(), x->type))); break;
        case 1: pool.push_back(b.Sub(x, as(b.LoadConstantInt32(below(3)), x->type))); break;
        case 2: pool.push_back(b.Xor(x, as(pick(), x->type))); break;
        case 3: pool.push_back(b.ByteSwap(b.ByteSwap(x))); break;
        // Widening to I64 and truncating back leaves the value as it was, giving the passes a
        // conversion pair to remove; an I64 x is pushed again unchanged.
        case 4: pool.push_back(as(as(x, HIRTypeCode::I64), x->type)); break;
        case 5: {
          const Field& f = kFields[below(std::size(kFields))];
          b.StoreContext(f.offset, as(x, f.type));
          break;
        }
        case 6: {
          HIRValue* address = as(pick(), HIRTypeCode::I32);
          if (below(2)) {
            HIRValue* loaded = b.Load(address, HIRTypeCode::I32);
            pool.push_back(b.ByteSwap(loaded));
            if (below(2)) pool.push_back(loaded);  // read unswapped too
          } else {
            b.Store(address, b.ByteSwap(as(x, HIRTypeCode::I32)));
          }
          break;
        }
        case 7: pool.push_back(b.Select(b.CompareSLT(x, as(pick(), x->type)), x, as(pick(), x->type))); break;
        case 8: b.MemoryBarrier(); break;
        case 9: {
          // Only constant propagation sees through sub.
          HIRTypeCode type = kFields[below(std::size(kFields))].type;
          // rng() delivers 32 bits, so an I64 constant has a zero upper half and narrower types
          // keep the low bits.
          HIRValue* c = b.Sub(as(b.LoadConstantInt64(int64_t(rng())), type), b.LoadZero(type));
          pool.push_back(as(c, kFields[below(std::size(kFields))].type));
          break;
        }
        case 10: {
          // Amounts run from 0 to 69, past both wrap points, so folding a constant shift has to
          // mask the count as the interpreter does.
          HIRValue* amount = b.Sub(b.LoadConstantInt8(int8_t(below(70))), b.LoadConstantInt8(0));
          pool.push_back(below(3) == 0   ? b.Shl(x, amount)
                         : below(2) == 0 ? b.Shr(x, amount)
                                         : b.Sha(x, amount));
          break;
        }
      }
    }
    if (blk + 1 < block_count) {
      // The target lies between the next block and the last. With four blocks, block 1 can reach 2
      // or 3, so code may be skipped but not repeated.
      HIRLabel* forward = labels[blk + 1 + below(block_count - blk - 1)];
      switch (below(4)) {
        case 0: b.BranchTrue(as(pick(), HIRTypeCode::I8), forward); break;
        case 3: {
          // A condition that only constant propagation resolves.
          HIRValue* cond = b.Sub(b.LoadConstantInt8(int8_t(below(2))), b.LoadConstantInt8(0));
          if (below(2)) {
            b.BranchTrue(cond, forward);
          } else {
            b.BranchFalse(cond, forward);
          }
          break;
        }
        case 1: b.Branch(forward); break;
        default: break;  // falls into the next block
      }
    } else {
      b.Return();
    }
  }
  b.CloseBlocks();
}

struct EquivalenceCase {
  const char* name;
  bool extended_load_store;
  uint32_t gpr;
};

void PrintTo(const EquivalenceCase& c, std::ostream* os) { *os << c.name; }

class PipelineEquivalenceTest : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(PipelineEquivalenceTest, OptimisedFunctionComputesTheSame) {
  // RegisterAllocationPass keeps pointers to the banks of the target it is given, so the target is
  // declared outside the loop and outlives each runner.
  backend::TargetDescription target =
      testing::MakeTarget(GetParam().extended_load_store, GetParam().gpr);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Machine initial;
    std::mt19937 rng(seed * 7919);
    for (uint8_t& byte : initial.context) byte = uint8_t(rng());
    for (uint8_t& byte : initial.memory) byte = uint8_t(rng());

    HIRBuilder raw;
    GenerateFunction(raw, seed);
    Machine expected = initial;
    std::string error;
    // The unoptimised function runs first; a failure here points at the generator or the
    // interpreter, not at a pass.
    ASSERT_TRUE(Interpreter(&expected).Run(raw, &error)) << "seed " << seed << ": " << error;

    // The passes rewrite a function in place, so a second one is built from the same seed.
    HIRBuilder optimised;
    GenerateFunction(optimised, seed);
    PassRunner runner(nullptr);
    AddStandardPasses(&runner, target, /*validate=*/true);
    ASSERT_TRUE(runner.Compile(&optimised)) << "seed " << seed;
    Machine actual = initial;
    ASSERT_TRUE(Interpreter(&actual).Run(optimised, &error)) << "seed " << seed << ": " << error;

    // The whole context is compared, not just the generated fields, so a stray write elsewhere
    // also fails.
    ASSERT_EQ(0, std::memcmp(expected.context, actual.context, kContextSize))
        << "seed " << seed << "\n" << testing::DumpText(optimised);
    ASSERT_EQ(0, std::memcmp(expected.memory, actual.memory, kMemorySize)) << "seed " << seed;
  }
}

// The third case shrinks the integer bank to three registers to bring on spilling. The names end
// up in the test names, so they must be valid there.
INSTANTIATE_TEST_SUITE_P(Targets, PipelineEquivalenceTest,
                         ::testing::Values(EquivalenceCase{"X64Banks", false, 5},
                                           EquivalenceCase{"ByteSwappingLoads", true, 5},
                                           EquivalenceCase{"ThreeRegisters", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cvr::cpu::compiler::passes
