/*
 * Refuses nodes and file text once a read has used up its allowance.
 */
#include "vlq/node_budget.h"

#include <algorithm>

#include "calvora/base/logging.h"

namespace vlq::parsing {

bool NodeBudget::TakeFile(size_t bytes) { return Take(0, std::max(bytes, kFileBytes)); }

bool NodeBudget::Take(size_t nodes, size_t bytes) {
  if (spent_) return false;
  // Subtracting from the limits, which the totals never exceed, cannot wrap as adding a huge
  // request could.
  if (nodes <= kMaxNodes - nodes_ && bytes <= kMaxBytes - bytes_) {
    nodes_ += nodes;
    bytes_ += bytes;
    return true;
  }
  // Sticky, so later small requests fail too and the error is logged once.
  spent_ = true;
  cvr::LogPrintf(cvr::LogLevel::Error,
                 "Node text \"%s\" makes more than one read may hold (%zu nodes, %zu MiB); the rest is left out.",
                 source_.c_str(), kMaxNodes, kMaxBytes >> 20);
  return false;
}

}  // namespace vlq::parsing
