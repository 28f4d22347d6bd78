/*
 * Starts threads, suspends the calling one and tells whether it is the process's main thread.
 * isMainThread searches a thread snapshot for the earliest creation time, then keeps the id it
 * found in mainThreadId; while that is 0, the next call searches again.
 */
#include "win32/system/threads/CThreadManager.h"

#include <windows.h>
#include <tlhelp32.h>

#include "core/win32/TScopedHandle.h"
#include "win32/system/threads/CThreadImpl.h"

namespace ovra::win32 {

P<CThreadManager> CThreadManager::create() {
  return P<CThreadManager>::adopt(new CThreadManager());
}

P<IThread> CThreadManager::createThread(const Callback& body) {
  return CThreadImpl::create(body);
}

void CThreadManager::yield(bool evenToLowerPriorities) {
  SleepEx(evenToLowerPriorities ? 1 : 0, FALSE);
}

void CThreadManager::sleep(uint32_t milliseconds) {
  SleepEx(milliseconds, FALSE);
}

uint64_t CThreadManager::getCurrentThreadId() {
  return ::GetCurrentThreadId();
}

bool CThreadManager::isMainThread() {
  if (mainThreadId == 0) mainThreadId = findMainThreadId();
  return mainThreadId != 0 && getCurrentThreadId() == mainThreadId;
}

uint32_t CThreadManager::findMainThreadId() {
  const DWORD process = GetCurrentProcessId();
  ULONGLONG earliest = ~0ULL;
  uint32_t earliestId = 0;
  // A thread snapshot covers the whole system whatever process id is passed, so the loop has to
  // filter by owner.
  const CKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  THREADENTRY32 entry = {};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != process) continue;
    const CKernelHandle thread(OpenThread(THREAD_QUERY_INFORMATION, TRUE, entry.th32ThreadID));
    // A thread that cannot be opened, for example one that ended after the snapshot, takes no part
    // in the comparison.
    if (!thread) continue;
    FILETIME creation, exit, kernel, user;
    if (GetThreadTimes(thread.get(), &creation, &exit, &kernel, &user)) {
      const ULONGLONG created =
          static_cast<ULONGLONG>(creation.dwHighDateTime) << 32 | creation.dwLowDateTime;
      if (created != 0 && created < earliest) {
        earliest = created;
        earliestId = entry.th32ThreadID;
      }
    }
  }
  return earliestId;
}

}  // namespace ovra::win32
