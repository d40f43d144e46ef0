/*
 * Wraps stat, mkdir and fopen for wide paths, which become UTF-8 with '/' separators before the
 * system sees them. EnsureParentFolder leaves the creating to MakeFolderTree, which ignores the
 * result of each mkdir and lets one closing stat decide the answer.
 */
#include "calvora/base/filesystem.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "calvora/base/string_util.h"

namespace cvr {

namespace {

std::string NativePath(std::wstring_view path) {
  return WideToUtf8(NormalizePathSeparators(path, L'/'));
}

}  // namespace

bool PathExists(std::wstring_view path) {
  struct stat st;
  return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool EnsureParentFolder(std::wstring_view file_path) {
  std::wstring parent = ParentPathOf(NormalizePathSeparators(file_path, L'/'));
  // A bare file name lives in the working folder.
  if (parent.empty() || parent == NormalizePathSeparators(file_path, L'/')) return true;
  if (PathExists(parent)) return true;
  return MakeFolderTree(parent);
}

bool MakeFolderTree(std::wstring_view folder_path) {
  std::string path = WideToUtf8(folder_path);
  // For "a\b/c" the loop makes "a/" and "a/b/", and the mkdir after it makes "a/b/c"; parents come
  // first because mkdir creates one level only.
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/' && path[i] != '\\') continue;
    if (i == 0) continue;  // the root
    std::string prefix = path.substr(0, i + 1);
    for (char& c : prefix) {
      if (c == '\\') c = '/';
    }
    // An existing folder is no failure; other errors show in the final check.
    ::mkdir(prefix.c_str(), 0777);
  }
  std::string whole = NativePath(folder_path);
  ::mkdir(whole.c_str(), 0777);
  struct stat st;
  // A plain file at the path passes stat but not S_ISDIR.
  return ::stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* OpenFileStream(std::wstring_view path, const char* mode) {
  std::string m;
  for (const char* p = mode; *p; ++p) {
    if (*p != 't') m.push_back(*p);
  }
  return std::fopen(NativePath(path).c_str(), m.c_str());
}

}  // namespace cvr
