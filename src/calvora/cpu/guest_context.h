#pragma once

#include <cstddef>
#include <cstdint>

#include "calvora/base/vec128.h"
#include "calvora/memory/global_lock.h"

namespace cvr::cpu {

class GuestCpu;
class GuestThread;

// One condition-register field: each byte is 0 or 1.
struct GuestCrField {
  uint8_t lt;
  uint8_t gt;
  uint8_t eq;
  uint8_t so;
};

// The register context of a guest thread. A fixed binary layout: translated
// code and the translator address its fields by byte offset, so every offset
// is pinned below. Values are host byte order.
struct alignas(64) GuestContext {
  GuestThread* thread;          // 0x000
  uint8_t* virtual_membase;     // 0x008, host address of guest address 0
  uint64_t lr;                  // 0x010
  uint64_t ctr;                 // 0x018
  uint64_t r[32];               // 0x020
  double f[32];                 // 0x120
  vec128_s v[128];              // 0x220
  uint8_t xer_ca;               // 0xA20
  uint8_t reserved_a21[3];      // 0xA21
  GuestCrField cr[8];           // 0xA24
  uint32_t fpscr;               // 0xA44
  uint8_t vscr_sat;             // 0xA48
  uint8_t reserved_a49[3];      // 0xA49
  uint32_t thread_id;           // 0xA4C
  GlobalLock* global_lock;      // 0xA50
  uint64_t global_lock_state;   // 0xA58, written by CheckGlobalLock and mtmsr
  GuestCpu* cpu;                // 0xA60
  uint64_t extern_argument;     // 0xA68, handed to extern handlers
  uint8_t* physical_membase;    // 0xA70
  uint64_t builtin_word;        // 0xA78, the guest instruction a frontend builtin carries out

  // Size of the text buffer MatchRegisterText writes the actual value into.
  static constexpr size_t kRegisterTextSize = 2048;

  // Sets the register named "rN", "fN" or "vN" from its value text and
  // answers true. An unknown name is reported on standard output and in the
  // log; it, and a value text that does not parse completely, change
  // nothing and answer false.
  static bool AssignRegisterText(GuestContext* context, const char* name, const char* value);
  // Whether the register holds the expected value text; on a mismatch the
  // actual value is written into `actual_text` (kRegisterTextSize bytes).
  // An expected text that does not parse never matches.
  static bool MatchRegisterText(GuestContext* context, const char* name, const char* expected,
                                char* actual_text);
};

static_assert(offsetof(GuestContext, thread) == 0x000);
static_assert(offsetof(GuestContext, virtual_membase) == 0x008);
static_assert(offsetof(GuestContext, lr) == 0x010);
static_assert(offsetof(GuestContext, ctr) == 0x018);
static_assert(offsetof(GuestContext, r) == 0x020);
static_assert(offsetof(GuestContext, r[31]) == 0x118);
static_assert(offsetof(GuestContext, f) == 0x120);
static_assert(offsetof(GuestContext, v) == 0x220);
static_assert(offsetof(GuestContext, v[127]) == 0xA10);
static_assert(offsetof(GuestContext, xer_ca) == 0xA20);
static_assert(offsetof(GuestContext, cr) == 0xA24);
static_assert(offsetof(GuestContext, cr[7]) == 0xA40);
static_assert(offsetof(GuestContext, fpscr) == 0xA44);
static_assert(offsetof(GuestContext, vscr_sat) == 0xA48);
static_assert(offsetof(GuestContext, thread_id) == 0xA4C);
static_assert(offsetof(GuestContext, global_lock) == 0xA50);
static_assert(offsetof(GuestContext, global_lock_state) == 0xA58);
static_assert(offsetof(GuestContext, cpu) == 0xA60);
static_assert(offsetof(GuestContext, extern_argument) == 0xA68);
static_assert(offsetof(GuestContext, physical_membase) == 0xA70);
static_assert(offsetof(GuestContext, builtin_word) == 0xA78);
static_assert(sizeof(GuestContext) == 2688);
static_assert(alignof(GuestContext) == 64);

}  // namespace cvr::cpu
