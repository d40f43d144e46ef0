#pragma once

#include <cstdint>
#include <vector>

namespace cvr::cpu {
class GuestFunction;
}

namespace cvr::cpu::frontend {

class PPCTranslationService;

// Where the scanner reads guest code from.
class PPCCodeSource {
 public:
  virtual ~PPCCodeSource() = default;
  // The big-endian word at the address in host order; false when the word
  // does not lie inside the code's module.
  virtual bool ReadWord(uint32_t address, uint32_t* word) const = 0;
  // Whether the address is the entry of a function known to be separate,
  // so that branches to it are not taken as part of the scanned one.
  virtual bool IsKnownFunction(uint32_t address) const = 0;
};

enum class PPCScanResult {
  kOk,
  kEmpty,          // the first word is zero
  kOutsideModule,  // the code runs past the end of its module
};

// A basic block: its first and its last word, inclusive.
struct PPCBlockRange {
  uint32_t start;
  uint32_t end;
  bool operator==(const PPCBlockRange&) const = default;
};

// Decides where the function at `address` ends. `bound` (0: none) is an end
// already known. On kOk *end_address is the address of the last word.
PPCScanResult ScanFunctionExtent(const PPCCodeSource& code, uint32_t address, uint32_t bound,
                                 uint32_t* end_address);
// The basic blocks of the words start..end, in address order; zero words
// belong to no block.
std::vector<PPCBlockRange> FindFunctionBlocks(const PPCCodeSource& code, uint32_t start,
                                              uint32_t end);

// Finds the extent and the blocks of guest functions in guest memory,
// reading only inside the module that owns the function.
class PPCFunctionScanner {
 public:
  explicit PPCFunctionScanner(PPCTranslationService* service) : service_(service) {}

  // Sets the function's end address. False (logged) when the function is
  // empty or runs past its module's end; the end address is left alone.
  bool Scan(GuestFunction* function);
  // The blocks of a scanned function.
  std::vector<PPCBlockRange> FindBlocks(GuestFunction* function);
  bool IsKnownFunction(uint32_t address);

 private:
  PPCTranslationService* service_;
};

}  // namespace cvr::cpu::frontend
