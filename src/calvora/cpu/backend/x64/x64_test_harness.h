#pragma once

// Test-only: runs one HIR instruction (or a few, built by the test) on the
// real backend. The sources are read from the guest context by load_context
// into host registers the test chooses, or are constants; the result is
// written back by store_context and compared by the test with a C++
// reference. Registers are assigned here, not by the passes, so a table row
// can make the destination share a register with a source.
//
// One harness at a time per process: the code cache lives at fixed host
// addresses.

#include <gflags/gflags.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calvora/base/vec128.h"
#include "calvora/cpu/backend/x64/x64_assembler.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/hir/instruction.h"
#include "calvora/memory/global_lock.h"
#include "calvora/memory/memory.h"

DECLARE_bool(enable_haswell_instructions);

namespace cvr::cpu::backend::x64::testing {

using hir::HIRBuilder;
using hir::HIROpcode;
using hir::HIRTypeCode;
using hir::HIRValue;
// The loaded sources handed to a test's build function, in operand order.
using Values = std::vector<hir::HIRValue*>;

// One source of the instruction under test.
struct TestOperand {
  HIRTypeCode type = HIRTypeCode::I32;
  vec128_s bits{};  // the value, in the low bytes for narrow types
  bool constant = false;
  int reg = 0;  // index in its bank: 0-4 (rbx, r12-r15) or 0-9 (xmm6-xmm15)
};

inline vec128_s Bits(uint64_t low, uint64_t high = 0) {
  vec128_s v{};
  v.u64[0] = low;
  v.u64[1] = high;
  return v;
}
inline vec128_s F32Bits(float f) { return Bits(uint64_t{std::bit_cast<uint32_t>(f)}); }
inline vec128_s F64Bits(double d) { return Bits(std::bit_cast<uint64_t>(d)); }

// A source in register `reg`, or a constant.
inline TestOperand Reg(HIRTypeCode type, vec128_s bits, int reg) { return {type, bits, false, reg}; }
inline TestOperand Const(HIRTypeCode type, vec128_s bits) { return {type, bits, true, 0}; }
inline TestOperand Reg(HIRTypeCode type, uint64_t bits, int reg) { return Reg(type, Bits(bits), reg); }
inline TestOperand Const(HIRTypeCode type, uint64_t bits) { return Const(type, Bits(bits)); }

// Bytes of the result slot that the store did not reach keep this.
constexpr uint8_t kResultFill = 0xCD;

// Allocatable registers of the two banks, by index.
constexpr int kGprCount = 5;
constexpr int kXmmCount = 10;

class InstructionHarness {
 public:
  // Context slots: sources in v[0..2], the result in v[3].
  static constexpr size_t kSourceOffset = offsetof(GuestContext, v);
  static constexpr size_t kResultOffset = offsetof(GuestContext, v) + 3 * sizeof(vec128_s);
  static constexpr uint32_t kScratchSize = 0x1000;
  static constexpr uint64_t kReturnAddress = 0xBCBCBCBC;
  // Context slots of the bystanders: the allocatable registers the code
  // under test does not name, loaded before it and stored back after it.
  static constexpr int kBystanderSlot = 128 - kGprCount - kXmmCount;
  // After the code, a guest memory load through rdx lands here: it reads
  // kMembaseProbe only when the code left the memory base in rdx.
  static constexpr int kMembaseSlot = kBystanderSlot - 1;
  static constexpr uint64_t kMembaseProbe = 0x3E3B45E0C0FFEE11ull;

  // Appends the code under test; answers the value to store, or null.
  using Build = std::function<hir::HIRValue*(hir::HIRBuilder& builder, const Values& sources)>;

  explicit InstructionHarness(bool haswell) : saved_flag_(FLAGS_enable_haswell_instructions) {
    FLAGS_enable_haswell_instructions = haswell;
    if (memory_.MapAddressSpace() != 0) return;
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    backend_ = std::make_unique<X64Backend>(cpu_.get());
    if (!backend_->Initialize()) return;
    assembler_ = std::make_unique<X64Assembler>(backend_.get());
    assembler_->Initialize();
    scratch_address_ = memory_.AllocSystemBlock(kScratchSize);
    probe_address_ = memory_.AllocSystemBlock(16);
    if (!scratch_address_ || !probe_address_) return;
    std::memcpy(memory_.TranslateVirtual(probe_address_), &kMembaseProbe, 8);
    context_ = std::make_unique<GuestContext>();
    ready_ = true;
  }
  ~InstructionHarness() {
    functions_.clear();
    assembler_.reset();
    backend_.reset();
    cpu_.reset();
    FLAGS_enable_haswell_instructions = saved_flag_;
  }
  InstructionHarness(const InstructionHarness&) = delete;
  InstructionHarness& operator=(const InstructionHarness&) = delete;

  bool ready() const { return ready_; }
  GuestMemory& memory() { return memory_; }
  GuestContext& context() { return *context_; }
  X64Backend& backend() { return *backend_; }
  uint32_t host_features() const { return assembler_->emitter()->host_features(); }
  // A zeroed 4 KiB guest block for memory operations, 32-byte aligned.
  uint32_t scratch_address() const { return scratch_address_; }
  uint8_t* scratch() { return memory_.TranslateVirtual(scratch_address_); }

  // A value the test creates inside `build` that lives in a register.
  static hir::HIRValue* NewRegisterValue(hir::HIRBuilder& builder, HIRTypeCode type, int reg) {
    hir::HIRValue* value = builder.NewValue(type);
    value->reg_index = reg;
    return value;
  }
  static hir::HIRValue* NewConstant(hir::HIRBuilder& builder, HIRTypeCode type, vec128_s bits) {
    hir::HIRValue* value = builder.NewValue(type);
    value->flags |= hir::kHIRValueConstant;
    value->constant.v128 = bits;
    return value;
  }

  // Loads the sources, lets `build` append the code under test, stores the
  // value it answers (when not null) into the result slot and assembles it
  // all into a function that lives as long as the harness. Null when the
  // backend refused it. Sources that name the same register are one value:
  // they must hold the same bits.
  X64Function* Compile(const std::vector<TestOperand>& sources, const Build& build) {
    if (!ready_) {
      ADD_FAILURE() << "harness not set up";
      return nullptr;
    }
    hir::HIRBuilder builder;
    builder.StartBlock();
    Values values;
    for (size_t n = 0; n < sources.size(); ++n) {
      const TestOperand& s = sources[n];
      if (s.constant) {
        values.push_back(NewConstant(builder, s.type, s.bits));
        continue;
      }
      hir::HIRValue* shared = nullptr;
      for (size_t m = 0; m < n; ++m) {
        if (!sources[m].constant && IsXmm(sources[m].type) == IsXmm(s.type) &&
            sources[m].reg == s.reg) {
          EXPECT_EQ(sources[m].type, s.type) << "sources sharing a register differ in type";
          EXPECT_TRUE(sources[m].bits == s.bits) << "sources sharing a register differ";
          shared = values[m];
        }
      }
      if (!shared) {
        context_->v[n] = s.bits;
        shared = builder.LoadContext(kSourceOffset + n * sizeof(vec128_s), s.type);
        shared->reg_index = s.reg;
      }
      values.push_back(shared);
    }
    hir::HIRValue* result = build(builder, values);
    if (result) builder.StoreContext(kResultOffset, result);
    std::vector<int> bystanders = GuardBystanders(builder);

    auto function = std::make_unique<X64Function>(nullptr, 0);
    if (!assembler_->Assemble(function.get(), &builder, 0, nullptr)) return nullptr;
    functions_.push_back(std::move(function));
    bystanders_.push_back(std::move(bystanders));
    return functions_.back().get();
  }

  // Runs a compiled function on the context and answers the result slot.
  vec128_s Execute(X64Function* function) {
    std::memset(&context_->v[3], kResultFill, sizeof(vec128_s));
    for (int k = 0; k < kGprCount + kXmmCount; ++k) context_->v[kBystanderSlot + k] = Sentinel(k);
    // Left as it is when the code under test leaves the function early.
    context_->v[kMembaseSlot] = Bits(kMembaseProbe);
    context_->virtual_membase = memory_.virtual_membase();
    context_->physical_membase = memory_.physical_membase();
    context_->cpu = cpu_.get();
    context_->global_lock = &GetGlobalLock();
    backend_->enter_guest_thunk()(function->CodeStart(), context_.get(), kReturnAddress);
    for (size_t n = 0; n < functions_.size(); ++n) {
      if (functions_[n].get() != function) continue;
      for (int k : bystanders_[n]) {
        EXPECT_TRUE(context_->v[kBystanderSlot + k] == Sentinel(k))
            << "the code changed " << RegisterName(k) << ", which it does not name";
      }
    }
    EXPECT_EQ(context_->v[kMembaseSlot].u64[0], kMembaseProbe)
        << "a guest memory load after the code read elsewhere: rdx is not the memory base";
    return context_->v[3];
  }

  // Compile and Execute.
  std::optional<vec128_s> Run(const std::vector<TestOperand>& sources, const Build& build) {
    X64Function* function = Compile(sources, build);
    if (!function) return std::nullopt;
    return Execute(function);
  }

  // dest (of `dest_type`, in register `dest_reg`) = opcode(sources).
  std::optional<vec128_s> RunInstruction(hir::HIROpcode opcode, uint16_t flags,
                                         HIRTypeCode dest_type, int dest_reg,
                                         const std::vector<TestOperand>& sources) {
    return Run(sources, [&](hir::HIRBuilder& b, const Values& values) {
      hir::HIRValue* dest = NewRegisterValue(b, dest_type, dest_reg);
      hir::HIRInstruction* instr = b.AppendInstruction(opcode, flags, dest);
      for (size_t n = 0; n < values.size(); ++n) instr->SetSrc(static_cast<int>(n + 1), values[n]);
      return dest;
    });
  }

  static bool IsXmm(HIRTypeCode type) {
    return type == HIRTypeCode::F32 || type == HIRTypeCode::F64 || type == HIRTypeCode::V128;
  }

 private:
  // Bystander k: the gprs first (rbx, r12-r15), then xmm6-xmm15.
  static vec128_s Sentinel(int k) {
    return Bits(0x5EB7000000000000ull | uint64_t(k) << 8 | 0x11, 0xA5A5A5A5A5A5A5A5ull ^ uint64_t(k));
  }
  static std::string RegisterName(int k) {
    static const char* const kGprNames[kGprCount] = {"rbx", "r12", "r13", "r14", "r15"};
    if (k < kGprCount) return kGprNames[k];
    return "xmm" + std::to_string(6 + k - kGprCount);
  }

  // Loads a sentinel into every allocatable register no instruction names,
  // ahead of the code, and stores each back after it; answers their slots.
  // None around a guest call: the callee owns every register. Then appends
  // the memory base probe.
  std::vector<int> GuardBystanders(hir::HIRBuilder& builder) {
    bool named[kGprCount + kXmmCount] = {};
    hir::HIRInstruction* first = nullptr;
    bool calls = false;
    for (hir::HIRBlock* block = builder.first_block(); block; block = block->next) {
      for (hir::HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
        if (!first) first = instr;
        auto opcode = static_cast<hir::HIROpcode>(instr->opcode->number);
        calls |= opcode == hir::HIROpcode::Call || opcode == hir::HIROpcode::CallTrue ||
                 opcode == hir::HIROpcode::CallIndirect ||
                 opcode == hir::HIROpcode::CallIndirectTrue;
        for (int slot = 0; slot < 4; ++slot) {
          const hir::HIRValue* value = nullptr;
          if (slot == 0) {
            value = instr->dest;
          } else if (instr->opcode->kind(slot) == hir::HIROperandKind::Value) {
            value = instr->Src(slot).value;
          }
          if (!value || value->IsConstant() || value->reg_index < 0) continue;
          int k = IsXmm(value->type) ? kGprCount + value->reg_index : value->reg_index;
          if (k < kGprCount + kXmmCount) named[k] = true;
        }
      }
    }
    std::vector<int> guarded;
    for (int k = 0; k < kGprCount + kXmmCount; ++k) {
      if (named[k] || calls) continue;
      size_t offset = offsetof(GuestContext, v) + (kBystanderSlot + k) * sizeof(vec128_s);
      bool xmm = k >= kGprCount;
      hir::HIRValue* value =
          builder.LoadContext(offset, xmm ? HIRTypeCode::V128 : HIRTypeCode::I64);
      value->reg_index = xmm ? k - kGprCount : k;
      if (first) value->def->MoveBefore(first);
      builder.StoreContext(offset, value);
      guarded.push_back(k);
    }
    hir::HIRValue* probe = builder.Load(
        builder.LoadConstantUint64(probe_address_), HIRTypeCode::I64);
    probe->reg_index = 0;
    builder.StoreContext(offsetof(GuestContext, v) + kMembaseSlot * sizeof(vec128_s), probe);
    return guarded;
  }

  bool saved_flag_;
  bool ready_ = false;
  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
  std::unique_ptr<X64Backend> backend_;
  std::unique_ptr<X64Assembler> assembler_;
  std::unique_ptr<GuestContext> context_;
  std::vector<std::unique_ptr<X64Function>> functions_;
  std::vector<std::vector<int>> bystanders_;  // per function
  uint32_t scratch_address_ = 0;
  uint32_t probe_address_ = 0;
};

// The low `bytes` bytes of a result, as an integer.
inline uint64_t Low(const vec128_s& v, int bytes) {
  return bytes >= 8 ? v.u64[0] : v.u64[0] & ((uint64_t{1} << (bytes * 8)) - 1);
}

// Whether the store reached only the low `bytes` bytes of the result slot.
inline bool RestUntouched(const vec128_s& v, int bytes) {
  for (int n = bytes; n < 16; ++n) {
    if (v.u8[n] != kResultFill) return false;
  }
  return true;
}

// One scalar instruction of a table and the low bits of its result.
struct ScalarCase {
  const char* what;
  hir::HIROpcode op;
  uint16_t flags;
  HIRTypeCode type;  // of the destination
  int dest_reg;
  std::vector<TestOperand> sources;
  uint64_t expected;
};

// Runs every case; each must give its expected bits and store nothing past
// its type's width.
inline void ExpectScalarCases(InstructionHarness& harness, std::span<const ScalarCase> cases) {
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = harness.RunInstruction(c.op, c.flags, c.type, c.dest_reg, c.sources);
    ASSERT_TRUE(result.has_value());
    const int bytes = static_cast<int>(hir::HIRTypeSize(c.type));
    EXPECT_EQ(Low(*result, bytes), c.expected) << std::hex << Low(*result, bytes);
    EXPECT_TRUE(RestUntouched(*result, bytes));
  }
}

// Test suites over both settings of `enable_haswell_instructions`.
class HaswellSettingTest : public ::testing::TestWithParam<bool> {};

inline std::string HaswellSettingName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Haswell" : "Baseline";
}

}  // namespace cvr::cpu::backend::x64::testing
