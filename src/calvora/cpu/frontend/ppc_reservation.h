#pragma once

#include <cstdint>

namespace cvr::cpu {
struct GuestContext;
}  // namespace cvr::cpu

namespace cvr::cpu::frontend {

// The builtins behind lwarx/ldarx and stwcx./stdcx. Translated code puts the
// instruction word into GuestContext::builtin_word and calls the builtin,
// whose arg0 is the access width (4 or 8) as an integer.
//
// The load records a reservation of its address, width and the bytes it
// read in the guest thread. The store-conditional stores only when that
// reservation names its address and width and memory still holds those
// bytes, as one atomic compare-and-exchange; CR0 gets eq = 1 on success and
// 0 otherwise (lt, gt and so 0), and the reservation ends either way.
__attribute__((ms_abi)) void LoadAndReserve(GuestContext* context, void* arg0, void* arg1);
__attribute__((ms_abi)) void StoreConditional(GuestContext* context, void* arg0, void* arg1);

}  // namespace cvr::cpu::frontend
