#include "calvora/cpu/frontend/ppc_reservation.h"

#include <cstring>

#include "calvora/cpu/frontend/ppc_instr.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_thread.h"

namespace cvr::cpu::frontend {
namespace {

uint32_t WidthOf(void* arg0) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg0)); }

// The 32-bit-mode effective address of the indexed form: (rA|0) + rB.
uint32_t IndexedAddress(const GuestContext* context, uint32_t word) {
  const uint32_t ra = fields::RA(word);
  return static_cast<uint32_t>((ra ? context->r[ra] : 0) + context->r[fields::RB(word)]);
}

uint64_t ReadBytes(const uint8_t* host, uint32_t width) {
  uint64_t value = 0;
  if (width == 8 && reinterpret_cast<uintptr_t>(host) % 8 == 0) {
    value = __atomic_load_n(reinterpret_cast<const uint64_t*>(host), __ATOMIC_SEQ_CST);
  } else if (width == 4 && reinterpret_cast<uintptr_t>(host) % 4 == 0) {
    value = __atomic_load_n(reinterpret_cast<const uint32_t*>(host), __ATOMIC_SEQ_CST);
  } else {
    std::memcpy(&value, host, width);
  }
  return value;
}

// Stores `desired` when memory holds `expected`. An aligned access is one
// locked compare-and-exchange; a misaligned one, which the architecture
// does not define, is compared and stored without being atomic.
bool CompareAndStore(uint8_t* host, uint32_t width, uint64_t expected, uint64_t desired) {
  if (width == 8 && reinterpret_cast<uintptr_t>(host) % 8 == 0) {
    return __atomic_compare_exchange_n(reinterpret_cast<uint64_t*>(host), &expected, desired,
                                       false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  }
  if (width == 4 && reinterpret_cast<uintptr_t>(host) % 4 == 0) {
    auto expected32 = static_cast<uint32_t>(expected);
    return __atomic_compare_exchange_n(reinterpret_cast<uint32_t*>(host), &expected32,
                                       static_cast<uint32_t>(desired), false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
  }
  if (std::memcmp(host, &expected, width) != 0) return false;
  std::memcpy(host, &desired, width);
  return true;
}

// The register value as the bytes the store writes (guest memory is
// big-endian), in the low `width` bytes.
uint64_t GuestBytes(uint64_t value, uint32_t width) {
  return width == 8 ? __builtin_bswap64(value) : __builtin_bswap32(static_cast<uint32_t>(value));
}

}  // namespace

void LoadAndReserve(GuestContext* context, void* arg0, void*) {
  const uint32_t width = WidthOf(arg0);
  const uint32_t word = static_cast<uint32_t>(context->builtin_word);
  const uint32_t address = IndexedAddress(context, word);
  const uint64_t bytes = ReadBytes(context->virtual_membase + address, width);
  // The byte swap of the stored form gives the register value back.
  context->r[fields::RD(word)] = GuestBytes(bytes, width);
  if (context->thread) context->thread->reservation() = {address, width, bytes};
}

void StoreConditional(GuestContext* context, void* arg0, void*) {
  const uint32_t width = WidthOf(arg0);
  const uint32_t word = static_cast<uint32_t>(context->builtin_word);
  const uint32_t address = IndexedAddress(context, word);
  bool stored = false;
  if (context->thread) {
    GuestReservation& reservation = context->thread->reservation();
    if (reservation.width == width && reservation.address == address) {
      stored = CompareAndStore(context->virtual_membase + address, width, reservation.value,
                               GuestBytes(context->r[fields::RS(word)], width));
    }
    reservation = GuestReservation();
  }
  // XER keeps no SO, so CR0's so is 0.
  context->cr[0] = {0, 0, static_cast<uint8_t>(stored ? 1 : 0), 0};
}

}  // namespace cvr::cpu::frontend
