/*
 * Owns the registered file systems in one process-wide list. Opening asks the newest first and
 * takes the first file offered, so a later file system can cover paths of an earlier one. Reading
 * a whole file uses the same search and gives all the bytes or none.
 */
#include "vlq/io/file_system.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vlq::io {

namespace {

struct Registry {
  void Clear() {
    // Reset one by one because the order in which a vector destroys its elements is not specified.
    for (auto& file_system : file_systems) file_system.reset();
    file_systems.clear();
  }
  std::vector<std::unique_ptr<FileSystem>> file_systems;
};

// Never destroyed: the host may end the process while files are read.
Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void AddFileSystem(std::unique_ptr<FileSystem> file_system) {
  // Null is dropped here, so OpenFile can call through each pointer without a check.
  if (file_system) GetRegistry().file_systems.push_back(std::move(file_system));
}

std::unique_ptr<File> OpenFile(std::string_view path) {
  auto& file_systems = GetRegistry().file_systems;
  for (auto it = file_systems.rbegin(); it != file_systems.rend(); ++it) {
    if (auto file = (*it)->OpenFile(path)) return file;
  }
  return nullptr;
}

std::optional<std::vector<uint8_t>> ReadFile(std::string_view path) {
  std::unique_ptr<File> file = OpenFile(path);
  if (!file) return std::nullopt;
  int64_t size = file->Size();
  if (size < 0 || uint64_t(size) > SIZE_MAX) return std::nullopt;
  // Grown as the bytes arrive, so a size the file cannot back allocates
  // nothing huge.
  constexpr size_t kStep = size_t(16) << 20;
  std::vector<uint8_t> bytes;
  size_t done = 0;
  // An empty file skips the loop and gives an empty vector, not none. A 40 MiB file grows to 16,
  // 32 and then 40 MiB.
  while (done < size_t(size)) {
    try {
      bytes.resize(done + std::min(kStep, size_t(size) - done));
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    } catch (const std::length_error&) {
      return std::nullopt;
    }
    while (done < bytes.size()) {
      size_t count = file->Read(bytes.data() + done, bytes.size() - done);
      // The file ended before its stated size, so the part already read is dropped.
      if (count == 0) return std::nullopt;
      done += count;
    }
  }
  return bytes;
}

void RemoveAllFileSystems() { GetRegistry().Clear(); }

}  // namespace vlq::io
