#pragma once

#include <cstdarg>
#include <cstddef>

namespace cvr {

// Growable NUL-terminated text in which listings, dumps and disassembly are written.
class TextBuffer {
 public:
  explicit TextBuffer(size_t initial_capacity = 0x4000);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const char* AppendPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* AppendPrintfList(const char* format, va_list args);
  void AppendRaw(const void* bytes, size_t length);

  const char* text() const { return text_ ? text_ : ""; }
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }
  void Reset() { length_ = 0; if (text_) text_[0] = 0; }

 private:
  void Grow(size_t needed);
  char* text_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

}  // namespace cvr
