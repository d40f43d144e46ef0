#pragma once

#include <cstdint>

namespace cvr::cpu::test {

// Raise one kind of synchronous host fault the way faulty generated code
// would: by executing the instruction, not by sending a signal. Written as
// assembly so that the compiler (and the undefined-behaviour sanitizer)
// sees no C++ fault, only an instruction that faults.

inline void ExecuteIllegalInstruction() { asm volatile("ud2"); }

inline void StoreWordTo(uintptr_t address) {
  asm volatile("movl $1, (%0)" : : "r"(address) : "memory");
}

inline void DivideByZero() {
  unsigned eax = 1, edx = 0, zero = 0;
  asm volatile("divl %2" : "+a"(eax), "+d"(edx) : "r"(zero));
}

inline void Breakpoint() { asm volatile("int3"); }

// Pushes until the thread's stack runs out, as runaway recursion does.
// Never returns normally.
inline void OverflowStack() { asm volatile("1: push %%rax\n\tjmp 1b" : : : "memory"); }

}  // namespace cvr::cpu::test
