#pragma once

#include <cstdio>
#include <string_view>

namespace cvr {

// Whether anything (file or folder) exists at the path.
bool PathExists(std::wstring_view path);

// Makes sure the folder that holds the file exists, creating the missing
// folders; answers whether it exists afterwards.
bool EnsureParentFolder(std::wstring_view file_path);

// Creates every folder named by a prefix of the path up to a separator ('/' or
// '\'), first to last; answers whether the whole path exists afterwards.
bool MakeFolderTree(std::wstring_view folder_path);

// fopen of a wide path; `mode` is a stdio mode such as "wt" or "rb" (the text
// mode letter means nothing here). Null when the file cannot be opened.
std::FILE* OpenFileStream(std::wstring_view path, const char* mode);

}  // namespace cvr
