#pragma once

#include <cstdint>
#include <memory>

#include "calvora/cpu/function.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu {
class Debugger;
namespace backend {
class Assembler;
}
namespace compiler {
class PassRunner;
}
}  // namespace cvr::cpu

namespace cvr::cpu::frontend {

class PPCFunctionScanner;
class PPCHIRBuilder;
class PPCTranslationService;

// Bits of the TranslationFlags word.
enum TranslationFlagBits : TranslationFlags {
  kTranslationSourceListing = 0x002,
  kTranslationRawHIR = 0x004,
  kTranslationOptimizedHIR = 0x008,
  kTranslationMachineCode = 0x010,
  kTranslationTraceData = 0x040,
  kTranslationTraceCoverage = 0x080,
  kTranslationTraceReferences = 0x100,
  kTranslationTraceResults = 0x200,
  kTranslationTraceBits = 0x3C0,
};

// Turns one guest function into placed machine code: scan, optional guest
// listing, HIR emission, optional raw HIR dump, the passes, optional
// optimised HIR dump, assembly. Reused for many functions, by one thread at
// a time.
class PPCTranslator {
 public:
  explicit PPCTranslator(PPCTranslationService* service);
  ~PPCTranslator();
  PPCTranslator(const PPCTranslator&) = delete;
  PPCTranslator& operator=(const PPCTranslator&) = delete;

  // True when the function's machine code was placed.
  bool Translate(GuestFunction* function, TranslationFlags flags);
  // The guest listing of a scanned function.
  void DumpSourceListing(GuestFunction* function, TextBuffer* out);

  // The flag word of a translation: the argument with the bits of the
  // translation flags ORed in.
  static TranslationFlags FormFlags(TranslationFlags flags, const Debugger* debugger);

  PPCHIRBuilder* builder() const { return builder_.get(); }
  compiler::PassRunner* pass_runner() const { return pass_runner_.get(); }

 private:
  PPCTranslationService* service_;
  // Destroyed in reverse order: text buffer, assembler, pass runner,
  // builder, scanner.
  std::unique_ptr<PPCFunctionScanner> scanner_;
  std::unique_ptr<PPCHIRBuilder> builder_;
  std::unique_ptr<compiler::PassRunner> pass_runner_;
  std::unique_ptr<backend::Assembler> assembler_;
  std::unique_ptr<TextBuffer> text_buffer_;
};

}  // namespace cvr::cpu::frontend
