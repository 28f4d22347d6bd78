#include "win32/system/CThreadManager.h"

#include <windows.h>

#include "win32/system/CThreadImpl.h"

namespace ovra::win32 {

P<CThreadManager> CThreadManager::create() {
  return P<CThreadManager>::adopt(new CThreadManager());
}

P<IThread> CThreadManager::createThread(const Callback& body) {
  return CThreadImpl::create(body);
}

void CThreadManager::sleep(uint32_t milliseconds) {
  SleepEx(milliseconds, FALSE);
}

uint64_t CThreadManager::getCurrentThreadId() {
  return ::GetCurrentThreadId();
}

}  // namespace ovra::win32
