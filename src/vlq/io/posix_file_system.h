#pragma once

#include <string>

#include "vlq/io/file_system.h"

namespace vlq::io {

// Regular files below a root folder. '\' in paths is a folder separator,
// as in the resources' own paths; names are case-sensitive.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string_view root);
  std::unique_ptr<File> OpenFile(std::string_view path) override;

  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

}  // namespace vlq::io
