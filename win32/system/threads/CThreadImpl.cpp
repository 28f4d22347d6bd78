#include "win32/system/threads/CThreadImpl.h"

#include <windows.h>
#include <process.h>

#include "core/errors/CError.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorageManager.h"
#include "core/sync/Mutex.h"
#include "core/win32/Win32Error.h"
#include "win32/system/threads/ISignal.h"
#include "win32/system/reportCallbackException.h"

namespace ovra::win32 {

CThreadImpl::Body::Body(const Callback& source) : callback(source) {
  if (callback.object.object && callback.object.holdsReference) callback.object.object->addRef();
}

CThreadImpl::Body::~Body() {
  callback.object.reset();
}

P<CThreadImpl> CThreadImpl::create(const Callback& body) {
  return P<CThreadImpl>::adopt(new CThreadImpl(body));
}

CThreadImpl::CThreadImpl(const Callback& callback) : handle(nullptr), threadId(0), body(callback) {
  finished = createSignal();
  finished->reset();
  // Made before a second thread can race for it.
  getGlobalMutex();
  storageManager = getThreadLocalStorageManager();
  // The running thread's own reference, given back when its body has returned.
  addRef();
  SetLastError(0);
  unsigned id = 0;
  const uintptr_t started = _beginthreadex(nullptr, 0, &threadProc, this, 0, &id);
  if (!started) {
    const DWORD error = GetLastError();
    release();
    if (error == 0) throw CError(String("Error creating thread."), String(String::Null()));
    throwError(error, String("Error creating thread (%ERRORDESC%)."), nullptr);
  }
  handle = reinterpret_cast<void*>(started);
  threadId = id;
}

CThreadImpl::~CThreadImpl() {
  if (handle) CloseHandle(handle);
}

void CThreadImpl::join(int32_t milliseconds) {
  if (milliseconds == 0) {
    finished->wait(-1);
    return;
  }
  if (!finished->wait(milliseconds))
    throw CError(String("timeout for thread join reached"), String(String::Null()));
}

void CThreadImpl::setPriority(int32_t level) {
  if (!SetThreadPriority(handle, windowsPriority(level)))
    throw CError(String("Error setting thread priority"), String(String::Null()));
}

int CThreadImpl::windowsPriority(int32_t level) {
  switch (level) {
    case kIdle: return THREAD_PRIORITY_IDLE;
    case kLowest: return THREAD_PRIORITY_LOWEST;
    case kBelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case kAboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case kHighest: return THREAD_PRIORITY_HIGHEST;
    case kTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_NORMAL;
  }
}

unsigned __stdcall CThreadImpl::threadProc(void* argument) {
  CThreadImpl* self = static_cast<CThreadImpl*>(argument);
  // The body is to handle its own exceptions; one that escapes is reported, and the
  // thread still ends in order.
  try {
    self->body.callback();
  } catch (...) {
    reportCallbackException(L"a thread's body");
  }
  self->storageManager->releaseThread(CThreadLocalStorageManager::kCallingThread);
  self->finished->set();
  self->release();
  return 0;
}

}  // namespace ovra::win32
