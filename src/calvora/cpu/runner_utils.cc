/*
 * Lists host folders, joins paths, keeps a clock per thread and prints text for an attached
 * debugger. Paths are wide strings outside and UTF-8 towards the system, so names are converted
 * both ways. The clock moves only when AdvanceThreadClock is called; reading it gives the totals
 * as of the last advance.
 */
#include "calvora/cpu/runner_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "calvora/base/clock.h"
#include "calvora/base/debugging.h"
#include "calvora/base/string_util.h"
#include "calvora/cpu/text_buffer.h"

namespace cvr {

std::vector<DirectoryEntry> ListDirectory(std::wstring_view folder) {
  std::vector<DirectoryEntry> entries;
  const std::string path = WideToUtf8(NormalizePathSeparators(folder, L'/'));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.empty() ? "." : path.c_str()), ::closedir);
  if (!dir) return entries;
  const int dir_fd = ::dirfd(dir.get());
  while (dirent* d = ::readdir(dir.get())) {
    std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    // Zeroed, so size and times stay 0 when statx fails below.
    DirectoryEntry entry{};
    entry.name = Utf8ToWide(name);
    struct statx st;
    // Links are followed: a link to a folder is listed as a directory, while a dangling one fails
    // here and ends up as a file.
    if (::statx(dir_fd, d->d_name, AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_CTIME,
                &st) == 0) {
      bool is_dir = S_ISDIR(st.stx_mode);
      entry.type = is_dir ? DirectoryEntry::Type::kDirectory : DirectoryEntry::Type::kFile;
      entry.size = is_dir ? 0 : st.stx_size;
      // No birth time on some file systems: the change time stands in.
      const auto& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
      entry.creation_time = UnixToFileTime(born.tv_sec, born.tv_nsec);
      entry.last_access_time = UnixToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
      entry.last_write_time = UnixToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    } else {
      entry.type = d->d_type == DT_DIR ? DirectoryEntry::Type::kDirectory : DirectoryEntry::Type::kFile;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::wstring CombinePaths(std::wstring_view left, std::wstring_view right) {
  if (left.empty()) return std::wstring(right);
  if (right.empty()) return std::wstring(left);
  std::wstring out(left);
  // back() needs a non-empty string, which the early return for an empty left ensures.
  if (out.back() != L'/') out.push_back(L'/');
  out.append(right);
  return out;
}

namespace {

ThreadClock& ThreadClockState() {
  thread_local ThreadClock clock{HostCounter(), 0, 0};
  return clock;
}

}  // namespace

void AdvanceThreadClock() {
  ThreadClock& clock = ThreadClockState();
  uint64_t now = HostCounter();
  // A counter that reads lower adds nothing instead of wrapping round. From 100 to 90 the delta is
  // 0 and 90 becomes the new start, so a later 95 adds 5.
  uint64_t delta = now > clock.last_counter ? now - clock.last_counter : 0;
  clock.last_counter = now;
  clock.total_ticks += delta;
  // One tick is 100 ns: no scaling, so nothing can overflow.
  static_assert(kHostCounterFrequency == 10'000'000);
  clock.total_time += delta;
}

// The reference is to the live clock, so copy it to keep a reading across a later advance.
const ThreadClock& CurrentThreadClock() { return ThreadClockState(); }

void PrintToDebugger(const char* format, ...) {
  if (!IsDebuggerPresent()) return;
  TextBuffer text(16 * 1024);
  va_list args;
  va_start(args, format);
  text.AppendPrintfList(format, args);
  va_end(args);
  // Written by length, so percent signs in the finished text are not formatted again.
  std::fwrite(text.text(), 1, text.length(), stderr);
}

}  // namespace cvr
