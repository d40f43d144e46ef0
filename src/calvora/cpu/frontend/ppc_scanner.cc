/*
 * Finds where a guest function ends and splits it into blocks by walking its PowerPC words in
 * address order, without following branches. Scan runs ScanFunctionExtent and stores the end it
 * finds in the GuestFunction; FindBlocks later walks from the start to that stored end, so the end
 * must be set first. Both free functions read code through PPCCodeSource, here backed by the
 * owning module, and identify branches through the decoder's records. End addresses are inclusive:
 * they name the last instruction, not the word after it.
 */
#include "calvora/cpu/frontend/ppc_scanner.h"

#include "calvora/base/logging.h"
#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/frontend/ppc_translation_service.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/module.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::frontend {

namespace {

// kBlr and kBctr are compared with the whole word, so conditional or linking variants don't match;
// the opcodes below are compared with a record's opcode, whatever the operands.
constexpr uint32_t kBlr = 0x4E800020;
constexpr uint32_t kBctr = 0x4E800420;
constexpr uint32_t kBranchOpcode = 0x48000000;
constexpr uint32_t kBranchConditionalOpcode = 0x40000000;
constexpr uint32_t kBranchToLROpcode = 0x4C000020;
constexpr uint32_t kBranchToCTROpcode = 0x4C000420;
constexpr uint32_t kMfsprOpcode = 0x7C0002A6;
constexpr uint32_t kSprLR = 8;

bool IsBranchRecord(const PPCInstructionRecord* r, uint32_t opcode) {
  return r && r->opcode == opcode;
}

uint32_t BranchTarget(uint32_t word, uint32_t address) {
  const uint32_t primary = word >> 26;
  // A negative displacement wraps in uint32_t: -8 at 0x1000 gives 0xFF8.
  const uint32_t offset =
      primary == 18 ? uint32_t(fields::LI(word)) : uint32_t(fields::BD(word));
  return fields::AA(word) ? offset : address + offset;
}

// Reads a guest function's code inside the module that owns it.
class ModuleCodeSource : public PPCCodeSource {
 public:
  ModuleCodeSource(PPCFunctionScanner* scanner, GuestFunction* function)
      : scanner_(scanner), function_(function) {}

  bool ReadWord(uint32_t address, uint32_t* word) const override {
    const Module* module = function_->module();
    if (!module || !module->memory()) return false;
    // The upper limit is tested before address + 3 is formed, which would otherwise wrap to a low
    // address.
    if (!module->OwnsAddress(address) || address > 0xFFFFFFFCu ||
        !module->OwnsAddress(address + 3)) {
      return false;
    }
    *word = LoadInstructionWord(module->memory()->TranslateVirtual(address));
    return true;
  }

  bool IsKnownFunction(uint32_t address) const override {
    return scanner_->IsKnownFunction(address);
  }

 private:
  PPCFunctionScanner* scanner_;
  GuestFunction* function_;
};

}  // namespace

// A zero bound means no limit; otherwise it is the last address the function may reach.
// end_address is written only when the result is kOk.
PPCScanResult ScanFunctionExtent(const PPCCodeSource& code, uint32_t start, uint32_t bound,
                                 uint32_t* end_address) {
  uint32_t address = start;
  // Highest forward branch target so far. A return ends the function only at or past it: with a
  // conditional branch to 0x1010, a blr at 0x100C is passed over and one at 0x1010 ends the scan.
  uint32_t furthest_target = start;
  bool in_block = false;
  uint32_t block_count = 0;
  bool saves_lr = false;
  while (true) {
    uint32_t word = 0;
    if (!code.ReadWord(address, &word)) return PPCScanResult::kOutsideModule;
    if (word == 0) {
      if (address == start) return PPCScanResult::kEmpty;
      *end_address = address - 4;
      return PPCScanResult::kOk;
    }
    const PPCInstructionRecord* r = LookupInstructionRecord(word);
    // Only the very first instruction counts as saving LR.
    if (address == start && IsBranchRecord(r, kMfsprOpcode) && fields::SPR(word) == kSprLR) {
      saves_lr = true;
    }
    if (!in_block) {
      in_block = true;
      ++block_count;
    }
    if (!r) {
      // Carried along; the builder reports it.
    } else if (word == kBlr || word == kBctr) {
      in_block = false;
      if (furthest_target <= address) {
        *end_address = address;
        return PPCScanResult::kOk;
      }
    } else if (IsBranchRecord(r, kBranchOpcode)) {
      in_block = false;
      // A linking branch is a call that comes back, so its target says nothing about this
      // function's extent.
      if (!fields::LK(word)) {
        const uint32_t target = BranchTarget(word, address);
        const bool known = code.IsKnownFunction(target);
        // With no earlier branch reaching past this point, a jump backwards or to a known function
        // leaves nothing to fall into.
        if (furthest_target <= address && (target < address || known)) {
          *end_address = address;
          return PPCScanResult::kOk;
        }
        // A first block that jumps away without saving LR is a thunk that
        // tail-calls another function.
        if (!saves_lr && block_count == 1) {
          *end_address = address;
          return PPCScanResult::kOk;
        }
        // A known function's target is a tail call and must not stretch this function over it.
        if (!known && target > furthest_target) furthest_target = target;
      }
    } else if (IsBranchRecord(r, kBranchConditionalOpcode)) {
      in_block = false;
      if (!fields::LK(word)) {
        const uint32_t target = BranchTarget(word, address);
        if (!code.IsKnownFunction(target) && target > furthest_target) furthest_target = target;
      }
    } else if (IsBranchRecord(r, kBranchToLROpcode) || IsBranchRecord(r, kBranchToCTROpcode)) {
      in_block = false;
    }
    address += 4;
    if (bound && address > bound) {
      *end_address = bound;
      return PPCScanResult::kOk;
    }
  }
}

// Blocks are cut only after branches, calls included; a branch target inside a block does not
// start a new one.
std::vector<PPCBlockRange> FindFunctionBlocks(const PPCCodeSource& code, uint32_t start,
                                              uint32_t end) {
  std::vector<PPCBlockRange> blocks;
  bool in_block = false;
  uint32_t block_start = 0;
  // The 64-bit counter lets the loop finish when end is 0xFFFFFFFC, where a 32-bit one would wrap
  // to 0.
  for (uint64_t address = start; address <= end; address += 4) {
    uint32_t word = 0;
    if (!code.ReadWord(uint32_t(address), &word)) break;
    if (word == 0) continue;
    const PPCInstructionRecord* r = LookupInstructionRecord(word);
    if (!in_block) {
      in_block = true;
      block_start = uint32_t(address);
    }
    if (r && (word == kBlr || word == kBctr || IsBranchRecord(r, kBranchOpcode) ||
              IsBranchRecord(r, kBranchConditionalOpcode) ||
              IsBranchRecord(r, kBranchToLROpcode) || IsBranchRecord(r, kBranchToCTROpcode))) {
      blocks.push_back({block_start, uint32_t(address)});
      in_block = false;
    }
  }
  // Code that stops without a closing branch still yields its last block.
  if (in_block) blocks.push_back({block_start, end});
  return blocks;
}

bool PPCFunctionScanner::Scan(GuestFunction* function) {
  ModuleCodeSource code(this, function);
  uint32_t end = 0;
  // The current end address serves as the bound, and is left unchanged on failure.
  switch (ScanFunctionExtent(code, function->address(), function->end_address(), &end)) {
    case PPCScanResult::kOk:
      function->set_end_address(end);
      return true;
    case PPCScanResult::kEmpty:
      LogPrintf(LogLevel::Error,
                "PPCFunctionScanner::Scan function at %.8X has no code: its first word is 0",
                function->address());
      return false;
    case PPCScanResult::kOutsideModule:
      LogPrintf(LogLevel::Error,
                "PPCFunctionScanner::Scan function at %.8X runs past the end of module %s",
                function->address(),
                function->module() ? function->module()->ModuleName().c_str() : "(none)");
      return false;
  }
  return false;
}

std::vector<PPCBlockRange> PPCFunctionScanner::FindBlocks(GuestFunction* function) {
  ModuleCodeSource code(this, function);
  return FindFunctionBlocks(code, function->address(), function->end_address());
}

bool PPCFunctionScanner::IsKnownFunction(uint32_t address) {
  // Role 3 marks functions known from outside the image; nothing here makes
  // them, so in practice this answers false.
  constexpr uint32_t kKnownRole = 3;
  GuestCpu* cpu = service_ ? service_->cpu() : nullptr;
  if (!cpu) return false;
  FunctionSlot* slot = cpu->slot_table().FindAvailable(address);
  return slot && slot->function && uint32_t(slot->function->role()) == kKnownRole;
}

}  // namespace cvr::cpu::frontend
