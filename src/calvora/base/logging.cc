// Placeholder until the file log sink lands: writes records to stderr.
#include "calvora/base/logging.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace cvr {

void LogPrintf(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(stderr, "%c> ", static_cast<char>(level));
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

void FatalExit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("X> ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::exit(1);
}

}  // namespace cvr
