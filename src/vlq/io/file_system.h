#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vlq::io {

// A read-only file, owned by whoever opened it.
class File {
 public:
  virtual ~File() = default;
  // The size in bytes, or -1 when it cannot be read.
  virtual int64_t Size() = 0;
  // Reads up to length bytes; answers the count, 0 at the end.
  virtual size_t Read(void* buffer, size_t length) = 0;
};

// A source of files by relative path.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The file, or null when this file system does not have the path.
  virtual std::unique_ptr<File> OpenFile(std::string_view path) = 0;
};

// The registry: file systems are asked newest first.
void AddFileSystem(std::unique_ptr<FileSystem> file_system);
std::unique_ptr<File> OpenFile(std::string_view path);
// The whole file, or none when no file system has it, its size cannot be
// read or it reads short.
std::optional<std::vector<uint8_t>> ReadFile(std::string_view path);
// Destroys the file systems, first added first.
void RemoveAllFileSystems();

}  // namespace vlq::io
