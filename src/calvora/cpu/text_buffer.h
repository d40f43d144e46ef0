#pragma once

#include <cstdarg>
#include <cstddef>

namespace cvr {

// Growable NUL-terminated text in which listings, dumps and disassembly are
// written. Grows to the needed size rounded up to 16 KiB, at least doubling.
class TextBuffer {
 public:
  explicit TextBuffer(size_t initial_capacity = 0x4000);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Both answer the whole text. A format that fails appends nothing.
  const char* AppendPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* AppendPrintfList(const char* format, va_list args);
  void AppendRaw(const void* bytes, size_t length);

  const char* text() const { return text_ ? text_ : ""; }
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }
  // Cuts the text to `length` bytes (no-op when it is shorter already).
  void set_length(size_t length);
  void Reset() { set_length(0); }

 private:
  void Grow(size_t needed);
  char* text_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

}  // namespace cvr
