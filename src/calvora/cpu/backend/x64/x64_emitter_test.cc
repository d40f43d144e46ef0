#include "calvora/cpu/backend/x64/x64_emitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_backend_test_fixture.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/hir/opcodes.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64 {
namespace {

using hir::HIRTypeCode;

template <typename Body>
std::string Logged(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

class EmitterTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    testing::BackendTest::SetUp();
    if (HasFatalFailure()) return;
    emitter_ = std::make_unique<X64Emitter>(backend_.get(), &allocator_);
  }
  void TearDown() override {
    if (emitter_) emitter_->reset();
  }

  // Emits a whole function (no guest function); the log it wrote.
  std::string EmitLogged(hir::HIRBuilder* builder, bool* ok, void** code) {
    size_t size = 0;
    return Logged([&] { *ok = emitter_->Emit(nullptr, builder, 0, nullptr, code, &size, nullptr); });
  }

  std::vector<uint8_t> Bytes() const {
    return std::vector<uint8_t>(emitter_->getCode(), emitter_->getCode() + emitter_->getSize());
  }

  XbyakAllocator allocator_;
  std::unique_ptr<X64Emitter> emitter_;
};

struct FrameCase {
  const char* name;
  std::vector<HIRTypeCode> locals;
  std::vector<int32_t> offsets;
  size_t frame_size;
};

const FrameCase kFrameCases[] = {
    {"none", {}, {}, 104},
    {"one_i8", {HIRTypeCode::I8}, {104}, 120},
    {"i8_then_i32", {HIRTypeCode::I8, HIRTypeCode::I32}, {104, 108}, 120},
    {"i8_then_v128", {HIRTypeCode::I8, HIRTypeCode::V128}, {104, 112}, 136},
    {"f64_i16_i64", {HIRTypeCode::F64, HIRTypeCode::I16, HIRTypeCode::I64}, {104, 112, 120}, 136},
};

class FrameTest : public EmitterTest, public ::testing::WithParamInterface<FrameCase> {};

// Locals are laid out on their own alignment from 104; the frame keeps rsp
// 16-byte aligned inside the function (it is 8 mod 16 after the call).
TEST_P(FrameTest, LocalsGetOffsetsAndFrameKeepsAlignment) {
  const FrameCase& c = GetParam();
  hir::HIRBuilder builder;
  std::vector<hir::HIRValue*> locals;
  for (HIRTypeCode type : c.locals) locals.push_back(builder.AllocLocal(type));
  size_t frame = 0;
  ASSERT_TRUE(emitter_->EmitBody(&builder, &frame));
  EXPECT_EQ(frame, c.frame_size);
  EXPECT_EQ(frame % 16, 8u);
  for (size_t i = 0; i < locals.size(); ++i) {
    EXPECT_TRUE(locals[i]->IsConstant());
    EXPECT_EQ(locals[i]->type, HIRTypeCode::I32);
    EXPECT_EQ(locals[i]->constant.i32, c.offsets[i]) << "local " << i;
  }
  // sub rsp takes its short form below 128.
  std::vector<uint8_t> code = Bytes();
  ASSERT_GE(code.size(), 4u);
  EXPECT_EQ(code[1], frame < 128 ? 0x83 : 0x81);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A jump without a stated distance reaches a label further than a short
// jump would.
TEST_F(EmitterTest, JumpsAreNearByDefault) {
  Xbyak::Label far;
  emitter_->jz(far);
  for (int n = 0; n < 200; ++n) emitter_->nop();
  EXPECT_NO_THROW(emitter_->L(far));
  EXPECT_EQ(Bytes()[0], 0x0F);  // jz rel32
}

// An instruction without a variant fails the whole function.
TEST_F(EmitterTest, MissingVariantFailsTheFunctionWithBothLines) {
  hir::HIRBuilder builder;
  hir::HIRValue* a = builder.LoadContext(0x220, HIRTypeCode::V128);
  hir::HIRValue* b = builder.LoadContext(0x230, HIRTypeCode::V128);
  hir::HIRValue* eq = builder.CompareEQ(a, b);
  builder.StoreContext(0xA20, eq);
  builder.Return();
  a->reg_index = 0;
  b->reg_index = 1;
  eq->reg_index = 0;
  void* code = nullptr;
  bool ok = true;
  std::string log = EmitLogged(&builder, &ok, &code);
  EXPECT_FALSE(ok);
  EXPECT_EQ(code, nullptr);
  EXPECT_NE(log.find("No sequence match for variant compare_eq"), std::string::npos) << log;
  EXPECT_NE(log.find("Unable to process HIR opcode compare_eq"), std::string::npos) << log;
  EXPECT_EQ(emitter_->getSize(), 0u);
}

// A branch to a label no block defines cannot be resolved: Xbyak's error
// fails that translation with a log line and leaves the emitter usable.
TEST_F(EmitterTest, AssemblerErrorFailsTheTranslation) {
  hir::HIRBuilder builder;
  hir::HIRLabel* nowhere = builder.CreateLabel();
  builder.Branch(nowhere);
  void* code = nullptr;
  bool ok = true;
  std::string log = EmitLogged(&builder, &ok, &code);
  EXPECT_FALSE(ok);
  EXPECT_NE(log.find("code generation for 00000000 failed"), std::string::npos) << log;
  hir::HIRBuilder empty;
  EmitLogged(&empty, &ok, &code);
  EXPECT_TRUE(ok);
  EXPECT_NE(code, nullptr);
}

// Out-of-line pieces follow the epilog, each under the source entry of the
// guest instruction that registered it, so the map stays in code order.
TEST_F(EmitterTest, OutOfLinePiecesFollowTheBodyUnderTheirGuestInstruction) {
  hir::HIRBuilder builder;
  builder.SourceOffset(0x1000);
  hir::HIRValue* a = builder.LoadContext(0x220, HIRTypeCode::F64);
  hir::HIRValue* sum = builder.Add(a, a);
  builder.StoreContext(0x230, sum);
  builder.SourceOffset(0x1004);
  hir::HIRValue* b = builder.LoadContext(0x240, HIRTypeCode::F32);
  hir::HIRValue* product = builder.Mul(b, b);
  builder.StoreContext(0x250, product);
  builder.Return();
  a->reg_index = 0;
  sum->reg_index = 1;
  b->reg_index = 2;
  product->reg_index = 3;
  void* code = nullptr;
  size_t size = 0;
  std::vector<SourceOffsetEntry> map;
  bool ok = false;
  std::string log =
      Logged([&] { ok = emitter_->Emit(nullptr, &builder, 0, nullptr, &code, &size, &map); });
  ASSERT_TRUE(ok) << log;
  ASSERT_EQ(map.size(), 4u);
  const uint32_t guest[] = {0x1000, 0x1004, 0x1000, 0x1004};
  for (size_t n = 0; n < map.size(); ++n) {
    EXPECT_EQ(map[n].guest_address, guest[n]) << n;
    if (n) {
      EXPECT_LT(map[n - 1].code_offset, map[n].code_offset) << n;
    }
  }
  EXPECT_EQ(map[2].hir_offset, map[0].hir_offset);
  EXPECT_LT(map[3].code_offset, size);
  // The epilog's ret comes before the first piece.
  EXPECT_EQ(static_cast<const uint8_t*>(code)[map[2].code_offset - 1], 0xC3);
}

struct OperandCase {
  const char* name;
  HIRTypeCode type;
  bool src1_constant, src2_constant;
  uint8_t constant_slots;
  // Host register numbers (register index 1 is r12 or xmm7, index 0 rbx or
  // xmm6), or kOperandIsConstant / kOperandFails.
  int src1_reg, src2_reg;
};

// Constants reach a body only in the slots its table row names; elsewhere
// they are loaded into r11 (integers) or xmm3/xmm4 (slots 1/2). Values
// without a register and a second integer constant for r11 fail.
TEST_F(EmitterTest, OperandLoadingPlacesConstantsTheBodyDoesNotTake) {
  using detail::kOperandFails;
  using detail::kOperandIsConstant;
  const OperandCase cases[] = {
      {"registers", HIRTypeCode::I32, false, false, kConstNone, 12, 3},
      {"taken_constant", HIRTypeCode::I32, false, true, kConstSrc2, 12, kOperandIsConstant},
      {"int_constant_to_r11", HIRTypeCode::I64, true, false, kConstSrc2, 11, 3},
      {"two_int_constants_for_r11", HIRTypeCode::I32, true, true, kConstNone, 11, kOperandFails},
      {"keep_src1", HIRTypeCode::I64, true, true, kConstSrc1 | kConstSrc2 | kConstKeepSrc1,
       kOperandIsConstant, 11},
      {"keep_src2", HIRTypeCode::I64, true, true, kConstSrc1 | kConstSrc2 | kConstKeepSrc2, 11,
       kOperandIsConstant},
      {"float_constants_to_xmm3_xmm4", HIRTypeCode::F64, true, true, kConstNone, 3, 4},
      {"vector_register_and_constant", HIRTypeCode::V128, false, true, kConstNone, 7, 4},
      {"float_register", HIRTypeCode::F32, false, false, kConstNone, 7, 6},
  };
  for (const OperandCase& c : cases) {
    hir::HIRBuilder builder;
    hir::HIRValue* a = builder.NewValue(c.type);
    hir::HIRValue* b = builder.NewValue(c.type);
    a->reg_index = 1;
    b->reg_index = 0;
    if (c.src1_constant) a->flags |= hir::kHIRValueConstant;
    if (c.src2_constant) b->flags |= hir::kHIRValueConstant;
    hir::HIRInstruction* add =
        builder.AppendInstruction(hir::HIROpcode::Add, 0, builder.NewValue(c.type));
    add->SetSrc1(a);
    add->SetSrc2(b);
    int r11_users = 0;
    SequenceOperandKind kind = static_cast<SequenceOperandKind>(4 + static_cast<uint32_t>(c.type));
    int reg1 = detail::PlaceValueOperand(*emitter_, add, 1, kind, c.constant_slots, &r11_users);
    int reg2 = detail::PlaceValueOperand(*emitter_, add, 2, kind, c.constant_slots, &r11_users);
    EXPECT_EQ(reg1, c.src1_reg) << c.name;
    EXPECT_EQ(reg2, c.src2_reg) << c.name;
    emitter_->reset();
  }
  // A value without a register cannot be emitted.
  hir::HIRBuilder builder;
  hir::HIRValue* loose = builder.NewValue(HIRTypeCode::I32);
  loose->reg_index = -1;
  hir::HIRInstruction* neg =
      builder.AppendInstruction(hir::HIROpcode::Neg, 0, builder.NewValue(HIRTypeCode::I32));
  neg->SetSrc1(loose);
  int r11_users = 0;
  EXPECT_EQ(detail::PlaceValueOperand(*emitter_, neg, 1, SequenceOperandKind::I32, kConstSrc1,
                                      &r11_users),
            detail::kOperandFails);
}

struct TrapCase {
  uint16_t type;
  std::vector<uint8_t> bytes;  // empty: a host call
  bool warns;
};

TEST_F(EmitterTest, TrapTypes) {
  const TrapCase cases[] = {
      {25, {}, false},
      {7, {0xCC}, true},
      {0xFFFF, {0x0F, 0x0B}, false},  // an instruction the frontend could not translate
  };
  for (const TrapCase& c : cases) {
    std::string log = Logged([&] { emitter_->EmitTrap(c.type); });
    EXPECT_EQ(Bytes(), c.bytes) << "type " << c.type;
    EXPECT_EQ(log.find("Unknown trap type") != std::string::npos, c.warns) << log;
    emitter_->reset();
  }
  // Types 0 and 22 call HostTrap directly (context in rcx).
  emitter_->EmitTrap(0);
  EXPECT_GT(emitter_->getSize(), 10u);
}

TEST_F(EmitterTest, StoreImm64UsesOneStoreOnlyForSignExtendedValues) {
  const struct {
    uint64_t value;
    size_t stores;
  } cases[] = {
      {0xFFFFFFFF80000000ull, 1}, {0x0000000080000000ull, 2}, {5, 1}, {0x0000000100000000ull, 2}};
  for (const auto& c : cases) {
    emitter_->EmitStoreImm64(emitter_->rcx + 0x100, c.value);
    std::vector<uint8_t> code = Bytes();
    // mov qword [rcx+disp32], imm32 is 11 bytes; two dword stores 10 each.
    EXPECT_EQ(code.size(), c.stores == 1 ? 11u : 20u) << std::hex << c.value;
    emitter_->reset();
  }
}

// Constant loads never touch the frame, and keep every bit (-0.0 too).
TEST_F(EmitterTest, ConstantLoadsKeepTheirBits) {
  using LoadFn = __attribute__((ms_abi)) void (*)(vec128_s * out);
  struct Case {
    const char* name;
    void (*load)(X64Emitter& e);
    vec128_s expected;
  };
  vec128_s neg_zero{};
  neg_zero.u32[0] = 0x80000000;
  vec128_s neg_zero_d{};
  neg_zero_d.u64[0] = 0x8000000000000000ull;
  vec128_s mixed{};
  mixed.u64[0] = ~0ull;
  mixed.u64[1] = 0x0123456789ABCDEFull;
  vec128_s ones{};
  ones.u64[0] = ones.u64[1] = ~0ull;
  vec128_s low_only{};
  low_only.u64[0] = 0x1122334455667788ull;
  const Case cases[] = {
      {"float_neg_zero", [](X64Emitter& e) { e.LoadFloatConstant(e.xmm1, -0.0f); }, neg_zero},
      {"double_neg_zero", [](X64Emitter& e) { e.LoadDoubleConstant(e.xmm1, -0.0); }, neg_zero_d},
      {"vector_mixed",
       [](X64Emitter& e) {
         vec128_s v{};
         v.u64[0] = ~0ull;
         v.u64[1] = 0x0123456789ABCDEFull;
         e.LoadVectorConstant(e.xmm1, v);
       },
       mixed},
      {"vector_ones",
       [](X64Emitter& e) {
         vec128_s v{};
         v.u64[0] = v.u64[1] = ~0ull;
         e.LoadVectorConstant(e.xmm1, v);
       },
       ones},
      {"vector_low_only",
       [](X64Emitter& e) {
         vec128_s v{};
         v.u64[0] = 0x1122334455667788ull;
         e.LoadVectorConstant(e.xmm1, v);
       },
       low_only},
  };
  for (const Case& c : cases) {
    // Garbage in xmm1 first, so that a load that leaves bits fails.
    emitter_->mov(emitter_->rax, 0x5555555555555555ull);
    emitter_->vmovq(emitter_->xmm1, emitter_->rax);
    emitter_->vpunpcklqdq(emitter_->xmm1, emitter_->xmm1, emitter_->xmm1);
    size_t before = emitter_->getSize();
    c.load(*emitter_);
    std::vector<uint8_t> load(emitter_->getCode() + before,
                              emitter_->getCode() + emitter_->getSize());
    emitter_->vmovups(emitter_->ptr[emitter_->rcx], emitter_->xmm1);
    emitter_->ret();
    // No [rsp+32] or [rsp+40] operand: the frame's scratch slot 0 stays.
    for (size_t i = 0; i + 1 < load.size(); ++i) {
      EXPECT_FALSE(load[i] == 0x24 && (load[i + 1] == 0x20 || load[i + 1] == 0x28)) << c.name;
    }
    auto run = reinterpret_cast<LoadFn>(emitter_->CommitToCache(0, nullptr));
    ASSERT_NE(run, nullptr);
    vec128_s out{};
    run(&out);
    EXPECT_EQ(out.u64[0], c.expected.u64[0]) << c.name;
    EXPECT_EQ(out.u64[1], c.expected.u64[1]) << c.name;
  }
}

}  // namespace
}  // namespace cvr::cpu::backend::x64
