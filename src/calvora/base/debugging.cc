#include "calvora/base/debugging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace cvr {

bool IsDebuggerPresent() {
  // The kernel names the tracer in /proc/self/status; read it with plain
  // system calls, since this may run where stdio is not safe to use.
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  const char* line = std::strstr(buf, "TracerPid:");
  if (!line) return false;
  return std::strtol(line + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

}  // namespace cvr
