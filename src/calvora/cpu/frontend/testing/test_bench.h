#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calvora/cpu/frontend/testing/test_suite.h"

namespace cvr {
class GuestMemory;
}  // namespace cvr

namespace cvr::cpu {
class GuestCpu;
class GuestThread;
struct FunctionListings;
}  // namespace cvr::cpu

namespace cvr::cpu::test {

// Fixed values of every fixture.
constexpr uint32_t kTestTranslationFlags = 0xFFFFFFFF;
constexpr uint32_t kTestCodeLow = 0x80000000;
constexpr uint32_t kTestCodeHigh = 0x80100000;
constexpr uint32_t kTestDataAddress = 0x10001000;
constexpr uint32_t kTestDataSize = 0xEFFF;
constexpr uint32_t kTestThreadId = 0x100;
constexpr uint32_t kTestStackAddress = 0x7FFF0000;
constexpr uint32_t kTestStackSize = 0x10000;
constexpr uint32_t kTestStackBase = 0x80000000;
constexpr uint32_t kTestStackLimit = 0x7FFF0000;
constexpr uint32_t kTestPcrAddress = 0x7FFEF000;
constexpr uint32_t kTestReturnAddress = 0xBCBCBCBC;
// Wall time a case may run; one stuck in host code gets the grace on top
// to reach generated code, where it can be stopped.
constexpr std::chrono::seconds kTestTimeLimit{60};
constexpr std::chrono::seconds kTestHostCodeGrace{10};

// A whole guest machine for one test case: memory, CPU (with frontend and
// backend) and, after Prepare, one guest thread. Destroyed in the reverse
// order of creation.
class TestBench {
 public:
  // Maps the address space and prepares the CPU. Either may fail (logged);
  // Prepare then answers false.
  TestBench();
  ~TestBench();
  TestBench(const TestBench&) = delete;
  TestBench& operator=(const TestBench&) = delete;

  // Loads the suite's image, declares the code range, commits the data area
  // and makes the thread.
  bool Prepare(const TestSuite& suite);
  // Writes the REGISTER_IN and MEMORY_IN values and checks that every
  // REGISTER_OUT and MEMORY_OUT can be read; false (each fault logged) when
  // any of them names no register or does not parse completely.
  bool ApplyInputs(const TestCase& test_case);
  // Checks every REGISTER_OUT and MEMORY_OUT, logging each difference;
  // answers true when nothing differed.
  bool CheckOutputs(const TestCase& test_case);

  // Gives back what guest code left held of the global lock; answers how
  // many holds that was.
  int ReleaseHeldGlobalLock();
  // Host addresses [*begin, *end) of generated code (empty without a code
  // cache): where a case may be stopped from outside.
  void GeneratedCode(uintptr_t* begin, uintptr_t* end) const;
  // Whether a host instruction is the backend's stop for a call to a guest
  // address with no code; that address is then in ebx.
  bool IsNoCodeStop(uintptr_t host_address) const;

  GuestMemory* memory() const { return memory_.get(); }
  GuestCpu* cpu() const { return cpu_.get(); }
  GuestThread* thread() const { return thread_.get(); }

 private:
  std::unique_ptr<GuestMemory> memory_;
  std::unique_ptr<GuestCpu> cpu_;
  std::unique_ptr<GuestThread> thread_;
  bool ready_ = false;
};

class FaultGuard;

// Runs one case in the fixture under the fault guard and counts it as
// passed or failed; every way it can fail is logged.
void RunGuarded(FaultGuard& guard, const TestSuite& suite, TestBench& bench,
                const TestCase& test_case, int* failed, int* passed);

// Logs each text the translation left, at debug level.
void DumpFunctionListings(const FunctionListings* listings);

// "ADDRESS BB BB ...": a hexadecimal guest address, one blank, then bytes as
// pairs of hexadecimal digits with blanks allowed between pairs. False for
// any other text (no address, a lone digit, a non-hexadecimal character).
bool ParseMemoryText(const std::string& text, uint32_t* address, std::vector<uint8_t>* bytes);

// Splits "NAME VALUE" at its first blank (an empty value when none).
void SplitRegisterText(const std::string& text, std::string* name, std::string* value);

}  // namespace cvr::cpu::test
