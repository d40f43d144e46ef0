/*
 * Takes HIR through an X64Emitter to placed host code and hands the result to the guest function.
 * Initialize builds the emitter and must run before Assemble, which otherwise fails. Assemble owns
 * the listings from the call on, so its failure paths free them and success stores them in the
 * function. DumpMachineCode adds a disassembly through Capstone; it works without an emitter, but
 * writes nothing without a Capstone handle.
 */
#include "calvora/cpu/backend/x64/x64_assembler.h"

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/backend/x64/x64_emitter.h"

namespace cvr::cpu::backend::x64 {

namespace {
constexpr TranslationFlags kListMachineCode = 0x10;
}  // namespace

X64Assembler::X64Assembler(X64Backend* backend)
    : Assembler(backend), x64_backend_(backend), listing_(0x4000) {
  if (cs_open(CS_ARCH_X86, CS_MODE_64, &capstone_) == CS_ERR_OK) {
    cs_option(capstone_, CS_OPT_SYNTAX, CS_OPT_SYNTAX_INTEL);
    cs_option(capstone_, CS_OPT_DETAIL, CS_OPT_OFF);
  } else {
    // A zero handle means there is no disassembler: machine code listings stay empty, while
    // assembling itself goes on.
    capstone_ = 0;
  }
}

X64Assembler::~X64Assembler() {
  emitter_.reset();
  allocator_.reset();
  if (capstone_) cs_close(&capstone_);
}

bool X64Assembler::Initialize() {
  // The old emitter was built with a raw pointer to the old allocator, so it is destroyed before
  // the allocator is replaced.
  emitter_.reset();
  allocator_ = std::make_unique<XbyakAllocator>();
  emitter_ = std::make_unique<X64Emitter>(x64_backend_, allocator_.get());
  return true;
}

void X64Assembler::Reset() { listing_.Reset(); }

bool X64Assembler::Assemble(GuestFunction* function, hir::HIRBuilder* builder,
                            TranslationFlags flags, FunctionListings* listings) {
  CVR_PROFILE_SCOPE("cpu", "cvr::cpu::backend::x64::X64Assembler::Assemble");
  Reset();
  void* code = nullptr;
  size_t code_size = 0;
  auto* x64_function = dynamic_cast<X64Function*>(function);
  if (!x64_function) {
    LogPrintf(LogLevel::Error, "X64Assembler: %.8X is not a function of this backend",
              function->address());
    FreeFunctionListings(listings);
    return false;
  }
  if (!emitter_ || !emitter_->Emit(function, builder, flags, listings, &code, &code_size,
                                   &function->source_map())) {
    FreeFunctionListings(listings);
    return false;
  }
  if ((flags & kListMachineCode) && listings) {
    DumpMachineCode(code, code_size, function->source_map(), &listing_);
    std::free(listings->machine_code);
    listings->machine_code = DuplicateListingText(listing_.text(), listing_.length());
    listing_.Reset();
  }
  function->SetListings(listings);
  x64_function->SetupCode(static_cast<uint8_t*>(code), code_size);
  return true;
}

void X64Assembler::DumpMachineCode(const void* code, size_t size,
                                   const std::vector<SourceOffsetEntry>& map, TextBuffer* out) {
  if (map.empty() || !capstone_) return;
  size_t entry = 0;
  uint32_t next = map[0].code_offset;
  const auto* bytes = static_cast<const uint8_t*>(code);
  uint64_t address = reinterpret_cast<uint64_t>(code);
  size_t remaining = size;
  cs_insn* insn = cs_malloc(capstone_);
  while (remaining && cs_disasm_iter(capstone_, &bytes, &remaining, &address, insn)) {
    uint64_t offset = insn->address - reinterpret_cast<uint64_t>(code);
    // At most one entry is used per instruction. With code offsets 0, 0 and 7, the instructions at
    // 0 and 1 take the first two entries, because 1 >= 0, and the next prefix waits for offset 7.
    if (offset >= next && entry < map.size()) {
      out->AppendPrintf("%.8X ", map[entry].guest_address);
      ++entry;
      next = entry < map.size() ? map[entry].code_offset : 0xFFFFFFFF;
    } else {
      out->AppendPrintf("         ");
    }
    out->AppendPrintf("%.8X      %-6s %s\n", static_cast<uint32_t>(insn->address), insn->mnemonic,
                      insn->op_str);
  }
  cs_free(insn, 1);
}

}  // namespace cvr::cpu::backend::x64
