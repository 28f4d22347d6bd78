#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

// A lock. Local mutexes are recursive critical sections; global ones are named Win32
// mutexes shared between processes. Hold one with CMutexLock.
class IMutex : public virtual IBase {
public:
  // Returns when the calling thread holds the lock.
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // True when the calling thread now holds the lock. A local mutex tries once and
  // ignores the timeout.
  virtual bool tryLock(uint32_t timeoutMs) = 0;
};

}  // namespace ovra
