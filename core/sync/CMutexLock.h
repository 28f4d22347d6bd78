#pragma once

#include "core/object/P.h"
#include "core/sync/IMutex.h"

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
