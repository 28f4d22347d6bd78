#include "core/win32/CMutexImpl.h"

namespace ovra::win32 {

P<CMutexImpl> CMutexImpl::create() {
  return P<CMutexImpl>::adopt(new CMutexImpl());
}

CMutexImpl::CMutexImpl() {
  InitializeCriticalSection(&section);
}

CMutexImpl::~CMutexImpl() {
  DeleteCriticalSection(&section);
}

void CMutexImpl::lock() {
  EnterCriticalSection(&section);
}

void CMutexImpl::unlock() {
  LeaveCriticalSection(&section);
}

bool CMutexImpl::tryLock(uint32_t) {
  return TryEnterCriticalSection(&section) == 1;
}

}  // namespace ovra::win32
