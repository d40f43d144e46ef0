#pragma once

#include <cstdint>
#include <functional>

namespace vlq {

// The toolkit clock: the system time as a file time divided by 10000, in
// milliseconds. Message fire times and the host's timer both read it.
uint64_t GetSystemTimeMs();

// Puts a test clock behind GetSystemTimeMs; an empty function restores the
// system clock.
void SetSystemTimeMsSource(std::function<uint64_t()> source);

}  // namespace vlq
