/*
 * Parses colour text strictly: the output starts as opaque black and is replaced after every digit
 * has been read, so a bad character halfway leaves no partial colour.
 */
#include "vlq/color.h"

#include <cstring>

#include "vlq/util/number_text.h"

namespace vlq {

void ParseColor(Color& out, const char* text, size_t length) {
  out = Color(0, 0, 0, 255);
  if (!text) return;
  if (length == SIZE_MAX) length = strlen(text);
  int digits_per_channel;
  switch (length) {
    case 9: case 7: digits_per_channel = 2; break;
    case 5: case 4: digits_per_channel = 1; break;
    default: return;
  }
  if (text[0] != '#') return;
  uint8_t channels[4] = {0, 0, 0, 255};
  // Length 4 or 7 gives three channels, and alpha stays 255; length 5 or 9 gives four.
  size_t count = (length - 1) / size_t(digits_per_channel);
  for (size_t i = 0; i < count; ++i) {
    int value = 0;
    for (int d = 0; d < digits_per_channel; ++d) {
      int digit = util::HexDigitValue(text[1 + i * size_t(digits_per_channel) + size_t(d)]);
      if (digit < 0) return;
      value = value * 16 + digit;
    }
    // Times 17 doubles the digit: 0xA becomes 170, which is 0xAA.
    channels[i] = uint8_t(digits_per_channel == 1 ? value * 17 : value);
  }
  out = Color(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace vlq
