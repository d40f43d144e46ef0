/*
 * Does host work on behalf of generated code: finding the host code of a guest address, logging
 * traps and guest strings, answering undefined externs and reading the clock. Each routine is
 * ms_abi and takes the guest context first, so emitted calls use one register layout whatever the
 * platform's own convention. Guest memory, guest registers and the backend are reached through
 * that context.
 */
#include "calvora/cpu/backend/x64/x64_host_callbacks.h"

#include <gflags/gflags.h>

#include <cstring>

#include "calvora/base/debugging.h"
#include "calvora/base/logging.h"
#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/cpu_flags.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/cpu/runner_utils.h"
#include "calvora/memory/memory.h"

DECLARE_bool(enable_debugprint_log);
DECLARE_bool(ignore_undefined_externs);

namespace cvr::cpu::backend::x64 {

namespace {

constexpr uint32_t kMaxDebugPrintLength = 4096;
constexpr uint32_t kPageSize = 4096;

bool IsReadableGuestPage(GuestMemory* memory, uint32_t address) {
  return memory->IsAccessible(address, 1, false);
}

}  // namespace

__attribute__((ms_abi)) void* HostResolveFunction(GuestContext* context, uint64_t guest_address) {
  auto address = static_cast<uint32_t>(guest_address);
  GuestCpu* cpu = context->cpu;
  Function* function = cpu->ObtainFunction(address);
  // The cast gives null for a null function as well as for one that is not a GuestFunction, so the
  // test below sends both to the stub.
  auto* guest = dynamic_cast<GuestFunction*>(function);
  if (guest && guest->CodeStart()) return guest->CodeStart();
  // No module, a failed translation or a builtin: a stub that stops on
  // ud2 instead of a jump to nothing.
  LogPrintf(LogLevel::Error, "HostResolveFunction: no code for %.8X", address);
  auto* backend = static_cast<X64Backend*>(cpu->backend());
  return const_cast<void*>(backend->resolve_failure_stub());
}

__attribute__((ms_abi)) uint64_t HostTrap(GuestContext* context, uint64_t argument) {
  (void)context;
  (void)argument;
  LogPrintf(LogLevel::Error, "Trap!");
  // Without a debugger an int3 would end the process; the guest goes on.
  if (FLAGS_break_on_debugbreak && IsDebuggerPresent()) __asm__ volatile("int3");
  return 0;
}

__attribute__((ms_abi)) uint64_t HostDebugPrint(GuestContext* context, uint64_t argument) {
  (void)argument;
  GuestMemory* memory = context->cpu->memory();
  auto address = static_cast<uint32_t>(context->r[3]);
  // The extra byte holds the terminator when 4096 bytes are read without meeting a zero.
  char text[kMaxDebugPrintLength + 1];
  uint32_t length = 0;
  while (length < kMaxDebugPrintLength) {
    uint32_t at = address + length;
    // Access is checked for the first byte and again at each page start; bytes in between share
    // the page last checked. A string at 0x10000FF8 is checked at lengths 0 and 8.
    if ((length == 0 || at % kPageSize == 0) && !IsReadableGuestPage(memory, at)) break;
    char c = *memory->TranslateVirtual<char>(at);
    if (c == 0) break;
    text[length++] = c;
  }
  text[length] = 0;
  LogPrintf(LogLevel::Debug, "(DebugPrint) %s", text);
  if (FLAGS_enable_debugprint_log) PrintToDebugger("(DebugPrint) %s\n", text);
  return 0;
}

__attribute__((ms_abi)) uint64_t HostUndefinedExtern(GuestContext* context, Function* function) {
  (void)context;
  if (!FLAGS_ignore_undefined_externs) {
    FatalExit("undefined extern call to %.8X %s", function->address(), function->name().c_str());
  }
  LogPrintf(LogLevel::Error, "undefined extern call to %.8X %s", function->address(),
            function->name().c_str());
  return 0;
}

__attribute__((ms_abi)) uint64_t EmulateLoadClock(GuestContext* context) {
  (void)context;
  // The advance must come first, or the ticks returned would be those from before it.
  AdvanceThreadClock();
  return CurrentThreadClock().total_ticks;
}

}  // namespace cvr::cpu::backend::x64
