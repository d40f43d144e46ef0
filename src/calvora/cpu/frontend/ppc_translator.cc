/*
 * Takes a guest function through scan, HIR building, passes and assembly, and gathers the listings
 * that the flag word asks for. The builder, assembler and text buffer are reused, so Translate
 * clears them on entry. The scan has to succeed before the rest, because the trace block and the
 * guest listing work from the function's end address. Each listing is printed into the shared
 * buffer and copied out before the buffer is reset, and the copies travel to the assembler in one
 * FunctionListings object.
 */
#include "calvora/cpu/frontend/ppc_translator.h"

#include <gflags/gflags.h>

#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/base/profiling.h"
#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/compiler/passes/compiler_pass.h"
#include "calvora/cpu/compiler/passes/pass_pipeline.h"
#include "calvora/cpu/cpu_flags.h"
#include "calvora/cpu/debugger.h"
#include "calvora/cpu/frontend/ppc_disasm.h"
#include "calvora/cpu/frontend/ppc_hir_builder.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_scanner.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/module.h"
#include "calvora/memory/memory.h"

// On by default, yet FormFlags heeds it just for a debugger whose KeepsFunctionHIR answers true.
DEFINE_bool(preserve_hir_disasm, true,
            "Preserves HIR disassembly for the debugger when it is attached.");

namespace cvr::cpu::frontend {

namespace {

char* CopyOut(const TextBuffer& text) { return DuplicateListingText(text.text(), text.length()); }

uint32_t ReadWord(GuestFunction* function, uint32_t address) {
  GuestMemory* memory = function->module()->memory();
  return LoadInstructionWord(memory->TranslateVirtual(address));
}

}  // namespace

// A service without a CPU, or a CPU without a backend, is accepted: assembler_ then stays null and
// Translate fails with a log line.
PPCTranslator::PPCTranslator(PPCTranslationService* service) : service_(service) {
  text_buffer_ = std::make_unique<TextBuffer>(16384);
  scanner_ = std::make_unique<PPCFunctionScanner>(service);
  builder_ = std::make_unique<PPCHIRBuilder>(service);
  GuestCpu* cpu = service->cpu();
  pass_runner_ = std::make_unique<compiler::PassRunner>(cpu);
  backend::Backend* backend = cpu ? cpu->backend() : nullptr;
  static const backend::TargetDescription kNoTarget = {};
  if (backend) {
    assembler_ = backend->MakeAssembler();
    if (assembler_) assembler_->Initialize();
  }
  compiler::AddStandardPasses(pass_runner_.get(),
                              backend ? backend->target_description() : kNoTarget);
}

// Defined here because the header only forward-declares most of the owned types, and unique_ptr
// needs the complete type to delete.
PPCTranslator::~PPCTranslator() {
  text_buffer_.reset();
  assembler_.reset();
  pass_runner_.reset();
  builder_.reset();
  scanner_.reset();
}

TranslationFlags PPCTranslator::FormFlags(TranslationFlags flags, const Debugger* debugger) {
  // 0x1E is the four listing bits 0x02, 0x04, 0x08 and 0x10; 0x0C below is the two HIR dumps.
  if (FLAGS_disassemble_functions) flags |= 0x1E;
  if (FLAGS_preserve_hir_disasm && debugger && debugger->KeepsFunctionHIR()) flags |= 0x0C;
  if (FLAGS_trace_functions) flags |= 0x40;
  // 0xC0 is 0x80 with 0x40 added, because Translate allocates the trace block on 0x40; 0x140 and
  // 0x240 include it too.
  if (FLAGS_trace_function_coverage) flags |= 0xC0;
  if (FLAGS_trace_function_references) flags |= 0x140;
  if (FLAGS_trace_function_data) flags |= 0x240;
  return flags;
}

bool PPCTranslator::Translate(GuestFunction* function, TranslationFlags flags) {
  CVR_PROFILE_SCOPE("cpu", "cvr::cpu::frontend::PPCTranslator::Translate");
  // Clearing on entry also removes what an earlier call left behind when it returned early.
  builder_->Clear();
  if (assembler_) assembler_->Reset();
  text_buffer_->Reset();

  GuestCpu* cpu = service_->cpu();
  Debugger* debugger = cpu ? cpu->debugger() : nullptr;
  flags = FormFlags(flags, debugger);
  // Later steps only clear flag bits, so a listing bit found set below implies that listings is
  // not null.
  FunctionListings* listings = flags ? NewFunctionListings() : nullptr;
  auto fail = [&listings]() {
    FreeFunctionListings(listings);
    return false;
  };

  if (!assembler_) {
    LogPrintf(LogLevel::Error, "PPCTranslator::Translate no backend assembler for %.8X",
              function->address());
    return fail();
  }
  if (!scanner_->Scan(function)) return fail();

  // The trace block comes from the debugger. With the bits 0x3C0 gone, a set trace bit below
  // implies that debugger is not null.
  if (!debugger) flags &= ~TranslationFlags(kTranslationTraceBits);
  if (flags & kTranslationTraceData) {
    // The end address is that of the last instruction, hence the + 1: 80000000 to 80000008 gives 8
    // / 4 + 1 = 3 words and 48 + 24 = 72 bytes.
    const uint32_t count = (function->end_address() - function->address()) / 4 + 1;
    const size_t size = 48 + 8 * size_t(count);
    auto* trace = static_cast<FunctionTraceData*>(debugger->AllocateTraceData(size));
    if (trace) {
      std::memset(trace, 0, size);
      trace->size = uint32_t(size);
      trace->start_address = function->address();
      trace->end_address = function->end_address();
      function->set_trace_data(trace);
    } else {
      // The generated trace code needs the block: without it, no tracing.
      flags &= ~TranslationFlags(kTranslationTraceData | kTranslationTraceCoverage);
    }
  }

  if (flags & kTranslationSourceListing) {
    DumpSourceListing(function, text_buffer_.get());
    listings->source = CopyOut(*text_buffer_);
    text_buffer_->Reset();
  }

  if (!builder_->Emit(function)) return fail();

  // Has to come before the passes, which change the builder's HIR in place.
  if (flags & kTranslationRawHIR) {
    builder_->Dump(text_buffer_.get());
    listings->raw_hir = CopyOut(*text_buffer_);
    text_buffer_->Reset();
  }

  if (!pass_runner_->Compile(builder_.get())) return fail();

  if (flags & kTranslationOptimizedHIR) {
    builder_->Dump(text_buffer_.get());
    listings->optimized_hir = CopyOut(*text_buffer_);
    text_buffer_->Reset();
  }

  // The listings are handed over here, so the assembler's result is returned directly and not
  // through fail.
  return assembler_->Assemble(function, builder_.get(), flags, listings);
}

void PPCTranslator::DumpSourceListing(GuestFunction* function, TextBuffer* out) {
  const uint32_t start = function->address();
  const uint32_t end = function->end_address();
  const char* module_name = function->module() ? function->module()->ModuleName().c_str() : "";
  out->AppendPrintf("%s fn %.8X-%.8X %s\n", module_name, start, end, function->name().c_str());
  // The index into the blocks only moves forward, so the labels depend on ascending start
  // addresses.
  const std::vector<PPCBlockRange> blocks = scanner_->FindBlocks(function);
  size_t next_block = 0;
  // Counts in 64 bits: with end at FFFFFFFC a 32-bit address would wrap to 0 and the loop would
  // not finish.
  for (uint64_t address = start; address <= end; address += 4) {
    const uint32_t word = ReadWord(function, uint32_t(address));
    PPCDecodedInstruction decoded{LookupInstructionRecord(word), uint32_t(address), word};
    if (next_block < blocks.size() && blocks[next_block].start == address) {
      out->AppendPrintf("%.8X          loc_%.8X:\n", uint32_t(address), uint32_t(address));
      ++next_block;
    }
    out->AppendPrintf("%.8X %.8X   ", uint32_t(address), word);
    if (decoded.record) {
      DisassemblePPC(decoded, *out);
    } else {
      out->AppendPrintf("???");
    }
    out->AppendPrintf("\n");
  }
}

}  // namespace cvr::cpu::frontend
