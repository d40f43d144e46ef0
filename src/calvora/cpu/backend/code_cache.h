#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cvr::cpu {
class GuestFunction;
}  // namespace cvr::cpu

namespace cvr::cpu::backend {

// The host memory of generated code, as the runtime and the stack walker see
// it: host addresses from BaseAddress up to BaseAddress + TotalSize
// (exclusive) are generated code.
class CodeCache {
 public:
  CodeCache() = default;
  virtual ~CodeCache() = default;
  CodeCache(const CodeCache&) = delete;
  CodeCache& operator=(const CodeCache&) = delete;

  virtual std::wstring MappingName() const = 0;
  virtual uintptr_t BaseAddress() const = 0;
  virtual size_t TotalSize() const = 0;
  // The function whose placed code contains the host address, or null.
  virtual GuestFunction* FindFunction(uintptr_t host_address) const = 0;

  bool ContainsAddress(uintptr_t host_address) const {
    return host_address >= BaseAddress() && host_address - BaseAddress() < TotalSize();
  }
};

}  // namespace cvr::cpu::backend
