#pragma once

#include <windows.h>

#include "core/CObject.h"
#include "core/IMutex.h"
#include "core/P.h"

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
