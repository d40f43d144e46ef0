/*
 * Grows a heap block with realloc and keeps the used length apart from the capacity. The appending
 * methods all go through Append, so a failed growth leaves the existing data and length as they
 * were.
 */
#include "vlq/util/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vlq::util {

ByteBuffer::~ByteBuffer() { free(data_); }

bool ByteBuffer::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  void* data = realloc(data_, capacity);
  if (!data) return false;
  data_ = static_cast<char*>(data);
  capacity_ = capacity;
  return true;
}

bool ByteBuffer::Append(const void* bytes, size_t count) {
  // Keeps needed at or below half the size_t range, so doubling it below cannot overflow.
  if (count > std::numeric_limits<size_t>::max() / 2 - length_) return false;
  size_t needed = length_ + count;
  if (needed > capacity_ && !Reserve(needed * 2 < 32 ? 32 : needed * 2)) return false;
  // Skipped for zero bytes, when data_ may still be null.
  if (count) memmove(data_ + length_, bytes, count);
  length_ = needed;
  return true;
}

bool ByteBuffer::AppendString(const char* text) { return Append(text, strlen(text)); }

bool ByteBuffer::Terminate() {
  if (!Append("", 1)) return false;
  // The NUL stays in place but uncounted, so the next Append overwrites it.
  --length_;
  return true;
}

bool ByteBuffer::AppendFolderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  const char* backslash = strrchr(path, '\\');
  if (!slash || (backslash && backslash > slash)) slash = backslash;
  bool appended = slash ? Append(path, size_t(slash - path) + 1) : AppendString("./");
  return appended && Terminate();
}

}  // namespace vlq::util
