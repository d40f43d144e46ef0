#pragma once

#include <cstddef>

namespace vlq::util {

// A growable byte buffer on the C heap.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  // False (and nothing appended) when the buffer cannot grow.
  bool Append(const void* bytes, size_t count);
  bool AppendString(const char* text);
  // Appends the folder part of path (up to its last '/' or '\', or "./")
  // and keeps the data NUL-terminated; the NUL is not counted.
  bool AppendFolderOf(const char* path);
  bool Reserve(size_t capacity);
  // Keeps the data NUL-terminated past the length; the NUL is not counted.
  bool Terminate();
  void SetLength(size_t length) { length_ = length <= capacity_ ? length : capacity_; }

  char* data() const { return data_; }
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

}  // namespace vlq::util
