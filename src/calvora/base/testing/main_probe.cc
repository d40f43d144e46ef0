// A program over the shared main for main_test: prints the arguments its
// entry receives and answers 40 plus their count as its exit code.
#include <cstdio>

#include "calvora/base/logging.h"
#include "calvora/base/main.h"

namespace {

int ProbeEntry(const std::vector<std::wstring>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    // %ls of non-ASCII text works only with a UTF-8 character type.
    if (std::printf("arg %zu [%ls]\n", i, args[i].c_str()) < 0) std::printf("arg %zu unprintable\n", i);
  }
  cvr::LogPrintf(cvr::LogLevel::Info, "probe saw %zu arguments", args.size());
  return 40 + static_cast<int>(args.size());
}

}  // namespace

EntryDescriptor GetEntryDescriptor() {
  EntryDescriptor descriptor;
  descriptor.name = L"main-probe";
  descriptor.usage = L"main-probe [words]";
  descriptor.entry = &ProbeEntry;
  return descriptor;
}

int main() { return ProgramMain(); }
