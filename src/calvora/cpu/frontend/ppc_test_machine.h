#pragma once

// A guest machine for frontend tests: real guest memory, GuestCpu, a raw
// module loaded from words, the PowerPC translation service, and a fake
// backend whose assembler records what it was handed instead of emitting.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calvora/base/string_util.h"
#include "calvora/cpu/backend/assembler.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/hir/hir_builder.h"
#include "calvora/cpu/module.h"
#include "calvora/cpu/stack_walker.h"
#include "calvora/cpu/text_buffer.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::frontend::testing {

constexpr uint32_t kCodeBase = RawModule::kLoadAddress;

struct AssemblerRecord {
  int calls = 0;
  TranslationFlags flags = 0;
  bool had_listings = false;
  std::string hir;  // the HIR the assembler was handed
  std::vector<uint64_t> source_offsets;  // guest addresses of its source_offset instructions
  bool result = true;
};

class FakeGuestFunction : public GuestFunction {
 public:
  using GuestFunction::GuestFunction;
  uint8_t* CodeStart() const override { return nullptr; }
  size_t CodeLength() const override { return 0; }
  bool InvokeTranslated(GuestThread*, uint32_t) override { return false; }
};

class FakeAssembler : public backend::Assembler {
 public:
  FakeAssembler(backend::Backend* backend, AssemblerRecord* record)
      : Assembler(backend), record_(record) {}
  bool Assemble(GuestFunction* function, hir::HIRBuilder* builder, TranslationFlags flags,
                FunctionListings* listings) override {
    ++record_->calls;
    record_->flags = flags;
    record_->had_listings = listings != nullptr;
    TextBuffer text;
    builder->Dump(&text);
    record_->hir = text.text();
    record_->source_offsets.clear();
    for (auto* block = builder->first_block(); block; block = block->next) {
      for (auto* i = block->instr_head; i; i = i->next) {
        if (i->Is(hir::HIROpcode::SourceOffset)) record_->source_offsets.push_back(i->src1.offset);
      }
    }
    if (!record_->result) {
      FreeFunctionListings(listings);
      return false;
    }
    if (listings && (flags & 0x10)) {
      static const char kCode[] = "fake machine code";
      listings->machine_code = DuplicateListingText(kCode, sizeof(kCode) - 1);
    }
    if (listings) function->SetListings(listings);
    return true;
  }

 private:
  AssemblerRecord* record_;
};

class FakeBackend : public backend::Backend {
 public:
  FakeBackend(GuestCpu* cpu, AssemblerRecord* record) : Backend(cpu), record_(record) {
    // Host register banks shaped like the x64 backend's.
    target_description_.has_extended_load_store = false;
    target_description_.register_banks[0] = {0, "gpr", backend::kRegisterBankInteger, 5};
    target_description_.register_banks[1] = {
        1, "xmm", backend::kRegisterBankFloat | backend::kRegisterBankVector, 10};
  }
  void DeclareCodeRange(uint32_t, uint32_t) override {}
  std::unique_ptr<backend::Assembler> MakeAssembler() override {
    return std::make_unique<FakeAssembler>(this, record_);
  }
  std::unique_ptr<GuestFunction> MakeGuestFunction(Module* module, uint32_t address) override {
    return std::make_unique<FakeGuestFunction>(module, address);
  }

 private:
  AssemblerRecord* record_;
};

// Binds an emitter to a record for the life of the object, then puts the
// previous one back (records are process-wide).
class ScopedEmitter {
 public:
  ScopedEmitter(uint32_t word, InstrEmitFn emitter)
      : record_(const_cast<PPCInstructionRecord*>(LookupInstructionRecord(word))) {
    // The process-wide binding is made first, so that a translation service
    // created later does not replace this one.
    if (!PPCTranslationService::emitters_registered()) PPCTranslationService service(nullptr);
    if (record_) {
      saved_ = record_->emitter;
      record_->emitter = emitter;
    }
  }
  ~ScopedEmitter() {
    if (record_) record_->emitter = saved_;
  }
  ScopedEmitter(const ScopedEmitter&) = delete;
  ScopedEmitter& operator=(const ScopedEmitter&) = delete;

 private:
  PPCInstructionRecord* record_;
  InstrEmitFn saved_ = nullptr;
};

class TestMachine {
 public:
  TestMachine() {
    GuestCpuFactories factories;
    factories.make_frontend = [](GuestCpu* cpu) {
      return std::make_unique<PPCTranslationService>(cpu);
    };
    AssemblerRecord* record = &record_;
    factories.make_backend = [record](GuestCpu* cpu, const std::string&) {
      return std::make_unique<FakeBackend>(cpu, record);
    };
    factories.make_stack_walker = [](backend::CodeCache* cache) {
      return StackWalker::Create(cache);
    };
    GuestCpu::SetFactoriesForTesting(factories);
  }
  ~TestMachine() {
    cpu_.reset();
    memory_.reset();
    GuestCpu::ResetFactories();
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  // Maps guest memory, prepares the CPU and loads the words (big-endian) as
  // a raw module at kCodeBase. False when any step fails.
  bool Start(const std::vector<uint32_t>& words) {
    memory_ = std::make_unique<GuestMemory>();
    if (memory_->MapAddressSpace() != 0) return false;
    cpu_ = std::make_unique<GuestCpu>(memory_.get());
    if (!cpu_->Prepare()) return false;
    // A fixed file name: the module is named after it, and listings show it.
    char dir[] = "/tmp/calvora_frontend_XXXXXX";
    if (!mkdtemp(dir)) return false;
    dir_ = dir;
    path_ = dir_ + "/image.bin";
    const int fd = open(path_.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) return false;
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
      for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(w >> s));
    }
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    if (!written) return false;
    auto module = std::make_unique<RawModule>(cpu_.get());
    if (!module->LoadFile(Utf8ToWide(path_))) return false;
    module_ = module.get();
    cpu_->AttachModule(std::move(module));
    return true;
  }

  // The module's function at the address, registered but not translated.
  GuestFunction* Function(uint32_t address) {
    return static_cast<GuestFunction*>(cpu_->RegisterInOwningModule(address));
  }

  GuestCpu* cpu() const { return cpu_.get(); }
  GuestMemory* memory() const { return memory_.get(); }
  RawModule* module() const { return module_; }
  PPCTranslationService* service() const {
    return static_cast<PPCTranslationService*>(cpu_->frontend());
  }
  AssemblerRecord& assembler() { return record_; }

 private:
  AssemblerRecord record_;
  std::unique_ptr<GuestMemory> memory_;
  std::unique_ptr<GuestCpu> cpu_;
  RawModule* module_ = nullptr;
  std::string dir_;
  std::string path_;
};

}  // namespace cvr::cpu::frontend::testing
