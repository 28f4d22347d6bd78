#pragma once

#include <windows.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "text/String.h"

namespace ovra::win32 {

// A lock shared between processes, over a named Win32 mutex. A mutex whose owner ended
// without releasing it is taken over silently.
class CGlobalMutexImpl : public CObject, public virtual IMutex {
public:
  // Opens the mutex of that name, making it when it does not exist; throws CException
  // when neither works.
  static P<CGlobalMutexImpl> create(const String& name);

  explicit CGlobalMutexImpl(const String& name);
  ~CGlobalMutexImpl() override;
  CGlobalMutexImpl(const CGlobalMutexImpl&) = delete;
  CGlobalMutexImpl& operator=(const CGlobalMutexImpl&) = delete;

  // Throws CException when the wait fails.
  void lock() override;
  void unlock() override;
  // False on a time-out or a failure; throws nothing.
  bool tryLock(uint32_t timeoutMs) override;

private:
  DWORD wait(DWORD timeoutMs);

  HANDLE handle;
  String name;
};

}  // namespace ovra::win32
