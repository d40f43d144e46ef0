#pragma once

#include <string>
#include <string_view>

namespace cvr {

// Wide strings hold one code point per element (UTF-32 on this host).
// Neither conversion fails: whatever is not valid in its encoding (stray or
// truncated UTF-8 sequences, overlong forms, surrogates, values past
// U+10FFFF) comes out as U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Turns every '/' or '\' into `separator` and then folds each pair of
// separators in a row into one (so "a///b" becomes "a//b").
std::wstring NormalizePathSeparators(std::wstring_view path, wchar_t separator);

// Only '/' counts: "logs/run/x.log" -> "logs/run/", "logs/run/" -> "logs/",
// "x.log" -> "x.log", "logs/" -> "".
std::wstring ParentPathOf(std::wstring_view path);

}  // namespace cvr
