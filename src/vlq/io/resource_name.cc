/*
 * Maps one path character to one name character, so a name is as long as its path and two paths
 * can be compared without building either name.
 */
#include "vlq/io/resource_name.h"

namespace vlq::io {

char ResourceNameChar(char c) {
  // A plain range test does not depend on the locale, as toupper would.
  if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  switch (c) {
    case ' ': case '.': case '/': case '@': case '\\': return '_';
    default: return c;
  }
}

std::string ToResourceName(std::string_view path) {
  std::string name(path);
  for (char& c : name) c = ResourceNameChar(c);
  return name;
}

bool ResourceNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ResourceNameChar(a[i]) != ResourceNameChar(b[i])) return false;
  }
  return true;
}

}  // namespace vlq::io
