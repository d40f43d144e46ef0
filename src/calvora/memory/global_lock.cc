#include "calvora/memory/global_lock.h"

namespace cvr::cpu {

GlobalLock& GetGlobalLock() {
  // Never destroyed: guest threads and late fault handlers may still use it
  // while static objects go away.
  static GlobalLock* lock = new GlobalLock();
  return *lock;
}

}  // namespace cvr::cpu
