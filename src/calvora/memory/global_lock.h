#pragma once

#include <mutex>

namespace cvr::cpu {

// The process-wide recursive lock of the CPU runtime. It guards the heaps'
// page tables, the module list, symbol states, the function slot table, the
// write-watch list and code placement. Made on first use, never destroyed.
using GlobalLock = std::recursive_mutex;
GlobalLock& GetGlobalLock();

}  // namespace cvr::cpu
