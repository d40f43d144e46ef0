#pragma once

#include <cstdint>

namespace cvr::cpu::backend {

// Value types a register bank can hold.
enum RegisterBankTypes : uint32_t {
  kRegisterBankInteger = 0x2,  // I8 to I64
  kRegisterBankFloat = 0x4,    // F32, F64
  kRegisterBankVector = 0x8,   // V128
};

// One bank of allocatable host registers. Register indices run from 0 to
// count - 1; the value's register assignment names the bank by pointer.
struct RegisterBank {
  uint8_t id;
  char name[7];  // NUL-terminated, printed by the HIR dump
  uint32_t types;
  uint32_t count;
};
static_assert(sizeof(RegisterBank) == 16);

constexpr int kMaxRegisterBanks = 8;

// What the backend tells the translator and the register allocator about
// the host. A bank whose count is 0 ends the list.
struct TargetDescription {
  bool has_extended_load_store;
  RegisterBank register_banks[kMaxRegisterBanks];
};

}  // namespace cvr::cpu::backend
