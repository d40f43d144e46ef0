/*
 * Supplies the defaults a concrete backend inherits: a zeroed target description, whose first bank
 * count of 0 reads as an empty list, and no per-thread data.
 */
#include "calvora/cpu/backend/backend.h"

#include <cstring>

namespace cvr::cpu::backend {

Backend::Backend(GuestCpu* cpu) : cpu_(cpu) {
  std::memset(&target_description_, 0, sizeof(target_description_));
}

Backend::~Backend() = default;

bool Backend::Initialize() { return true; }

void* Backend::AllocThreadData() { return nullptr; }

void Backend::FreeThreadData(void* data) { (void)data; }

}  // namespace cvr::cpu::backend
