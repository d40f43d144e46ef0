#pragma once

#include <string>
#include <string_view>

namespace vlq::io {

// The one transform from a resource path to its name: ASCII letters
// upper-cased, and blank, '.', '/', '@' and '\' turned into '_'. The embed
// tool and the lookup both use it, so two paths meet exactly when their
// names are equal.
char ResourceNameChar(char c);
std::string ToResourceName(std::string_view path);
bool ResourceNamesEqual(std::string_view a, std::string_view b);

}  // namespace vlq::io
