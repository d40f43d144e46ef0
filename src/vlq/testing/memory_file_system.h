#pragma once

#include <map>
#include <string>

#include "vlq/io/file_system.h"

namespace vlq::testing {

// Files held in memory, by exact path.
class MemoryFileSystem : public io::FileSystem {
 public:
  void Add(std::string path, std::string content) { files_[std::move(path)] = std::move(content); }
  std::unique_ptr<io::File> OpenFile(std::string_view path) override;

  // How often each path was asked for, found or not.
  int open_count(const std::string& path) const;

 private:
  std::map<std::string, std::string, std::less<>> files_;
  std::map<std::string, int, std::less<>> opens_;
};

}  // namespace vlq::testing
