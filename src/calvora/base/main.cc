#include "calvora/base/main.h"

#include <gflags/gflags.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "calvora/base/log_sink.h"
#include "calvora/base/string_util.h"

// Weak here only: test programs link this library without a program entry,
// and the linker may pull this unit in for an unrelated inline function.
EntryDescriptor GetEntryDescriptor() __attribute__((weak));

namespace cvr {

namespace {

std::atomic<bool> g_console_attached{false};

// The process's own arguments, NUL-separated in /proc/self/cmdline.
bool ReadCommandLine(std::vector<std::wstring>* args) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return false;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (raw.empty()) return false;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args->push_back(Utf8ToWide(std::string_view(raw).substr(start, end - start)));
    start = end + 1;
  }
  return true;
}

// glibc's %ls and the wide conversions of stdio need a UTF-8 character type;
// only that category changes, so number formatting stays "C".
void UseUtf8CharacterType() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current && (std::string_view(current).find("UTF-8") != std::string_view::npos ||
                  std::string_view(current).find("utf8") != std::string_view::npos)) {
    return;
  }
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

}  // namespace

bool IsConsoleAttached() { return g_console_attached.load(); }

}  // namespace cvr

void AttachParentConsole() { cvr::g_console_attached = isatty(STDERR_FILENO) == 1; }

int ProgramMain() {
  if (!GetEntryDescriptor) {
    std::fprintf(stderr, "ProgramMain: this program has no entry descriptor\n");
    return 1;
  }
  EntryDescriptor descriptor = GetEntryDescriptor();

  std::vector<std::wstring> wide_args;
  if (!cvr::ReadCommandLine(&wide_args)) return 1;

  cvr::UseUtf8CharacterType();

  gflags::SetUsageMessage("usage: " + cvr::WideToUtf8(descriptor.usage));
  gflags::SetVersionString("1.0");

  std::vector<std::string> narrow;
  narrow.reserve(wide_args.size());
  for (const auto& arg : wide_args) narrow.push_back(cvr::WideToUtf8(arg));
  std::vector<char*> argv;
  for (auto& arg : narrow) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(narrow.size());
  char** argv_ptr = argv.data();
  gflags::ParseCommandLineFlags(&argc, &argv_ptr, true);

  std::vector<std::wstring> args;
  for (int i = 0; i < argc; ++i) args.push_back(cvr::Utf8ToWide(argv_ptr[i]));

  // Never destroyed: threads may log until the process ends.
  auto* sink = new cvr::FileLogSink(descriptor);
  cvr::SetLogSink(sink);

  int result = descriptor.entry ? descriptor.entry(args) : 1;

  // Everything logged so far reaches the file before the process ends.
  sink->Flush();
  gflags::ShutDownCommandLineFlags();
  return result;
}
