#pragma once

#include <cstdint>

namespace vlq {

// The 32-bit id of a name. Hashed in FNV-1 order (multiply, then XOR), with
// each byte sign-extended before the XOR, so that ids match the ones written
// into resources and skins. 0 means no name.
class NameId {
 public:
  constexpr NameId() = default;
  constexpr NameId(uint32_t id) : id_(id) {}
  constexpr NameId(int32_t id) : id_(uint32_t(id)) {}
  constexpr NameId(const char* text) : id_(Hash(text)) {}

  static constexpr uint32_t Hash(const char* text) {
    if (!text || !*text) return 0;
    uint32_t hash = 2166136261u;
    for (; *text; ++text) {
      hash *= 16777619u;
      hash ^= uint32_t(int32_t(int8_t(*text)));
    }
    return hash;
  }

  constexpr uint32_t id() const { return id_; }
  constexpr operator uint32_t() const { return id_; }

 private:
  uint32_t id_ = 0;
};

}  // namespace vlq
