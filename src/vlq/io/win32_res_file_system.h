#pragma once

#include <cstdint>
#include <string>

#include "vlq/io/file_system.h"

namespace vlq::io {

// The files built into the program by vlq_embed_resources, found by
// resource name: prefix + path, transformed by ToResourceName.
class Win32ResFileSystem : public FileSystem {
 public:
  explicit Win32ResFileSystem(std::string_view prefix) : prefix_(prefix) {}
  std::unique_ptr<File> OpenFile(std::string_view path) override;

 private:
  std::string prefix_;
};

// Reads an embedded file in place: the bytes belong to the program image.
class Win32ResFile : public File {
 public:
  Win32ResFile(std::string_view path, const unsigned char* data, uint64_t size)
      : path_(path), data_(data), size_(size) {}

  int64_t Size() override { return int64_t(size_); }
  size_t Read(void* buffer, size_t length) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  const unsigned char* data_;
  uint64_t size_;
  uint64_t position_ = 0;
};

}  // namespace vlq::io
