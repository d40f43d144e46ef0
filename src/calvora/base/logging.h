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
// log writer thread. Never fails towards the caller. Texts are cut at the
// 64 KiB thread buffer. Before a sink exists (unit tests) the line goes to
// standard error.
void LogPrintf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs at level X, writes out what the log holds, and ends the process with
// exit code 1. When a console is attached (see AttachParentConsole) the text
// also goes to standard error; otherwise a handler, when set, is shown the
// text first and may block (a windowed program's message box).
[[noreturn]] void FatalExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

using FatalMessageHandler = void (*)(const char* text);
void SetFatalMessageHandler(FatalMessageHandler handler);

// Flushes the process-wide sink when there is one.
void FlushLog();

}  // namespace cvr
