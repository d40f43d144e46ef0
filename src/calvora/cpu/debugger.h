#pragma once

#include <cstddef>

namespace cvr::cpu {

// What the translator asks of an attached debugger. No component of this
// system attaches one: GuestCpu::debugger() is always null.
class Debugger {
 public:
  virtual ~Debugger() = default;
  // Whether the debugger keeps functions' HIR text.
  virtual bool KeepsFunctionHIR() const = 0;
  // A zeroed block of `size` bytes for trace data, or null.
  virtual void* AllocateTraceData(size_t size) = 0;
};

}  // namespace cvr::cpu
