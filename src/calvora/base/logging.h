#pragma once

namespace cvr {

// One character per log record.
enum class LogLevel : char {
  Info = 'i',
  Warning = 'w',
  Error = '!',
  Fatal = 'X',
  Debug = 'd',
};

// Formats printf-style on the calling thread and queues one record for the
// log writer thread. Never fails towards the caller.
void LogPrintf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs at level X and ends the process with exit code 1.
[[noreturn]] void FatalExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cvr
