/*
 * Opens regular files below a root folder through C streams. Backslashes turn into slashes in root
 * and path, the two are joined as text, and the open stream passes to a PosixFile, which closes it
 * when destroyed.
 */
#include "vlq/io/posix_file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace vlq::io {

namespace {

std::string WithForwardSlashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

class PosixFile : public File {
 public:
  explicit PosixFile(FILE* file) : file_(file) {}
  ~PosixFile() override { fclose(file_); }

  int64_t Size() override {
    struct stat info;
    // Asking the descriptor for the size leaves the read position where it is.
    if (fstat(fileno(file_), &info) != 0) return -1;
    return int64_t(info.st_size);
  }

  size_t Read(void* buffer, size_t length) override { return fread(buffer, 1, length, file_); }

 private:
  FILE* file_;
};

}  // namespace

PosixFileSystem::PosixFileSystem(std::string_view root) : root_(WithForwardSlashes(root)) {
  // An empty root stays the working folder rather than becoming "/".
  if (!root_.empty() && root_.back() != '/') root_ += '/';
}

std::unique_ptr<File> PosixFileSystem::OpenFile(std::string_view path) {
  std::string full = root_ + WithForwardSlashes(path);
  // The "e" sets close-on-exec, so a program started by this process does not inherit the file.
  FILE* file = fopen(full.c_str(), "rbe");
  if (!file) return nullptr;
  // fopen also opens folders here; only regular files are files.
  struct stat info;
  // Checks the open stream and not the path, so the answer is about the very file that will be
  // read.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    fclose(file);
    return nullptr;
  }
  return std::make_unique<PosixFile>(file);
}

}  // namespace vlq::io
