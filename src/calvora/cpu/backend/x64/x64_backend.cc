/*
 * Brings up the x86-64 backend and runs translated functions through it. Initialize works in
 * dependency order: the code cache is mapped first, the thunks are placed in it, the late-bind
 * thunk becomes the default for indirection slots, and then the top slots are committed. The
 * vector constants come last, in guest memory. X64Function keeps the address and length of its
 * placed code and enters it through the backend's entry thunk.
 */
#include "calvora/cpu/backend/x64/x64_backend.h"

#include <gflags/gflags.h>

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/x64/x64_assembler.h"
#include "calvora/cpu/backend/x64/x64_code_cache.h"
#include "calvora/cpu/backend/x64/x64_constants.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"
#include "calvora/cpu/backend/x64/x64_sequence_table.h"
#include "calvora/cpu/backend/x64/x64_thunk_emitter.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"

DEFINE_bool(enable_haswell_instructions, true,
            "Uses the AVX2/FMA/etc instructions on Haswell processors, if available.");

namespace cvr::cpu::backend::x64 {

namespace {

// The top 64 KiB of the indirection table, 16384 slots of 4 bytes. The cache rounds the exclusive
// end 0x9FFFFFFF up to 0xA0000000, so the last slot is included.
constexpr uint32_t kTopSlotsLow = 0x9FFF0000;
constexpr uint32_t kTopSlotsHigh = 0x9FFFFFFF;

void SetBank(RegisterBank* bank, uint8_t id, const char* name, uint32_t types, uint32_t count) {
  bank->id = id;
  std::memset(bank->name, 0, sizeof(bank->name));
  // At most 6 characters are copied into the zeroed 7-byte field, which keeps it NUL-terminated.
  std::strncpy(bank->name, name, sizeof(bank->name) - 1);
  bank->types = types;
  bank->count = count;
}

}  // namespace

X64Backend::X64Backend(GuestCpu* cpu) : Backend(cpu) {}

// Releasing the constants goes through the GuestCpu's memory, so both must outlive the backend.
X64Backend::~X64Backend() {
  if (constant_table_address_) {
    ReleaseConstants(cpu_->memory(), constant_table_address_);
    constant_table_address_ = 0;
  }
  code_cache_ = nullptr;
  owned_code_cache_.reset();
}

bool X64Backend::Initialize() {
  PopulateSequenceTable();

  target_description_.has_extended_load_store = (DetectHostCpuFeatures() & kX64EmitMovbe) != 0;
  // Banks from index 2 on keep the count of 0 set by the base constructor, which ends the list.
  SetBank(&target_description_.register_banks[0], 0, "gpr", kRegisterBankInteger, 5);
  SetBank(&target_description_.register_banks[1], 1, "xmm",
          kRegisterBankFloat | kRegisterBankVector, 10);

  owned_code_cache_ = X64CodeCache::Make();
  code_cache_ = owned_code_cache_.get();
  if (!owned_code_cache_->Initialize()) return false;

  try {
    XbyakAllocator allocator;
    X64ThunkEmitter thunks(this, &allocator);
    enter_guest_thunk_ = reinterpret_cast<EnterGuestThunkFn>(thunks.EmitEnterGuestThunk());
    call_host_thunk_ = thunks.EmitCallHostThunk();
    late_bind_thunk_ = thunks.EmitLateBindThunk();
    resolve_failure_stub_ = thunks.EmitResolveFailureStub();
  } catch (const Xbyak::Error& error) {
    LogPrintf(LogLevel::Error, "X64Backend: the thunks cannot be generated: %s", error.what());
    return false;
  }
  if (!enter_guest_thunk_ || !call_host_thunk_ || !late_bind_thunk_ || !resolve_failure_stub_) {
    LogPrintf(LogLevel::Error, "X64Backend: no room for the thunks in the code cache");
    return false;
  }

  // The default must be set before slots are committed, since committing fills them with it. The
  // thunk lies in the code area below 4 GiB, so its low 32 bits are its whole address.
  owned_code_cache_->set_indirection_default(
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(late_bind_thunk_)));
  owned_code_cache_->CommitIndirectionRange(kTopSlotsLow, kTopSlotsHigh);

  // An address of 0 means failure, and the destructor then has no constants to release.
  constant_table_address_ = PlaceConstants(cpu_->memory());
  return constant_table_address_ != 0;
}

void X64Backend::DeclareCodeRange(uint32_t low, uint32_t high) {
  if (owned_code_cache_) owned_code_cache_->CommitIndirectionRange(low, high);
}

std::unique_ptr<Assembler> X64Backend::MakeAssembler() {
  return std::make_unique<X64Assembler>(this);
}

std::unique_ptr<GuestFunction> X64Backend::MakeGuestFunction(Module* module, uint32_t address) {
  return std::make_unique<X64Function>(module, address);
}

X64Function::X64Function(Module* module, uint32_t address) : GuestFunction(module, address) {}

X64Function::~X64Function() = default;

bool X64Function::InvokeTranslated(GuestThread* thread, uint32_t return_address) {
  if (!machine_code_) return false;  // never assembled
  auto* backend = static_cast<X64Backend*>(thread->cpu()->backend());
  backend->enter_guest_thunk()(machine_code_, thread->context(), return_address);
  return true;
}

}  // namespace cvr::cpu::backend::x64

namespace cvr::cpu::backend::x64 {

// The hook default_backend.cc calls.
std::unique_ptr<Backend> CreateX64Backend(GuestCpu* cpu) {
  return std::make_unique<X64Backend>(cpu);
}

}  // namespace cvr::cpu::backend::x64
