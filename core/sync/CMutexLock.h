#pragma once

#include "core/IMutex.h"
#include "core/P.h"

namespace ovra {

// Holds a mutex locked for the extent of a block, exceptions included.
//
//   CMutexLock lock(mutex);
//   ... guarded state ...
class CMutexLock {
public:
  // The mutex must not be null.
  explicit CMutexLock(IMutex* mutex) : mutex(mutex) { this->mutex->lock(); }
  explicit CMutexLock(const P<IMutex>& mutex) : mutex(mutex) { this->mutex->lock(); }
  ~CMutexLock() { mutex->unlock(); }

  CMutexLock(const CMutexLock&) = delete;
  CMutexLock& operator=(const CMutexLock&) = delete;

private:
  P<IMutex> mutex;
};

}  // namespace ovra
