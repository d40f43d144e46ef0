/*
 * Serves files from a map of paths to contents and counts the requests for each path.
 */
#include "vlq/testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace vlq::testing {

namespace {
class MemoryFile : public io::File {
 public:
  explicit MemoryFile(std::string content) : content_(std::move(content)) {}
  int64_t Size() override { return int64_t(content_.size()); }
  size_t Read(void* buffer, size_t length) override {
    // Limited to what is left, so a read at the end copies nothing and returns 0.
    size_t count = std::min(length, content_.size() - position_);
    memcpy(buffer, content_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string content_;
  size_t position_ = 0;
};
}  // namespace

std::unique_ptr<io::File> MemoryFileSystem::OpenFile(std::string_view path) {
  // Counted before the lookup, so failed requests are included.
  ++opens_[std::string(path)];
  auto it = files_.find(path);
  if (it == files_.end()) return nullptr;
  // Each open file gets its own copy and position, so later changes to the map do not reach it.
  return std::make_unique<MemoryFile>(it->second);
}

int MemoryFileSystem::open_count(const std::string& path) const {
  auto it = opens_.find(path);
  return it == opens_.end() ? 0 : it->second;
}

}  // namespace vlq::testing
