#pragma once

#include <cstddef>
#include <cstdint>

namespace vlq {

// A colour as bytes blue, green, red, alpha (the word 0xAARRGGBB). All zero
// means no colour.
struct Color {
  uint8_t b = 0, g = 0, r = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : b(b), g(g), r(r), a(a) {}

  bool IsNone() const { return !b && !g && !r && !a; }
  uint32_t ToWord() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
  friend bool operator==(const Color&, const Color&) = default;
};

// Reads "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa"; anything else gives
// opaque black. A length of SIZE_MAX reads up to the NUL.
void ParseColor(Color& out, const char* text, size_t length = SIZE_MAX);

}  // namespace vlq
