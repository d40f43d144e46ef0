#pragma once

#include <capstone/capstone.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr::cpu::backend::x64 {

class X64Backend;
class X64Emitter;
class XbyakAllocator;

// The assembler a translator owns: emits through its own X64Emitter, stores
// the code in the function and, with flag bit 0x10, lists the machine code.
class X64Assembler : public Assembler {
 public:
  explicit X64Assembler(X64Backend* backend);
  ~X64Assembler() override;

  bool Initialize() override;
  void Reset() override;
  bool Assemble(GuestFunction* function, hir::HIRBuilder* builder, TranslationFlags flags,
                FunctionListings* listings) override;

  // Appends one line per host instruction; an instruction at which a map
  // entry starts is prefixed with its guest address. Nothing for an empty map.
  void DumpMachineCode(const void* code, size_t size, const std::vector<SourceOffsetEntry>& map,
                       TextBuffer* out);

  X64Emitter* emitter() const { return emitter_.get(); }

 private:
  X64Backend* x64_backend_;
  std::unique_ptr<XbyakAllocator> allocator_;
  std::unique_ptr<X64Emitter> emitter_;
  csh capstone_ = 0;
  TextBuffer listing_;
};

}  // namespace cvr::cpu::backend::x64
