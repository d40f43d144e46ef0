#pragma once

#include <cstddef>
#include <string>

namespace vlq::parsing {

// What one read of node text may create. Nested files, inclusions and
// clones all draw on it, so a text that doubles at every level (each level
// including the one before twice) ends quickly with a partial tree instead
// of filling memory.
class NodeBudget {
 public:
  static constexpr size_t kMaxNodes = 1'000'000;
  static constexpr size_t kMaxBytes = size_t(256) << 20;
  // What reading one more file costs at least, so that files of a few bytes
  // included again and again still end the read.
  static constexpr size_t kFileBytes = 4096;

  // The source names what is being read, for the log.
  explicit NodeBudget(std::string source) : source_(std::move(source)) {}

  // Charges one node, or the text of one included file, of so many bytes;
  // false once the budget is spent. The first refusal logs an error.
  bool TakeNode(size_t bytes) { return Take(1, bytes); }
  bool TakeFile(size_t bytes);
  bool spent() const { return spent_; }

 private:
  bool Take(size_t nodes, size_t bytes);

  std::string source_;
  size_t nodes_ = 0;
  size_t bytes_ = 0;
  bool spent_ = false;
};

}  // namespace vlq::parsing
