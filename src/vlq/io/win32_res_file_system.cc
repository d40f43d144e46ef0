/*
 * Looks up prefix plus path among the embedded resources and wraps the entry in a reader that
 * copies bytes out on demand.
 */
#include "vlq/io/win32_res_file_system.h"

#include <algorithm>
#include <cstring>

#include "vlq/io/embedded_resources.h"
#include "vlq/io/resource_name.h"

namespace vlq::io {

std::unique_ptr<File> Win32ResFileSystem::OpenFile(std::string_view path) {
  std::string name = prefix_;
  // Joined without a separator, so the prefix has to bring its own, as "IDR_fixtures_" does.
  name += path;
  const EmbeddedResource* resource = FindEmbeddedResource(name);
  if (!resource) return nullptr;
  return std::make_unique<Win32ResFile>(path, resource->data, resource->size);
}

size_t Win32ResFile::Read(void* buffer, size_t length) {
  // The position does not pass the size, so the subtraction cannot wrap; at the end it gives 0.
  uint64_t count = std::min<uint64_t>(length, size_ - position_);
  if (count) memcpy(buffer, data_ + position_, size_t(count));
  position_ += count;
  return size_t(count);
}

}  // namespace vlq::io
