/*
 * Turns a parse tree into indented text for comparison in tests. DumpTree walks the nodes below
 * the root depth first, and DescribeValue renders each value, calling itself for array items.
 */
#include "vlq/testing/parse_node_dump.h"

#include <cstdio>

namespace vlq::testing {

namespace {

std::string Quoted(const char* text) {
  std::string quoted = "'";
  // Unsigned, so bytes from 0x80 up compare as large and print as two hex digits.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // The backslash is escaped too, so text that already contains \x41 cannot be mistaken for an
    // escape.
    if (*p < 0x20 || *p >= 0x7F || *p == '\\') {
      char escaped[8];
      snprintf(escaped, sizeof(escaped), "\\x%02X", *p);
      quoted += escaped;
    } else {
      quoted += char(*p);
    }
  }
  return quoted + "'";
}

void Dump(const parsing::ParseNode& node, int depth, std::string& out) {
  // Starts at the children, so the root itself is not printed.
  for (const parsing::ParseNode* child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
    out += std::string(size_t(depth) * 2, ' ');
    out += child->name() ? child->name() : "(nameless)";
    std::string value = DescribeValue(child->value());
    // A null value adds nothing, while an empty string still shows as ''.
    if (!value.empty()) out += " " + value;
    out += "\n";
    Dump(*child, depth + 1, out);
  }
}

}  // namespace

std::string DescribeValue(const Value& value) {
  char number[64];
  switch (value.GetType()) {
    case ValueType::Null: return "";
    case ValueType::String: return Quoted(value.StringOrNull());
    case ValueType::Int: return "int " + std::to_string(value.GetInt());
    case ValueType::Float:
      snprintf(number, sizeof(number), "float %g", double(value.GetFloat()));
      return number;
    case ValueType::Object: return "object";
    case ValueType::Array: {
      std::string text = "[";
      for (int i = 0; i < value.GetArrayLength(); ++i) {
        std::string item = DescribeValue(*value.GetArray()->GetValue(i));
        // Inside an array a null has to be spelled out, or its place would be lost.
        text += (i ? ", " : "") + (item.empty() ? "null" : item);
      }
      return text + "]";
    }
  }
  return "?";
}

std::string DumpTree(const parsing::ParseNode& root) {
  std::string out;
  Dump(root, 0, out);
  return out;
}

}  // namespace vlq::testing
