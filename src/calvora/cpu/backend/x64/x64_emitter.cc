/*
 * Turns the HIR of one function into x64 code and hands the finished bytes to the code cache. Emit
 * drives the run: EmitBody lays out the frame, surveys the function for loops and written fields,
 * then lets the variant found for each instruction emit itself; pieces queued on the way and local
 * constants follow behind the epilog. During emission the object tracks what the host will hold at
 * run time: the float mode, the guest address in rax, the host flags and the context fields a loop
 * keeps in registers. Generated code holds the context in rcx and the guest memory base in rdx, so
 * calls are followed by reloads of both.
 */
#include "calvora/cpu/backend/x64/x64_emitter.h"

#include <gflags/gflags.h>
#include <xbyak/xbyak_util.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/backend/x64/x64_host_callbacks.h"
#include "calvora/cpu/backend/x64/x64_indirection_pages.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/chunk_arena.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/hir/hir_builder.h"

DEFINE_bool(enable_debugprint_log, false, "Log debugprint traps to the active debugger");
DEFINE_bool(ignore_undefined_externs, true, "Don't exit when an undefined extern is called.");
DEFINE_bool(emit_source_annotations, false,
            "Add extra movs and nops to make disassembly easier to read.");

DECLARE_bool(enable_haswell_instructions);

namespace cvr::cpu::backend::x64 {

namespace {

constexpr size_t kSourceMapChunkSize = 0x400000;
constexpr uint16_t kTrapUntranslatable = 0xFFFF;
constexpr uint32_t kTraceCalls = 0x40;
constexpr uint32_t kTraceInstructions = 0x80;

uint32_t LocalSize(hir::HIRTypeCode type) {
  size_t size = hir::HIRTypeSize(type);
  return static_cast<uint32_t>(size);
}

// The processor is probed once per process: each CPUID is slow under
// virtualisation, and every backend and emitter asks.
const Xbyak::util::Cpu& HostCpu() {
  static const Xbyak::util::Cpu cpu;
  return cpu;
}

}  // namespace

uint32_t DetectHostCpuFeatures() {
  // Switching the flag off hides the optional extensions even where the processor has them. AVX is
  // not among them, because the constructor refuses to run without it.
  if (!FLAGS_enable_haswell_instructions) return 0;
  const Xbyak::util::Cpu& cpu = HostCpu();
  uint32_t features = 0;
  if (cpu.has(Xbyak::util::Cpu::tAVX2)) features |= kX64EmitAvx2;
  if (cpu.has(Xbyak::util::Cpu::tFMA)) features |= kX64EmitFma;
  if (cpu.has(Xbyak::util::Cpu::tLZCNT)) features |= kX64EmitLzcnt;
  if (cpu.has(Xbyak::util::Cpu::tBMI2)) features |= kX64EmitBmi2;
  if (cpu.has(Xbyak::util::Cpu::tF16C)) features |= kX64EmitF16c;
  if (cpu.has(Xbyak::util::Cpu::tMOVBE)) features |= kX64EmitMovbe;
  return features;
}

uint8_t* XbyakAllocator::alloc(size_t size) {
  // aligned_alloc wants a size that is a multiple of the alignment: 1 becomes 4096 and 4097
  // becomes 8192. A request for 0 still gets a page, so the result can be told from a failure.
  size_t rounded = (size + 4095) & ~size_t{4095};
  return static_cast<uint8_t*>(std::aligned_alloc(4096, rounded ? rounded : 4096));
}

void XbyakAllocator::free(uint8_t* p) { std::free(p); }

X64Emitter::X64Emitter(X64Backend* backend, XbyakAllocator* allocator, size_t buffer_size)
    : Xbyak::CodeGenerator(buffer_size, Xbyak::AutoGrow, allocator),
      backend_(backend),
      cpu_(backend->cpu()),
      code_cache_(backend->x64_code_cache()),
      allocator_(allocator),
      source_map_arena_(std::make_unique<ChunkArena>(kSourceMapChunkSize, ChunkArena::kPacked)) {
  if (!HostCpu().has(Xbyak::util::Cpu::tAVX)) {
    FatalExit(
        "Your CPU is too old to support Calvora. See the FAQ for system requirements at "
        "https://calvora.invalid/faq#system-requirements");
  }
  host_features_ = DetectHostCpuFeatures();
  // A short jump whose target ends up too far is an assembler error.
  setDefaultJmpNEAR(true);
}

X64Emitter::~X64Emitter() = default;

bool X64Emitter::Emit(GuestFunction* function, hir::HIRBuilder* builder, TranslationFlags flags,
                      FunctionListings* debug_info, void** out_code, size_t* out_code_size,
                      std::vector<SourceOffsetEntry>* out_source_map) {
  CVR_PROFILE_SCOPE("cpu", "cvr::cpu::backend::x64::X64Emitter::Emit");
  debug_info_ = debug_info;
  flags_ = flags;
  function_ = function;
  // A null function is allowed: it has no trace data, and its guest address counts as 0.
  trace_data_ = function ? function->trace_data() : nullptr;
  source_map_arena_->Rewind();
  uint32_t guest_address = function ? function->address() : 0;
  try {
    size_t stack_size = 0;
    if (!EmitBody(builder, &stack_size)) {
      reset();
      return false;
    }
    // The size has to be read now, because CommitToCache resets the buffer whether or not the
    // placement succeeds. For the same reason the null case below needs no reset of its own.
    size_t code_size = getSize();
    void* code = CommitToCache(stack_size, function);
    if (!code) {
      LogPrintf(LogLevel::Error, "X64Emitter: no room in the code cache for %.8X", guest_address);
      return false;
    }
    *out_code = code;
    *out_code_size = code_size;
  } catch (const Xbyak::Error& error) {
    LogPrintf(LogLevel::Error, "X64Emitter: code generation for %.8X failed: %s", guest_address,
              error.what());
    // Xbyak reports errors by throwing, which skips the clean-up in EmitBody. The epilog label was
    // a local there and is gone, and the queued pieces and constants belong to the abandoned code.
    epilog_label_ = nullptr;
    out_of_line_.clear();
    local_constants_.clear();
    reset();
    return false;
  }
  // Out-of-line pieces add their entries after the body's, and their code lies behind it, so the
  // entries come out in rising code offset.
  if (out_source_map) source_map_arena_->CopyAllTo(out_source_map);
  return true;
}

bool X64Emitter::EmitBody(hir::HIRBuilder* builder, size_t* out_stack_size) {
  Xbyak::Label epilog;
  epilog_label_ = &epilog;
  last_source_entry_ = nullptr;
  out_of_line_.clear();
  local_constants_.clear();

  // Locals become I32 constants holding their frame offsets.
  uint32_t offset = StackFrameLayout::kLocals;
  for (hir::HIRValue* local : builder->locals()) {
    uint32_t size = LocalSize(local->type);
    // A local is aligned to its own size: a 16-byte local at offset 100 moves to (100 + 15) / 16 *
    // 16 = 112. A size of 0 skips the step, which would divide by zero.
    if (size) offset = (offset + size - 1) / size * size;
    local->SetConstant(static_cast<int32_t>(offset));
    offset += size;
  }
  uint32_t locals = offset - StackFrameLayout::kLocals;
  // 20 bytes of locals take 32. Rounding to 16 means that the locals never change how rsp is
  // aligned at calls; that depends on kLocals alone.
  stack_size_ = StackFrameLayout::kLocals + ((locals + 15) & ~15u);
  *out_stack_size = stack_size_;

  sub(rsp, static_cast<uint32_t>(stack_size_));
  mov(qword[rsp + StackFrameLayout::kContext], rcx);
  mov(qword[rsp + StackFrameLayout::kGuestReturnAddress], rdx);
  mov(qword[rsp + StackFrameLayout::kCallReturnAddress], 0);
  if ((flags_ & kTraceCalls) && trace_data_) {
    // rdx still holds the return address here. The thread id picks a bit of
    // the 64-bit mask, so it is cut to six bits.
    mov(r8, reinterpret_cast<uint64_t>(trace_data_));
    lock();
    inc(qword[r8 + offsetof(FunctionTraceData, call_count)]);
    mov(rax, qword[r8 + offsetof(FunctionTraceData, call_count)]);
    and_(rax, 3);
    mov(dword[r8 + rax * 4 + offsetof(FunctionTraceData, recent_return_addresses)], edx);
    movzx(eax, word[rcx + offsetof(GuestContext, thread_id)]);
    // With a register index and a memory operand, bts reaches past the addressed qword for bit
    // numbers above 63 and would change memory behind the mask.
    and_(eax, 63);
    lock();
    bts(qword[r8 + offsetof(FunctionTraceData, thread_mask)], rax);
  }
  mov(rdx, qword[rcx + offsetof(GuestContext, virtual_membase)]);

  // Has to run before the first block is emitted: whether a block heads a loop is known only from
  // a branch that comes later.
  SurveyFunction(builder);
  // Source marks write into the code between sequences. Tracing increments a counter through rax,
  // which destroys both rax and the flags; annotations only move into eax. HostStateKept gets the
  // two cases separately.
  const bool traced = (flags_ & (kTraceCalls | kTraceInstructions)) && trace_data_;
  const bool marks_rax = traced || FLAGS_emit_source_annotations;
  float_mode_ = FloatMode::kIeee;
  size_t position = 0;
  for (hir::HIRBlock* block = builder->first_block(); block; block = block->next, ++position) {
    // A later block of a loop that keeps fields is reached only from the
    // block before it, with the fields in their registers and in the
    // loop's float mode.
    const bool in_loop = loop_.block != nullptr;
    // Branches reach a block in IEEE mode; so must the fall-through.
    if (!in_loop) SetFloatMode(FloatMode::kIeee);
    for (hir::HIRLabel* label = block->label_head; label; label = label->next) {
      L(HIRLabelName(label));
    }
    // A loop that keeps fields in registers loads them on the way in; its
    // turns start after the loads.
    if (!in_loop && position < loop_heads_.size() && loop_heads_[position]) {
      loop_ = ChooseLoopRegisters(block, IsFeatureEnabled(kX64EmitFma));
      MoveLoopFields(/*to_registers=*/true);
      if (loop_.non_java) SetFloatMode(FloatMode::kNonJava);
      // The branch back lands here, behind the loads and the mode switch, while entries from
      // outside use the block's own labels above and run through both.
      if (loop_.block) L(LoopTurnLabelName(block));
    }
    // Code may come here from elsewhere with any flags and any eax.
    host_flags_ = HostFlags();
    address_in_rax_ = nullptr;
    for (hir::HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      // The branch back of a non-Java loop goes to its turns in that mode;
      // its side exits leave it through code that clears the mode.
      const bool keeps_mode =
          loop_.non_java && (instr == loop_.back_edge || IsSideExit(instr));
      switch (keeps_mode ? FloatModeNeed::kEither : FloatModeNeedOf(instr)) {
        case FloatModeNeed::kIeee: SetFloatMode(FloatMode::kIeee); break;
        case FloatModeNeed::kNonJava: SetFloatMode(FloatMode::kNonJava); break;
        case FloatModeNeed::kEither: break;
      }
      const VariantEntry* entry = FindVariant(MakeSequenceKey(instr));
      // Cleared before the sequence runs, so that afterwards they tell whether it declared a new
      // state itself. If it did not, HostStateKept decides whether the old state outlived the
      // instruction; otherwise it is forgotten and the next user starts afresh.
      host_flags_set_ = false;
      address_in_rax_set_ = false;
      if (!entry || !entry->select || !entry->select(*this, instr, *entry)) {
        LogPrintf(LogLevel::Error, "No sequence match for variant %s", instr->opcode->name);
        LogPrintf(LogLevel::Error, "Unable to process HIR opcode %s", instr->opcode->name);
        epilog_label_ = nullptr;
        out_of_line_.clear();
        loop_ = LoopRegisters();
        local_constants_.clear();
        return false;
      }
      if (!host_flags_set_ || !address_in_rax_set_) {
        const KeptHostState kept = HostStateKept(instr, traced, marks_rax);
        if (!host_flags_set_ && !kept.flags) host_flags_ = HostFlags();
        if (!address_in_rax_set_ && !kept.rax) address_in_rax_ = nullptr;
      }
      if (instr == loop_.back_edge) {
        // The loop falls through: its fields go back to the context.
        MoveLoopFields(/*to_registers=*/false);
        SetFloatMode(FloatMode::kIeee);
        loop_ = LoopRegisters();
      }
    }
  }

  SetFloatMode(FloatMode::kIeee);
  L(epilog);
  mov(rcx, qword[rsp + StackFrameLayout::kContext]);
  add(rsp, static_cast<uint32_t>(stack_size_));
  ret();
  // Pieces go before the constants because a piece may still ask for a local constant or jump to
  // the epilog, so the epilog label must remain valid until they are done.
  EmitOutOfLineCode();
  EmitLocalConstants();
  epilog_label_ = nullptr;
  if (FLAGS_emit_source_annotations) {
    for (int i = 0; i < 5; ++i) nop();
  }
  return true;
}

void X64Emitter::SurveyFunction(hir::HIRBuilder* builder) {
  written_fields_.reset();
  writes_everything_ = false;
  loop_heads_.clear();
  loop_ = LoopRegisters();
  next_loop_exit_ = 0;
  // The last blocks, by position, that a branch back may reach.
  const hir::HIRBlock* recent[LoopRegisters::kMaxBlocks] = {};
  size_t position = 0;
  for (hir::HIRBlock* block = builder->first_block(); block; block = block->next, ++position) {
    recent[position % LoopRegisters::kMaxBlocks] = block;
    for (hir::HIRInstruction* instr = block->instr_head; instr; instr = instr->next) {
      const uint32_t number = instr->opcode->number;
      if (number == static_cast<uint32_t>(hir::HIROpcode::StoreContext)) {
        const uint64_t first = instr->src1.offset / kFieldGranule;
        // Both ends count, so a store marks every granule it touches. With a granule of 8, 16
        // bytes at offset 24 would mark 3 and 4. Offsets beyond the bitset are dropped by the
        // loop's bound.
        const uint64_t last = (instr->src1.offset + hir::HIRTypeSize(instr->src2.value->type) - 1) /
                              kFieldGranule;
        for (uint64_t n = first; n <= last && n < written_fields_.size(); ++n) {
          written_fields_.set(n);
        }
        continue;
      }
      // The control opcodes come first in the table.
      if (number > static_cast<uint32_t>(hir::HIROpcode::BranchFalse)) continue;
      switch (static_cast<hir::HIROpcode>(number)) {
        case hir::HIROpcode::BranchTrue:
        case hir::HIROpcode::BranchFalse:
          // Looks back from the current block, starting with the block itself for a loop of one
          // block. `recent` is a ring, so only the last kMaxBlocks positions can be found, and
          // `back <= position` keeps the subtraction from wrapping at the start of the function.
          for (size_t back = 0; back < LoopRegisters::kMaxBlocks && back <= position; ++back) {
            const size_t head = position - back;
            if (!IsBackEdge(instr, recent[head % LoopRegisters::kMaxBlocks])) continue;
            // Grows only as far as the highest head found, which is why EmitBody compares the
            // position with the size before it reads an entry.
            if (loop_heads_.size() <= head) loop_heads_.resize(head + 1);
            loop_heads_[head] = true;
          }
          break;
        case hir::HIROpcode::Call:
        case hir::HIROpcode::CallTrue:
        case hir::HIROpcode::CallIndirect:
        case hir::HIROpcode::CallIndirectTrue:
          // After a tail call nothing of this function runs.
          if (!(instr->flags & hir::kHIRCallTail)) writes_everything_ = true;
          break;
        case hir::HIROpcode::CallExtern:
        case hir::HIROpcode::Trap:
        case hir::HIROpcode::TrapTrue:
          writes_everything_ = true;
          break;
        default:
          break;
      }
    }
  }
}

void X64Emitter::MoveLoopFields(bool to_registers, bool volatile_only) {
  for (int n = 0; n < loop_.count; ++n) {
    const LoopRegisters::Field& f = loop_.fields[n];
    const bool gpr = f.type == hir::HIRTypeCode::I64;
    // In the short form the general registers other than r11 are left out, because the callee
    // preserves them. Vector registers are moved in either form.
    if (volatile_only && gpr && f.host != r11.getIdx()) continue;
    const Xbyak::Address field = ptr[rcx + f.offset];
    switch (f.type) {
      case hir::HIRTypeCode::I64:
        to_registers ? mov(Xbyak::Reg64(f.host), field) : mov(field, Xbyak::Reg64(f.host));
        break;
      case hir::HIRTypeCode::F64:
        // As a context load leaves it: the upper lane zero.
        to_registers ? vmovsd(Xbyak::Xmm(f.host), field) : vmovsd(field, Xbyak::Xmm(f.host));
        break;
      default:
        to_registers ? vmovaps(Xbyak::Xmm(f.host), field) : vmovaps(field, Xbyak::Xmm(f.host));
        break;
    }
  }
}

// The call passed in must leave the context in rcx, since the fields are loaded back through it.
// Its argument registers must not be among those the loop uses.
void X64Emitter::CallKeepingLoopFields(const std::function<void()>& call) {
  MoveLoopFields(/*to_registers=*/false, /*volatile_only=*/true);
  call();
  MoveLoopFields(/*to_registers=*/true, /*volatile_only=*/true);
}

std::string X64Emitter::LoopTurnLabelName(const hir::HIRBlock* block) {
  return "_loop_turn_" + std::to_string(reinterpret_cast<uintptr_t>(block));
}

// Outside a loop this is the label itself. Inside one, a branch to the head goes to the start of
// the turns, and other branches get a stub of their own, numbered so that two exits to the same
// label do not collide. The choice depends on loop_, so it has to be asked for while the branch is
// being emitted.
std::string X64Emitter::BranchTargetName(const hir::HIRLabel* label) {
  if (!loop_.block) return HIRLabelName(label);
  if (label->block == loop_.block) return LoopTurnLabelName(loop_.block);
  // A side exit: the fields go back to the context, and the mode to IEEE,
  // on the way to the target.
  const std::string exit = "_loop_exit_" + std::to_string(next_loop_exit_++);
  OutOfLineCode& piece = AddOutOfLine([exit, label](X64Emitter& e) {
    e.L(exit);
    e.MoveLoopFields(/*to_registers=*/false);
    e.SetFloatMode(FloatMode::kIeee);
    e.jmp(HIRLabelName(label), e.T_NEAR);
  });
  piece.resumes = false;
  return exit;
}

std::string X64Emitter::HIRLabelName(const hir::HIRLabel* label) {
  if (label->name) return label->name;
  return "_hir_label_" + std::to_string(label->id);
}

void* X64Emitter::CommitToCache(size_t stack_size, GuestFunction* function) {
  // With a growing buffer Xbyak fixes the jump targets only here, so ready() must precede
  // getCode().
  ready();
  void* code = code_cache_->InstallCode(function ? function->address() : 0, getCode(), getSize(),
                                        stack_size, function);
  reset();
  return code;
}

void* X64Emitter::CommitToCache(const UnwindFrame& frame) {
  ready();
  void* code = code_cache_->InstallCode(0, getCode(), getSize(), frame, nullptr);
  reset();
  return code;
}

X64Emitter::OutOfLineCode& X64Emitter::AddOutOfLine(std::function<void(X64Emitter&)> emit) {
  OutOfLineCode& piece = out_of_line_.emplace_back();
  piece.emit = std::move(emit);
  // The piece is emitted much later, so it takes along the mode, the loop registers and the source
  // position that hold at the point of the jump.
  piece.float_mode = float_mode_;
  piece.loop = loop_;
  if (last_source_entry_) {
    piece.mapped = true;
    piece.source = *last_source_entry_;
  }
  return piece;
}

void X64Emitter::EmitOutOfLineCode() {
  // Pieces may register more pieces; those are appended and reached too.
  for (OutOfLineCode& piece : out_of_line_) {
    if (piece.mapped) {
      auto* entry =
          static_cast<SourceOffsetEntry*>(source_map_arena_->Alloc(sizeof(SourceOffsetEntry)));
      *entry = piece.source;
      entry->code_offset = static_cast<uint32_t>(getSize());
    }
    L(piece.entry);
    // Only the bookkeeping is set, without an instruction: the jump into the piece arrives in
    // exactly this mode. If the piece changes it, the SetFloatMode before the jump back restores
    // what the main code expects.
    float_mode_ = piece.float_mode;
    loop_ = piece.loop;
    piece.emit(*this);
    if (!piece.resumes) continue;
    SetFloatMode(piece.float_mode);
    jmp(piece.resume, T_NEAR);
  }
  loop_ = LoopRegisters();
  out_of_line_.clear();
}

Xbyak::Address X64Emitter::LocalConstant(const vec128_s& value) {
  // Equal values share one entry, so repeated use adds no data. The label is bound only in
  // EmitLocalConstants.
  for (LocalConstantEntry& entry : local_constants_) {
    if (entry.value == value) return xword[rip + entry.label];
  }
  LocalConstantEntry& entry = local_constants_.emplace_back();
  entry.value = value;
  return xword[rip + entry.label];
}

void X64Emitter::EmitLocalConstants() {
  if (local_constants_.empty()) return;
  // The cache places code on a 16-byte boundary.
  while (getSize() % 16) int3();
  for (LocalConstantEntry& entry : local_constants_) {
    L(entry.label);
    for (uint8_t byte : entry.value.u8) db(byte);
  }
  local_constants_.clear();
}

void X64Emitter::MarkSourceOffset(const hir::HIRInstruction* instr) {
  auto* entry =
      static_cast<SourceOffsetEntry*>(source_map_arena_->Alloc(sizeof(SourceOffsetEntry)));
  last_source_entry_ = entry;
  uint32_t guest_address = static_cast<uint32_t>(instr->src1.offset);
  entry->guest_address = guest_address;
  // Block in the upper half, instruction in the lower: block 2, instruction 5 gives 0x00020005.
  entry->hir_offset = (static_cast<uint32_t>(static_cast<uint16_t>(instr->block->ordinal)) << 16) |
                      static_cast<uint16_t>(instr->ordinal);
  entry->code_offset = static_cast<uint32_t>(getSize());
  if (FLAGS_emit_source_annotations) {
    nop();
    nop();
    mov(eax, guest_address);
    nop();
    nop();
  }
  if ((flags_ & (kTraceCalls | kTraceInstructions)) && trace_data_) {
    // The 8-byte counters follow the header, one for each 4-byte guest instruction. An address 8
    // past the start gives index 2, so its counter lies 16 bytes behind the header.
    uint64_t counter = reinterpret_cast<uint64_t>(trace_data_) + sizeof(FunctionTraceData) +
                       ((guest_address - trace_data_->start_address) >> 2) * 8;
    mov(rax, counter);
    lock();
    inc(qword[rax]);
  }
}

void X64Emitter::SetFloatMode(FloatMode mode) {
  // The mode is known while emitting, so an instruction is spent only on a change. This holds as
  // long as all paths into a point arrive in the same mode.
  if (mode == float_mode_) return;
  float_mode_ = mode;
  // Through the home area: free between host calls, and reachable whatever
  // the sequence around has made of the other registers.
  const Xbyak::Address slot = dword[rsp + StackFrameLayout::kHomeArea];
  mov(slot, mode == FloatMode::kNonJava ? kMxcsrNonJava : kMxcsrIeee);
  vldmxcsr(slot);
}

FloatMode X64Emitter::EnterIeeeMode() {
  const FloatMode outer = float_mode_;
  SetFloatMode(FloatMode::kIeee);
  return outer;
}

// Takes the guest address in edx and leaves the host address in rax, where EmitTransfer expects
// it. The reloads and the mode switch do not touch rax.
void X64Emitter::EmitResolveCall() {
  const FloatMode outer = EnterIeeeMode();
  // The address stays in ebx (kept by the call) for the failure stub's
  // reader, as it is on the late-binding path.
  mov(ebx, edx);
  mov(rax, reinterpret_cast<uint64_t>(&HostResolveFunction));
  call(rax);
  EmitReloadContext();
  EmitReloadMembase();
  SetFloatMode(outer);
}

void X64Emitter::EmitTransfer(const hir::HIRInstruction* instr) {
  const FloatMode outer = EnterIeeeMode();
  if (instr->flags & hir::kHIRCallTail) {
    // A tail call hands on this function's own return address and removes the frame first, so the
    // callee returns straight to our caller. An ordinary call passes the address that
    // EmitSetReturnAddress stored.
    mov(rdx, qword[rsp + StackFrameLayout::kGuestReturnAddress]);
    add(rsp, static_cast<uint32_t>(stack_size_));
    jmp(rax);
    // Code after the jump is reached only by paths that skipped the switch.
    float_mode_ = outer;
  } else {
    mov(rdx, qword[rsp + StackFrameLayout::kCallReturnAddress]);
    call(rax);
    EmitReloadContext();
    EmitReloadMembase();
    SetFloatMode(outer);
  }
}

bool X64Emitter::InIndirectionTable(uint32_t guest_address) const {
  // One unsigned comparison tests both ends: an address below the base wraps to a huge number and
  // fails.
  return code_cache_->has_indirection_table() &&
         guest_address - X64CodeCache::kIndirectionTableBase < X64CodeCache::kIndirectionTableSize;
}

void X64Emitter::EmitCall(const hir::HIRInstruction* instr, Function* function) {
  auto* guest = dynamic_cast<GuestFunction*>(function);
  uint32_t address = function->address();
  if (guest && guest->CodeStart()) {
    // Code in the cache lies below 4 GiB, so a 32-bit move is enough, and it clears the upper half
    // of rax.
    mov(eax, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(guest->CodeStart())));
  } else {
    EmitTargetOf(address, InIndirectionTable(address));
  }
  EmitTransfer(instr);
}

void X64Emitter::EmitTargetOf(uint32_t address, bool through_slot) {
  if (through_slot) {
    // The guest address is also the host address of its slot. It stays in ebx, so the code behind
    // a slot that still holds the default can tell which function was wanted.
    mov(ebx, address);
    mov(eax, dword[rbx]);
  } else {
    mov(edx, address);
    EmitResolveCall();
  }
}

void X64Emitter::EmitCallIndirect(const hir::HIRInstruction* instr, const Xbyak::Reg64& target) {
  Xbyak::Reg32 target32 = target.cvt32();
  if (instr->flags & hir::kHIRCallReturnCheck) {
    // A branch to the address this function was to return to is a return, so it leaves through the
    // epilog instead of making a call.
    cmp(target32, dword[rsp + StackFrameLayout::kGuestReturnAddress]);
    je(*epilog_label_, T_NEAR);
  }
  if (code_cache_->has_indirection_table()) {
    // Only the table's range has slots, and only its committed pages can be
    // read; any other target, and one whose slot holds nothing (outside
    // every declared range), is resolved.
    const IndirectionPages& pages = IndirectionPages::Get();
    Xbyak::Label resolve, done;
    // Also when the target is in rbx already: the 32-bit move clears the
    // high half, which is no part of a 32-bit-mode guest address.
    mov(ebx, target32);
    mov(eax, ebx);
    sub(eax, static_cast<uint32_t>(X64CodeCache::kIndirectionTableBase));
    cmp(eax, static_cast<uint32_t>(X64CodeCache::kIndirectionTableSize));
    jae(resolve, T_NEAR);
    // eax is the offset into the table here and becomes the page index: with 4 KiB pages 0x2010
    // gives 2. The state byte must be tested before the slot is read, since reading a page that is
    // not committed faults.
    shr(eax, pages.page_shift());
    mov(r8, reinterpret_cast<uint64_t>(pages.page_states()));
    test(byte[r8 + rax], IndirectionPages::kCurrent);
    jz(resolve, T_NEAR);
    mov(eax, dword[rbx]);
    test(eax, eax);
    jnz(done, T_NEAR);
    L(resolve);
    mov(edx, ebx);
    EmitResolveCall();
    L(done);
  } else {
    mov(edx, target32);
    EmitResolveCall();
  }
  EmitTransfer(instr);
}

void X64Emitter::EmitCallIndirect(const hir::HIRInstruction* instr, uint32_t target) {
  if (instr->flags & hir::kHIRCallReturnCheck) {
    cmp(dword[rsp + StackFrameLayout::kGuestReturnAddress], target);
    je(*epilog_label_, T_NEAR);
  }
  // The target is known now, so the checks happen while emitting. The range test comes first and
  // keeps SlotValue from being asked about an address outside the table. A slot holding 0 would
  // send the call to address 0, so that case is resolved too.
  EmitTargetOf(target, InIndirectionTable(target) && code_cache_->SlotValue(target) != 0);
  EmitTransfer(instr);
}

void X64Emitter::EmitCallExtern(const hir::HIRInstruction* instr, Function* function) {
  (void)instr;
  // Both kinds of function need a handler to be called through the thunk. One without a handler
  // falls through to HostUndefinedExtern, which gets the function as its argument.
  if (function->role() == FunctionRole::kHostBuiltin) {
    auto* builtin = dynamic_cast<BuiltinFunction*>(function);
    if (builtin && builtin->handler()) {
      mov(rdx, reinterpret_cast<uint64_t>(builtin->handler()));
      mov(r8, reinterpret_cast<uint64_t>(builtin->arg0()));
      mov(r9, reinterpret_cast<uint64_t>(builtin->arg1()));
      EmitCallHostThunk();
      return;
    }
  } else if (function->role() == FunctionRole::kExternal) {
    auto* guest = dynamic_cast<GuestFunction*>(function);
    if (guest && guest->extern_handler()) {
      mov(rdx, reinterpret_cast<uint64_t>(guest->extern_handler()));
      mov(r8, qword[rcx + offsetof(GuestContext, extern_argument)]);
      EmitCallHostThunk();
      return;
    }
  }
  EmitHostCallDirect(reinterpret_cast<const void*>(&HostUndefinedExtern),
                     reinterpret_cast<uint64_t>(function));
}

// The caller has already put the host function in rdx and its arguments in r8 and r9. What is
// emitted before the call uses rax only, so they arrive intact.
void X64Emitter::EmitCallHostThunk() {
  const FloatMode outer = EnterIeeeMode();
  CallKeepingLoopFields([&] {
    mov(rax, reinterpret_cast<uint64_t>(backend_->call_host_thunk()));
    call(rax);
    EmitReloadContext();
    EmitReloadMembase();
  });
  SetFloatMode(outer);
}

void X64Emitter::EmitHostCall(const void* function) {
  mov(rdx, reinterpret_cast<uint64_t>(function));
  EmitCallHostThunk();
}

void X64Emitter::EmitHostCallDirect(const void* function, uint64_t argument) {
  const FloatMode outer = EnterIeeeMode();
  // The argument is loaded inside, after the fields are stored. The host function is called
  // without the thunk, so it receives the context in rcx and the argument in rdx.
  CallKeepingLoopFields([&] {
    mov(rdx, argument);
    mov(rax, reinterpret_cast<uint64_t>(function));
    call(rax);
    EmitReloadContext();
    EmitReloadMembase();
  });
  SetFloatMode(outer);
}

void X64Emitter::EmitLoadClockCall() {
  const FloatMode outer = EnterIeeeMode();
  CallKeepingLoopFields([&] {
    mov(rax, reinterpret_cast<uint64_t>(&EmulateLoadClock));
    call(rax);
    EmitReloadContext();
    EmitReloadMembase();
  });
  SetFloatMode(outer);
}

void X64Emitter::EmitTrap(uint16_t trap_type) {
  switch (trap_type) {
    case 0:
    case 22:
      EmitHostCallDirect(reinterpret_cast<const void*>(&HostTrap), 0);
      break;
    case 20:
    case 26:
      EmitHostCallDirect(reinterpret_cast<const void*>(&HostDebugPrint), 0);
      break;
    case 25:
      break;
    case kTrapUntranslatable:
      // An instruction the frontend could not translate: stop here.
      ud2();
      break;
    default:
      LogPrintf(LogLevel::Warning, "Unknown trap type %d", trap_type);
      db(0xCC);
      break;
  }
}

// x64 has no store of a 64-bit immediate to memory, so the value goes through rax and overwrites
// it. The slot is read by the next EmitTransfer that is not a tail call.
void X64Emitter::EmitSetReturnAddress(uint64_t value) {
  mov(rax, value);
  mov(qword[rsp + StackFrameLayout::kCallReturnAddress], rax);
}

void X64Emitter::EmitNop() { db(0x90); }

void X64Emitter::EmitReloadContext() { mov(rcx, qword[rsp + StackFrameLayout::kContext]); }

void X64Emitter::EmitReloadMembase() {
  // Reads through rcx, so after a call EmitReloadContext has to come first.
  mov(rdx, qword[rcx + offsetof(GuestContext, virtual_membase)]);
}

void X64Emitter::EmitStoreImm64(const Xbyak::RegExp& address, uint64_t value) {
  auto low = static_cast<uint32_t>(value);
  // A qword store sign-extends its 32-bit immediate. 0xFFFFFFFFFFFFFFFE survives that and takes
  // one store; 0x80000000 would turn into 0xFFFFFFFF80000000, so it is written as two halves,
  // which another thread could see half done.
  if (static_cast<int64_t>(value) == static_cast<int32_t>(low)) {
    mov(qword[address], static_cast<int32_t>(low));
  } else {
    mov(dword[address], low);
    mov(dword[address + 4], static_cast<uint32_t>(value >> 32));
  }
}

Xbyak::Address X64Emitter::SpillXmm(int slot, const Xbyak::Xmm& reg) {
  Xbyak::Address address = ptr[rsp + StackFrameLayout::kXmmScratch + 16 * slot];
  vmovups(address, reg);
  return address;
}

Xbyak::Address X64Emitter::ConstantAddress(uint32_t slot) {
  // The displacement is sign-extended, so the table has to lie in the lower 2 GiB of guest memory.
  return ptr[rdx + static_cast<uint32_t>(backend_->constant_table_address() + 16 * slot)];
}

void X64Emitter::LoadVectorConstant(const Xbyak::Xmm& reg, const vec128_s& value) {
  if (value.u64[0] == 0 && value.u64[1] == 0) {
    vpxor(reg, reg, reg);
  } else if (value.u64[0] == ~uint64_t{0} && value.u64[1] == ~uint64_t{0}) {
    vpcmpeqb(reg, reg, reg);
  } else {
    mov(rax, value.u64[0]);
    vmovq(reg, rax);
    // vmovq has already cleared the upper half, so a zero there needs no second step. This path
    // overwrites rax, while the two shortcuts above leave it alone.
    if (value.u64[1] != 0) {
      mov(rax, value.u64[1]);
      vpinsrq(reg, reg, rax, 1);
    }
  }
}

void X64Emitter::LoadScalarConstant(const Xbyak::Xmm& reg, uint64_t bits, bool wide) {
  // The shortcut for all ones fills the whole register, while the moves below clear the upper
  // lanes, so users may rely on the low lane only.
  if (bits == 0) {
    vpxor(reg, reg, reg);
  } else if (bits == (wide ? ~uint64_t{0} : uint64_t{0xFFFFFFFF})) {
    vpcmpeqb(reg, reg, reg);
  } else if (wide) {
    mov(rax, bits);
    vmovq(reg, rax);
  } else {
    mov(eax, static_cast<uint32_t>(bits));
    vmovd(reg, eax);
  }
}

void X64Emitter::LoadFloatConstant(const Xbyak::Xmm& reg, float value) {
  uint32_t bits;
  // The shortcuts must compare bits and not numbers: -0.0f equals 0.0f as a number, but its bits
  // are 0x80000000 and it may not become a plain zero.
  std::memcpy(&bits, &value, sizeof(bits));
  LoadScalarConstant(reg, bits, false);
}

void X64Emitter::LoadDoubleConstant(const Xbyak::Xmm& reg, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  LoadScalarConstant(reg, bits, true);
}

Xbyak::RegExp ComputeMemoryAddress(X64Emitter& e, const I64Op& address) {
  if (address.is_constant) {
    // A constant goes through eax because a displacement of 0x80000000 or more would be
    // sign-extended and point below the memory base. eax then holds no HIR value, so the record is
    // cleared.
    e.mov(e.eax, static_cast<uint32_t>(address.constant()));
    e.SetAddressInRax(nullptr);
  } else if (address.value->def && address.value->def->Is(hir::HIROpcode::ZeroExtend)) {
    // A widened 32-bit value: the register is the guest address as it is.
    e.SetAddressInRax(e.address_in_rax());
    return e.rdx + address.reg;
  } else {
    // Successive accesses through the same value save the move. It takes the low 32 bits, and
    // writing eax clears the upper half, so the sum stays within 4 GiB of the base.
    if (e.address_in_rax() != address.value) e.mov(e.eax, address.reg.cvt32());
    e.SetAddressInRax(address.value);
  }
  return e.rdx + e.rax;
}

Xbyak::RegExp ComputeContextAddress(X64Emitter& e, uint64_t offset) {
  return e.rcx + static_cast<uint32_t>(offset);
}

}  // namespace cvr::cpu::backend::x64
