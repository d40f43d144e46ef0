#pragma once

// What the code cache tests ask of the host unwinder and the process.

#include <dirent.h>
#include <unwind.h>

#include <cstdint>
#include <vector>

// Not in a public header of the unwinder, but exported by it.
extern "C" const void* _Unwind_Find_FDE(void* pc, struct dwarf_eh_bases* bases);
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};

namespace cvr::cpu::backend::x64 {

// Whether unwind data is registered for the host code address.
inline bool HasUnwindEntry(uintptr_t pc) {
  dwarf_eh_bases bases;
  return _Unwind_Find_FDE(reinterpret_cast<void*>(pc), &bases) != nullptr;
}

// Number of descriptors the process has open.
inline int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count;
}

// One frame of a backtrace: where its function starts, and rbx as the
// unwinder restores it for that frame.
struct TracedFrame {
  uintptr_t function;
  uint64_t rbx;
};

// The frames from the caller of this function outwards (at most 64).
__attribute__((noinline)) inline std::vector<TracedFrame> Backtrace() {
  std::vector<TracedFrame> frames;
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* out) {
        auto* list = static_cast<std::vector<TracedFrame>*>(out);
        list->push_back(TracedFrame{
            reinterpret_cast<uintptr_t>(_Unwind_FindEnclosingFunction(
                reinterpret_cast<void*>(_Unwind_GetIP(context) - 1))),
            _Unwind_GetGR(context, 3)});
        return list->size() < 64 ? _URC_NO_REASON : _URC_END_OF_STACK;
      },
      &frames);
  frames.erase(frames.begin());  // this function
  return frames;
}

// Index of the frame whose function starts at `function`, or frames.size().
inline size_t FindFrame(const std::vector<TracedFrame>& frames, uintptr_t function) {
  size_t i = 0;
  while (i < frames.size() && frames[i].function != function) ++i;
  return i;
}

}  // namespace cvr::cpu::backend::x64
