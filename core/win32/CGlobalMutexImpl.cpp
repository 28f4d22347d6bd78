#include "core/win32/CGlobalMutexImpl.h"

#include "core/errors/CException.h"

namespace ovra::win32 {

P<CGlobalMutexImpl> CGlobalMutexImpl::create(const String& name) {
  return P<CGlobalMutexImpl>::adopt(new CGlobalMutexImpl(name));
}

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : handle(nullptr), name(name) {
  String wide = toWCharString(name);
  handle = CreateMutexW(nullptr, FALSE, static_cast<const wchar_t*>(wide->data()));
  if (!handle)
    throw CException(String("Error createing global mutex ") + name, String(String::Null()));
}

CGlobalMutexImpl::~CGlobalMutexImpl() {
  CloseHandle(handle);
}

DWORD CGlobalMutexImpl::wait(DWORD timeoutMs) {
  DWORD result = WaitForSingleObject(handle, timeoutMs);
  if (result == WAIT_ABANDONED) {
    // The previous owner ended while holding it: we own it now, so release it once and
    // wait as a fresh caller would.
    ReleaseMutex(handle);
    result = WaitForSingleObject(handle, timeoutMs);
  }
  return result;
}

void CGlobalMutexImpl::lock() {
  if (wait(INFINITE) != WAIT_OBJECT_0)
    throw CException(String("Error locking global mutex ") + name, String(String::Null()));
}

void CGlobalMutexImpl::unlock() {
  ReleaseMutex(handle);
}

bool CGlobalMutexImpl::tryLock(uint32_t timeoutMs) {
  return wait(timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace ovra::win32
