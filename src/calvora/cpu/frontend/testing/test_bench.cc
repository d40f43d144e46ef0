/*
 * Builds a throwaway guest machine for one test case, feeds it the case's annotations, runs the
 * translated code under a fault guard and turns the way it ended into one failed or one passed
 * count. RunGuarded sets the order: Prepare loads the image and makes the thread, ApplyInputs
 * fills registers and guest memory, the entry function runs, and CheckOutputs compares what it
 * left there. The two annotation methods dereference the thread, so they need a Prepare that
 * succeeded. Both read texts through the same two parsers, so an annotation means the same before
 * and after the run.
 */
#include "calvora/cpu/frontend/testing/test_bench.h"

#include <cctype>
#include <cstdlib>

#include "calvora/base/logging.h"
#include "calvora/cpu/backend/backend.h"
#include "calvora/cpu/backend/code_cache.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/frontend/testing/fault_guard.h"
#include "calvora/cpu/frontend/testing/register_text.h"
#include "calvora/cpu/function.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/guest_thread.h"
#include "calvora/cpu/module.h"
#include "calvora/cpu/translation_service.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::test {
namespace {

// Whether a host access fault lies at the stack pointer (a push, a call, a
// frame just made below it): the host stack has run out. Guest calls are
// host calls, so a guest recursion with no end ends so.
bool IsHostStackOverflow(uintptr_t address, uint64_t rsp) {
  constexpr uint64_t kBelow = 4096;        // pushes and the red zone
  constexpr uint64_t kAbove = 64 * 1024;   // the frame made last
  // The margin is added to the address, not taken from rsp, so a small rsp cannot wrap. With rsp
  // at 0x7000000, a push that faults at 0x6FFFFF8 matches, while an access at 0x6FFE000, 8192
  // bytes below, does not.
  return address + kBelow >= rsp && address < rsp + kAbove;
}

// Index of rsp among the registers the guard records (encoding order).
constexpr int kRspIndex = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SplitRegisterText(const std::string& text, std::string* name, std::string* value) {
  // Only the first blank splits, so a second one stays in the value: "r3  41" gives "r3" and "
  // 41".
  size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    *name = text;
    value->clear();
    return;
  }
  *name = text.substr(0, blank);
  *value = text.substr(blank + 1);
}

// The outputs mean something only when the answer is true: a text that goes wrong late has already
// set the address and left the pairs before the bad one in bytes.
bool ParseMemoryText(const std::string& text, uint32_t* address, std::vector<uint8_t>* bytes) {
  bytes->clear();
  size_t blank = text.find(' ');
  // Without a blank, find answers npos and substr takes the whole text; with a leading blank the
  // address comes out empty and is refused.
  std::string address_text = text.substr(0, blank);
  if (address_text.empty()) return false;
  char* end = nullptr;
  unsigned long long value = std::strtoull(address_text.c_str(), &end, 16);
  // strtoull alone would accept a sign or leading white space, reading "+10" as 0x10, so the first
  // character must itself be a digit. The end pointer catches "1000x000", where parsing stops at
  // the x, and the range test catches "100000000", one past 32 bits.
  if (*end != '\0' || value > 0xFFFFFFFFull || HexDigit(address_text[0]) < 0) return false;
  *address = static_cast<uint32_t>(value);
  if (blank == std::string::npos) return true;
  for (size_t i = blank + 1; i < text.size();) {
    // Blanks are skipped only where a pair may start. In "1 02" the blank is taken as the low
    // digit of the first pair, and the text is refused.
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // For "aB" this is 10 << 4 | 11, which is 0xAB.
    bytes->push_back(static_cast<uint8_t>(high << 4 | low));
    i += 2;
  }
  return true;
}

TestBench::TestBench() {
  memory_ = std::make_unique<GuestMemory>();
  if (memory_->MapAddressSpace() != 0) {
    LogPrintf(LogLevel::Error, "TestBench: unable to map the guest address space");
    return;
  }
  cpu_ = std::make_unique<GuestCpu>(memory_.get());
  if (!cpu_->Prepare()) {
    LogPrintf(LogLevel::Error, "TestBench: unable to prepare the guest CPU");
    return;
  }
  cpu_->set_translation_flags(kTestTranslationFlags);
  // Set only once every step above has succeeded; after an early return cpu_ may be null, and
  // Prepare relies on this flag to notice.
  ready_ = true;
}

TestBench::~TestBench() {
  // The thread was given a raw pointer to the CPU, and the CPU one to the memory, so each must go
  // before what it points to.
  thread_.reset();
  cpu_.reset();
  memory_.reset();
}

bool TestBench::Prepare(const TestSuite& suite) {
  // ready_ is tested first because cpu_ is null when the address space could not be mapped.
  if (!ready_ || cpu_->backend() == nullptr) return false;
  auto module = std::make_unique<RawModule>(cpu_.get());
  if (!module->LoadFile(suite.bin_path)) {
    LogPrintf(LogLevel::Error, "Unable to load test binary %ls", suite.bin_path.c_str());
    return false;
  }
  if (!cpu_->AttachModule(std::move(module))) return false;
  cpu_->backend()->DeclareCodeRange(kTestCodeLow, kTestCodeHigh);
  BaseHeap* heap = memory_->HeapForAddress(0);
  if (heap) {
    // MEMORY_IN is refused where guest memory is not writable, so the data area has to be
    // committed before ApplyInputs runs.
    heap->AllocFixed(kTestDataAddress, kTestDataSize, 0, kHeapAllocReserveCommit,
                     kHeapProtectReadWrite);
  }
  // The stack covers 0x7FFF0000 up to 0x80000000, so its base is the address at which the declared
  // code range begins.
  thread_ = std::make_unique<GuestThread>(cpu_.get(), kTestThreadId, kTestStackAddress,
                                          kTestStackSize, kTestStackBase, kTestStackLimit,
                                          kTestPcrAddress);
  return thread_->context() != nullptr;
}

bool TestBench::ApplyInputs(const TestCase& test_case) {
  GuestContext* context = thread_->context();
  // Register faults and unreadable MEMORY_OUT texts only clear this flag, so the loop goes on and
  // logs the later ones too. The register assignment stands left of the &&, so it is still made
  // after an earlier fault.
  bool usable = true;
  for (const auto& [key, value] : test_case.annotations) {
    if (key == "REGISTER_IN" || key == "REGISTER_OUT") {
      std::string name, text;
      SplitRegisterText(value, &name, &text);
      // Expected values are checked here too, so that a text that cannot
      // be read fails the case before it runs, not as a mismatch after.
      RegisterTextStatus status = CheckRegisterText(name.c_str(), text.c_str());
      if (status == RegisterTextStatus::kBadValue) {
        LogPrintf(LogLevel::Error, "Malformed %s value: %s", key.c_str(), value.c_str());
        usable = false;
      } else if (key == "REGISTER_IN") {
        // An unknown name is reported by the assignment itself.
        usable = GuestContext::AssignRegisterText(context, name.c_str(), text.c_str()) && usable;
      } else if (status == RegisterTextStatus::kUnknownName) {
        LogPrintf(LogLevel::Error, "Unrecognized register name: %s", name.c_str());
        usable = false;
      }
    } else if (key == "MEMORY_IN" || key == "MEMORY_OUT") {
      uint32_t address;
      std::vector<uint8_t> bytes;
      if (!ParseMemoryText(value, &address, &bytes)) {
        LogPrintf(LogLevel::Error, "Malformed memory text: %s", value.c_str());
        if (key == "MEMORY_IN") return false;
        usable = false;
        continue;
      }
      // Expected bytes are only parsed at this point; CheckOutputs parses them again and compares
      // them after the run.
      if (key == "MEMORY_OUT") continue;
      // Bytes the guest could not store there are no input it can get.
      if (!memory_->IsAccessible(address, uint32_t(bytes.size()), true)) {
        LogPrintf(LogLevel::Error, "MEMORY_IN %s: guest memory there is not writable",
                  value.c_str());
        return false;
      }
      uint8_t* p = memory_->TranslateVirtual(0);
      for (size_t i = 0; i < bytes.size(); ++i) {
        // The index is cut to 32 bits, so a range wraps inside the guest space: the second byte at
        // address FFFFFFFF goes to guest address 0, not past the mapping.
        p[static_cast<uint32_t>(address + i)] = bytes[i];
      }
    }
  }
  return usable;
}

bool TestBench::CheckOutputs(const TestCase& test_case) {
  GuestContext* context = thread_->context();
  bool all_match = true;
  // Receives the register's present value as text from MatchRegisterText, for the log of a
  // mismatch.
  char actual[GuestContext::kRegisterTextSize];
  for (const auto& [key, value] : test_case.annotations) {
    if (key == "REGISTER_OUT") {
      std::string name, expected;
      SplitRegisterText(value, &name, &expected);
      if (!GuestContext::MatchRegisterText(context, name.c_str(), expected.c_str(), actual)) {
        LogPrintf(LogLevel::Error, "Register %s assert failed:\n", name.c_str());
        LogPrintf(LogLevel::Error, "  Expected: %s == %s\n", name.c_str(), expected.c_str());
        LogPrintf(LogLevel::Error, "    Actual: %s == %s\n", name.c_str(), actual);
        all_match = false;
      }
    } else if (key == "MEMORY_OUT") {
      uint32_t address;
      std::vector<uint8_t> bytes;
      if (!ParseMemoryText(value, &address, &bytes)) {
        LogPrintf(LogLevel::Error, "Malformed memory text: %s", value.c_str());
        all_match = false;
        continue;
      }
      std::string address_text = value.substr(0, value.find(' '));
      const uint8_t* p = memory_->TranslateVirtual(0);
      for (size_t i = 0; i < bytes.size(); ++i) {
        uint32_t at = static_cast<uint32_t>(address + i);
        // Asked for each byte, so a range that crosses the edge of committed memory still has its
        // readable part compared. The test must come before p[at], because reading an uncommitted
        // byte would fault the host.
        const bool readable = memory_->IsAccessible(at, 1, false);
        if (readable && p[at] == bytes[i]) continue;
        // Each differing byte gets its own group. Expecting 11 AA 33 BB at 10001000 and finding 11
        // 22 33 44 logs two, for 10001001 and 10001003.
        LogPrintf(LogLevel::Error, "Memory %s assert failed:\n", address_text.c_str());
        LogPrintf(LogLevel::Error, "  Expected: %.8X %.2X\n", at, bytes[i]);
        if (readable) {
          LogPrintf(LogLevel::Error, "    Actual: %.8X %.2X\n", at, p[at]);
        } else {
          LogPrintf(LogLevel::Error, "    Actual: %.8X not readable\n", at);
        }
        all_match = false;
      }
    }
  }
  return all_match;
}

int TestBench::ReleaseHeldGlobalLock() {
  // RunGuarded calls this even when set-up failed, so a missing CPU or frontend has to count as no
  // holds.
  return cpu_ && cpu_->frontend() ? cpu_->frontend()->ReleaseHeldGlobalLock() : 0;
}

void TestBench::GeneratedCode(uintptr_t* begin, uintptr_t* end) const {
  *begin = *end = 0;
  // RunGuarded asks for the range before Prepare has reported a failed constructor, so any missing
  // link leaves the empty range 0, 0.
  if (!cpu_ || !cpu_->backend() || !cpu_->backend()->code_cache()) return;
  const backend::CodeCache* cache = cpu_->backend()->code_cache();
  *begin = cache->BaseAddress();
  *end = cache->BaseAddress() + cache->TotalSize();
}

bool TestBench::IsNoCodeStop(uintptr_t host_address) const {
  // With another kind of backend, or none, the cast gives null and the answer is false.
  auto* x64 = cpu_ ? dynamic_cast<backend::x64::X64Backend*>(cpu_->backend()) : nullptr;
  return x64 && x64->resolve_failure_stub() &&
         host_address == reinterpret_cast<uintptr_t>(x64->resolve_failure_stub());
}

void DumpFunctionListings(const FunctionListings* listings) {
  if (listings == nullptr) return;
  if (listings->source) LogPrintf(LogLevel::Debug, "PPC:\n%s\n", listings->source);
  if (listings->raw_hir) {
    LogPrintf(LogLevel::Debug, "Unoptimized HIR:\n%s\n", listings->raw_hir);
  }
  if (listings->optimized_hir) {
    LogPrintf(LogLevel::Debug, "Optimized HIR:\n%s\n", listings->optimized_hir);
  }
  if (listings->machine_code) {
    LogPrintf(LogLevel::Debug, "Machine Code:\n%s\n", listings->machine_code);
  }
}

void RunGuarded(FaultGuard& guard, const TestSuite& suite, TestBench& bench,
                const TestCase& test_case, int* failed, int* passed) {
  // The outcome starts as kFailed, so a body that returns early without writing it, or is left by
  // a fault, never counts as passed.
  enum Outcome { kSetupFailed, kFailed, kPassed };
  // Written inside the guarded body and read after a possible jump out of
  // it: volatile keeps it out of a register the jump would lose.
  volatile Outcome outcome = kFailed;
  uintptr_t code_begin, code_end;
  bench.GeneratedCode(&code_begin, &code_end);
  guard.set_stoppable_code(code_begin, code_end);
  GuardedFault fault = guard.Run([&] {
    if (!bench.Prepare(suite)) {
      outcome = kSetupFailed;
      return;
    }
    if (!bench.ApplyInputs(test_case)) {
      LogPrintf(LogLevel::Error, "Test setup failed");
      return;
    }
    Function* function = bench.cpu()->ObtainFunction(test_case.address);
    if (function == nullptr) {
      LogPrintf(LogLevel::Error, "Entry function not found");
      return;
    }
    // The same address goes into lr and to Invoke, so guest code returning through lr goes to the
    // address Invoke was given.
    bench.thread()->context()->lr = kTestReturnAddress;
    function->Invoke(bench.thread(), kTestReturnAddress);
    if (!bench.CheckOutputs(test_case)) {
      // Listings are dumped only after a mismatch and only for a guest function; a builtin is
      // passed over.
      if (!function->is_builtin()) {
        auto* guest_function = dynamic_cast<GuestFunction*>(function);
        if (guest_function) DumpFunctionListings(guest_function->listings());
      }
      return;
    }
    outcome = kPassed;
  });

  // However the case ended, what it held does not pass to the next one.
  if (int held = bench.ReleaseHeldGlobalLock()) {
    LogPrintf(LogLevel::Warning, "    The case ended holding the global lock (%d deep); released",
              held);
  }
  // A fault outranks the outcome. Each fault branch counts one failure and returns, so no case is
  // counted twice.
  switch (fault) {
    case GuardedFault::kNone:
      break;
    case GuardedFault::kIllegalInstruction:
      if (bench.IsNoCodeStop(guard.last_instruction_address())) {
        // In encoding order index 3 is rbx, whose low half holds the guest address that was
        // called.
        LogPrintf(LogLevel::Error, "    TEST FAILED (NO CODE AT %.8X)",
                  static_cast<uint32_t>(guard.last_registers()[3]));
      } else {
        LogPrintf(LogLevel::Error, "    TEST FAILED (UNSUPPORTED INSTRUCTION)");
      }
      ++*failed;
      return;
    case GuardedFault::kTimeout:
    case GuardedFault::kInterrupted:
      LogPrintf(LogLevel::Error, "    TEST FAILED (%s)", GuardedFaultName(fault));
      ++*failed;
      return;
    case GuardedFault::kAccessViolation:
    case GuardedFault::kBusError: {
      // An access to the guest's 4 GiB is named by its guest address.
      const uintptr_t membase =
          bench.memory() ? reinterpret_cast<uintptr_t>(bench.memory()->virtual_membase()) : 0;
      const uintptr_t address = guard.last_fault_address();
      // The lower bound is tested first so that the subtraction cannot wrap. With membase
      // 0x100000000, a fault at 0x110001000 is reported as guest address 10001000.
      if (membase && address >= membase && address - membase <= 0xFFFFFFFFull) {
        LogPrintf(LogLevel::Error, "    TEST FAILED (%s, address %.8X, instruction %.16llX)",
                  GuardedFaultName(fault), static_cast<uint32_t>(address - membase),
                  static_cast<unsigned long long>(guard.last_instruction_address()));
      } else {
        // Only an access violation outside guest memory is tested against the host stack pointer.
        const bool overflow = fault == GuardedFault::kAccessViolation &&
                              IsHostStackOverflow(address, guard.last_registers()[kRspIndex]);
        LogPrintf(LogLevel::Error, "    TEST FAILED (%s, address %.16llX, instruction %.16llX)",
                  overflow ? "HOST STACK OVERFLOW" : GuardedFaultName(fault),
                  static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(guard.last_instruction_address()));
      }
      ++*failed;
      return;
    }
    default:
      LogPrintf(LogLevel::Error, "    TEST FAILED (%s, instruction %.16llX)",
                GuardedFaultName(fault),
                static_cast<unsigned long long>(guard.last_instruction_address()));
      ++*failed;
      return;
  }
  // Reached only when the body returned without a fault.
  switch (outcome) {
    case kSetupFailed:
      LogPrintf(LogLevel::Error, "    TEST FAILED SETUP");
      ++*failed;
      break;
    case kFailed:
      LogPrintf(LogLevel::Error, "    TEST FAILED");
      ++*failed;
      break;
    case kPassed:
      ++*passed;
      break;
  }
}

}  // namespace cvr::cpu::test
