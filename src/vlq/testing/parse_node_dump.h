#pragma once

#include <string>

#include "vlq/parse_node.h"

namespace vlq::testing {

// The tree below root, one node a line, indented two spaces a level:
// name, then the value as int 5, float 1.5, 'text', [..], object or nothing.
std::string DumpTree(const parsing::ParseNode& root);
std::string DescribeValue(const Value& value);

}  // namespace vlq::testing
