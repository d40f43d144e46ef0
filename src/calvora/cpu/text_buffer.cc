/*
 * Appends formatted or raw bytes to one heap-allocated string. An append grows the buffer for its
 * bytes plus the NUL, writes at length_ over the old NUL, and then moves length_.
 */
#include "calvora/cpu/text_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cvr {

TextBuffer::TextBuffer(size_t initial_capacity) {
  if (initial_capacity) Grow(initial_capacity);
}

TextBuffer::~TextBuffer() {
  std::free(text_);
  text_ = nullptr;
}

void TextBuffer::Grow(size_t needed) {
  if (capacity_ >= needed) return;
  size_t cap = (needed + 0x3FFF) & ~size_t(0x3FFF);
  if (cap < capacity_ * 2) cap = capacity_ * 2;
  text_ = static_cast<char*>(std::realloc(text_, cap));
  // Fresh memory holds no text yet, so the empty string needs its NUL here.
  if (capacity_ == 0) text_[0] = 0;
  capacity_ = cap;
}

void TextBuffer::set_length(size_t length) {
  // This also keeps Reset from writing through a null text_.
  if (length >= length_) return;
  length_ = length;
  text_[length_] = 0;
}

const char* TextBuffer::AppendPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendPrintfList(format, args);
  va_end(args);
  return text();
}

const char* TextBuffer::AppendPrintfList(const char* format, va_list args) {
  va_list measure;
  // Measuring uses up its list, so args stays whole for the write.
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n < 0) return text();
  Grow(length_ + size_t(n) + 1);
  std::vsnprintf(text_ + length_, size_t(n) + 1, format, args);
  length_ += size_t(n);
  return text_;
}

void TextBuffer::AppendRaw(const void* bytes, size_t length) {
  Grow(length_ + length + 1);
  if (length) std::memcpy(text_ + length_, bytes, length);
  length_ += length;
  text_[length_] = 0;
}

}  // namespace cvr
