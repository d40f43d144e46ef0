// What a freestanding PowerPC build must supply itself: the compiler may
// call these for copies and clears. The native build takes the C library's.
#pragma once

#include <stddef.h>

#if defined(__powerpc__)
// Byte loops through volatile pointers, so that the compiler does not turn
// them back into calls of themselves.
void* memset(void* destination, int value, size_t length) {
  volatile unsigned char* d = destination;
  for (size_t i = 0; i < length; ++i) d[i] = (unsigned char)value;
  return destination;
}

void* memcpy(void* destination, const void* source, size_t length) {
  volatile unsigned char* d = destination;
  const volatile unsigned char* s = source;
  for (size_t i = 0; i < length; ++i) d[i] = s[i];
  return destination;
}
#endif
