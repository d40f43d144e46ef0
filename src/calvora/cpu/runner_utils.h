#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvr {

struct DirectoryEntry {
  enum class Type { kFile, kDirectory };
  Type type;
  std::wstring name;
  uint64_t size;  // 0 for directories
  // File times: 100-ns units since 1601-01-01 UTC.
  uint64_t creation_time;
  uint64_t last_access_time;
  uint64_t last_write_time;
};

// The entries of the folder except "." and "..", in the order the system
// lists them; empty when the folder cannot be read.
std::vector<DirectoryEntry> ListDirectory(std::wstring_view folder);

// Joins with '/': an empty side gives the other; no second '/' is added when
// the left ends in one.
std::wstring CombinePaths(std::wstring_view left, std::wstring_view right);

// The calling thread's guest clock. The host counter runs at 10 MHz, so
// ticks and 100-ns units are the same count.
struct ThreadClock {
  uint64_t last_counter;
  uint64_t total_ticks;
  uint64_t total_time;  // 100-ns units
};

// Brings the calling thread's clock up to now; counts only forward.
void AdvanceThreadClock();
// The calling thread's clock (started at its first use on the thread).
const ThreadClock& CurrentThreadClock();

// Writes the formatted text to standard error, but only while a debugger is
// attached (it shows there); otherwise does nothing.
void PrintToDebugger(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cvr
