#pragma once

#include <xbyak/xbyak.h>

#include <cstddef>
#include <cstdint>
#include <bitset>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "calvora/base/vec128.h"
#include "calvora/cpu/backend/x64/x64_float_mode.h"
#include "calvora/cpu/backend/x64/x64_host_flags.h"
#include "calvora/cpu/backend/x64/x64_loop_registers.h"
#include "calvora/cpu/backend/x64/x64_op.h"
#include "calvora/cpu/backend/x64/x64_unwind_data.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/hir/instruction.h"

namespace cvr {
class ChunkArena;
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu {
class GuestCpu;
}  // namespace cvr::cpu

namespace cvr::cpu::hir {
class HIRBuilder;
}  // namespace cvr::cpu::hir

namespace cvr::cpu::backend::x64 {

class X64Backend;
class X64CodeCache;
class X64Emitter;

// [rcx + offset].
Xbyak::RegExp ComputeContextAddress(X64Emitter& e, uint64_t offset);

// Optional host features the sequences test (all 0 unless flag
// `enable_haswell_instructions` is set).
enum HostCpuFeature : uint32_t {
  kX64EmitAvx2 = 0x02,
  kX64EmitFma = 0x04,
  kX64EmitLzcnt = 0x08,
  kX64EmitBmi2 = 0x10,
  kX64EmitF16c = 0x20,
  kX64EmitMovbe = 0x40,
};

// The host features under the flag, from Xbyak's CPUID reader.
uint32_t DetectHostCpuFeatures();

// Xbyak's code buffer: 4096-byte aligned host memory whose protection is
// never changed (the code runs only after the cache has copied it).
class XbyakAllocator : public Xbyak::Allocator {
 public:
  uint8_t* alloc(size_t size) override;
  void free(uint8_t* p) override;
  bool useProtect() const override { return false; }
};

// Frame of every emitted function, from rsp after the prolog.
struct StackFrameLayout {
  static constexpr uint32_t kHomeArea = 0;
  static constexpr uint32_t kXmmScratch = 32;  // three 16-byte slots
  static constexpr uint32_t kContext = 80;
  static constexpr uint32_t kGuestReturnAddress = 88;
  static constexpr uint32_t kCallReturnAddress = 96;
  static constexpr uint32_t kLocals = 104;
};

// Host routines generated code calls keep the ms_abi convention (arguments in rcx, rdx, r8, r9).
// Through CallHostThunk: (context, r8, r9, r10).
using HostCallFn = __attribute__((ms_abi))
uint64_t (*)(void* context, void* arg0, void* arg1, void* arg2);
// Called directly: (context in rcx, argument in rdx).
using HostDirectFn = __attribute__((ms_abi)) uint64_t (*)(void* context, uint64_t argument);

// Turns one optimised HIR function into host code and places it in the code
// cache. Emit bodies call the Emit* operations and Xbyak's instructions.
//
// Between instructions rcx holds the GuestContext and rdx the guest memory
// base; rbx, r12-r15 and xmm6-xmm15 hold HIR values; rax, r8-r10 and
// xmm0-xmm2 are the bodies' scratch (r11 and xmm3-xmm5 carry constants the
// operand loading materialised).
class X64Emitter : public Xbyak::CodeGenerator {
 public:
  static constexpr size_t kInitialBufferSize = 0x100000;

  X64Emitter(X64Backend* backend, XbyakAllocator* allocator,
             size_t buffer_size = kInitialBufferSize);
  virtual ~X64Emitter();

  // Emits, places and reports the function's code. False (with a log line)
  // when an instruction has no variant, a body refuses its input, Xbyak
  // fails or the code cannot be placed; nothing is placed then.
  bool Emit(GuestFunction* function, hir::HIRBuilder* builder, TranslationFlags flags,
            FunctionListings* debug_info, void** out_code, size_t* out_code_size,
            std::vector<SourceOffsetEntry>* out_source_map);
  // Prolog, every block, epilog into the buffer; false on a missing variant.
  bool EmitBody(hir::HIRBuilder* builder, size_t* out_stack_size);
  // Places the buffer (null when the cache refuses) and empties the
  // generator. For thunks the frame is described by the caller.
  void* CommitToCache(size_t stack_size, GuestFunction* function);

  // -- Used by bodies -------------------------------------------------------
  X64Backend* backend() const { return backend_; }
  X64CodeCache* code_cache() const { return code_cache_; }
  GuestCpu* cpu() const { return cpu_; }
  uint32_t host_features() const { return host_features_; }
  bool IsFeatureEnabled(uint32_t feature) const { return (host_features_ & feature) == feature; }
  TranslationFlags translation_flags() const { return flags_; }
  // Valid while EmitBody runs.
  Xbyak::Label& epilog_label() { return *epilog_label_; }
  size_t stack_size() const { return stack_size_; }

  void MarkSourceOffset(const hir::HIRInstruction* instr);

  // What the host flags hold where the current body starts; cleared at
  // every label and after every body that neither keeps nor sets them.
  const HostFlags& host_flags() const { return host_flags_; }
  // The current body's code ends with the flags of `flags` standing.
  void SetHostFlags(const HostFlags& flags) {
    host_flags_ = flags;
    host_flags_set_ = true;
  }
  // The current body changed the flags, whatever its opcode usually does.
  void ClobberHostFlags() { SetHostFlags(HostFlags()); }
  // The host register that keeps the 64-bit context field at `offset` in
  // the loop being emitted (x64_loop_registers.h), or -1.
  int LoopRegisterOf(uint64_t offset) const {
    const LoopRegisters::Field* field = loop_.Find(offset);
    return field && field->type == hir::HIRTypeCode::I64 ? field->host : -1;
  }
  // The same for an F64 or V128 field: the XMM register number, or -1.
  int LoopXmmOf(uint64_t offset, hir::HIRTypeCode type) const {
    const LoopRegisters::Field* field = loop_.Find(offset);
    return field && field->type == type ? field->host : -1;
  }
  // Calls fn with the operand a context field at `offset` is read or
  // changed through, `bits` wide: the register a loop keeps it in, or the
  // field in memory.
  template <typename Fn>
  void WithContextField(uint64_t offset, int bits, Fn fn) {
    const int kept = LoopRegisterOf(offset);
    if (kept >= 0) {
      if (bits == 64) {
        fn(Xbyak::Reg64(kept));
      } else {
        fn(Xbyak::Reg32(kept));
      }
    } else if (bits == 64) {
      fn(qword[ComputeContextAddress(*this, offset)]);
    } else {
      fn(dword[ComputeContextAddress(*this, offset)]);
    }
  }
  // The code label a conditional branch to the HIR label jumps to: in a
  // loop that keeps registers, a branch back to its start skips their
  // loads, and a branch out of it goes through code that stores them.
  std::string BranchTargetName(const hir::HIRLabel* label);

  // Whether the function writes the context at the offset (a store there,
  // or any call, which may write anything).
  bool ContextFieldWritten(uint64_t offset) const {
    const uint64_t first = offset / kFieldGranule, last = (offset + 7) / kFieldGranule;
    return writes_everything_ || last >= written_fields_.size() || written_fields_[first] ||
           written_fields_[last];
  }
  // The guest address value whose low 32 bits eax holds where the current
  // body starts (from the memory access before), or null; cleared as the
  // host flags are.
  const hir::HIRValue* address_in_rax() const { return address_in_rax_; }
  // The current body leaves eax holding that value's low 32 bits (null:
  // something else).
  void SetAddressInRax(const hir::HIRValue* address) {
    address_in_rax_ = address;
    address_in_rax_set_ = true;
  }

  // Code kept off the common path: `emit` runs after the epilog, under
  // `entry`, and a jump to `resume` follows it. The body branches to
  // `entry` and binds `resume` where execution goes on. `emit` runs after
  // the body has returned, so it captures by value. The source map places
  // the piece under the guest instruction that registered it.
  // The piece starts in the float mode of the place that registered it
  // and ends in it.
  struct OutOfLineCode {
    Xbyak::Label entry;
    Xbyak::Label resume;
    std::function<void(X64Emitter&)> emit;
    bool mapped = false;
    SourceOffsetEntry source{};
    FloatMode float_mode = FloatMode::kIeee;
    LoopRegisters loop;  // the loop the piece belongs to, whose fields it keeps
    bool resumes = true;  // false: `emit` jumps elsewhere itself
  };
  OutOfLineCode& AddOutOfLine(std::function<void(X64Emitter&)> emit);

  // Every host call and guest transfer below runs in IEEE mode and leaves
  // the float mode (x64_float_mode.h) as it was around it.
  void EmitCall(const hir::HIRInstruction* instr, Function* function);
  void EmitCallIndirect(const hir::HIRInstruction* instr, const Xbyak::Reg64& target);
  // A target known at translation time: its slot is read only when it has
  // one, else the call resolves it (and fails cleanly when nothing owns it).
  void EmitCallIndirect(const hir::HIRInstruction* instr, uint32_t target);
  void EmitCallExtern(const hir::HIRInstruction* instr, Function* function);
  // Through CallHostThunk: the bodies put the arguments in r8, r9, r10.
  // The result comes back in rax (integer) or xmm0 (float, vector).
  void EmitHostCall(const void* function);
  // Direct: function(context, argument).
  void EmitHostCallDirect(const void* function, uint64_t argument);
  void EmitLoadClockCall();
  void EmitTrap(uint16_t trap_type);
  void EmitSetReturnAddress(uint64_t value);
  void EmitNop();
  void EmitReloadContext();
  void EmitReloadMembase();
  void EmitStoreImm64(const Xbyak::RegExp& address, uint64_t value);

  // vmovups into scratch slot 0-2; answers the slot's operand.
  Xbyak::Address SpillXmm(int slot, const Xbyak::Xmm& reg);
  // [rdx + table + 16 * slot]; valid while rdx holds the membase.
  Xbyak::Address ConstantAddress(uint32_t slot);
  // A 16-byte constant the table does not hold, placed after the
  // function's out-of-line code and read relative to rip; equal values
  // share one copy. Valid while EmitBody runs.
  Xbyak::Address LocalConstant(const vec128_s& value);
  // Constants into an XMM register bit for bit (-0.0 keeps its sign),
  // without touching the frame: through rax.
  void LoadVectorConstant(const Xbyak::Xmm& reg, const vec128_s& value);
  void LoadFloatConstant(const Xbyak::Xmm& reg, float value);
  void LoadDoubleConstant(const Xbyak::Xmm& reg, double value);

  // The code generator's name of an HIR label (its name, or one made from
  // its id); branch bodies jump to it.
  static std::string HIRLabelName(const hir::HIRLabel* label);

 protected:
  // Places the buffer with an explicit frame description (thunks).
  void* CommitToCache(const UnwindFrame& frame);

 private:
  bool InIndirectionTable(uint32_t guest_address) const;
  // HostResolveFunction(context, edx) into rax; ebx keeps edx.
  void EmitResolveCall();
  // The code of a guest address into rax: read from its slot (rbx keeps the
  // address for LateBindThunk), or resolved.
  void EmitTargetOf(uint32_t address, bool through_slot);
  // Tail jump or call of rax, as the instruction's flags say.
  void EmitTransfer(const hir::HIRInstruction* instr);
  void EmitCallHostThunk();
  // All zero: vpxor; all ones: vpcmpeqb (all 128 bits); else through rax.
  void LoadScalarConstant(const Xbyak::Xmm& reg, uint64_t bits, bool wide);
  // The registered pieces, in order, each under its source entry.
  void EmitOutOfLineCode();
  // Which context fields the function writes (ContextFieldWritten), and
  // which blocks a branch from the same or a few later blocks goes back to.
  void SurveyFunction(hir::HIRBuilder* builder);
  // Where the turns of a loop that keeps registers start.
  static std::string LoopTurnLabelName(const hir::HIRBlock* block);
  // The kept fields of the loop into their registers, or back.
  // `volatile_only`: just those in registers a host call may change (r11,
  // xmm3-xmm5), around such a call.
  void MoveLoopFields(bool to_registers, bool volatile_only = false);
  // A host call inside a loop that keeps fields: kept in volatile registers,
  // they wait in the context meanwhile.
  void CallKeepingLoopFields(const std::function<void()>& call);
  // The local constants, on a 16-byte boundary of the code.
  void EmitLocalConstants();
  // Switches the host's float mode, tracked through the code as it is
  // emitted, when it differs (one load of MXCSR through the home area).
  void SetFloatMode(FloatMode mode);
  // IEEE mode for a call; answers the mode to put back after it.
  FloatMode EnterIeeeMode();

 protected:
  X64Backend* backend_;
  GuestCpu* cpu_;
  X64CodeCache* code_cache_;
  XbyakAllocator* allocator_;
  uint32_t host_features_ = 0;
  Xbyak::Label* epilog_label_ = nullptr;
  FunctionListings* debug_info_ = nullptr;
  TranslationFlags flags_ = 0;
  FunctionTraceData* trace_data_ = nullptr;
  GuestFunction* function_ = nullptr;
  std::unique_ptr<ChunkArena> source_map_arena_;
  size_t stack_size_ = 0;
  // A list: Xbyak labels must not move.
  std::list<OutOfLineCode> out_of_line_;
  struct LocalConstantEntry {
    vec128_s value;
    Xbyak::Label label;
  };
  std::list<LocalConstantEntry> local_constants_;
  const SourceOffsetEntry* last_source_entry_ = nullptr;
  HostFlags host_flags_;
  bool host_flags_set_ = false;
  const hir::HIRValue* address_in_rax_ = nullptr;
  bool address_in_rax_set_ = false;
  // Written context bytes, by 8-byte granule.
  static constexpr uint64_t kFieldGranule = 8;
  std::bitset<(sizeof(GuestContext) + kFieldGranule - 1) / kFieldGranule> written_fields_;
  bool writes_everything_ = false;
  LoopRegisters loop_;
  // By block position: whether a branch back may make it a loop's head.
  std::vector<bool> loop_heads_;
  int next_loop_exit_ = 0;
  FloatMode float_mode_ = FloatMode::kIeee;
};

// [rdx + rax] after mov eax, the address's low 32 bits (left out when eax
// still holds them from the access before); [rdx + the address's register]
// for an address widened from 32 bits.
Xbyak::RegExp ComputeMemoryAddress(X64Emitter& e, const I64Op& address);
}  // namespace cvr::cpu::backend::x64
