#pragma once

#include <windows.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"

namespace ovra::win32 {

// A recursive lock local to the process, over a critical section.
class CMutexImpl : public CObject, public virtual IMutex {
public:
  static P<CMutexImpl> create();

  CMutexImpl();
  ~CMutexImpl() override;
  CMutexImpl(const CMutexImpl&) = delete;
  CMutexImpl& operator=(const CMutexImpl&) = delete;

  void lock() override;
  void unlock() override;
  // One attempt; the timeout is ignored.
  bool tryLock(uint32_t timeoutMs) override;

private:
  CRITICAL_SECTION section;
};

}  // namespace ovra::win32
