#pragma once

#include <cstdint>

namespace vlq {

// The state bits of an element, which skins match against.
enum class ElementState : uint32_t {
  None = 0,
  Disabled = 1,
  Focused = 2,
  Pressed = 4,
  Selected = 8,
  Hovered = 16,
  All = 31,
};

constexpr ElementState operator|(ElementState a, ElementState b) {
  return ElementState(uint32_t(a) | uint32_t(b));
}
constexpr ElementState operator&(ElementState a, ElementState b) {
  return ElementState(uint32_t(a) & uint32_t(b));
}
constexpr bool Any(ElementState state) { return state != ElementState::None; }

}  // namespace vlq
