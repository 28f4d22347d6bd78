#include "tests/support/StartingThreads.h"

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

// Threads that have run their thread attach and not yet their thread detach. The
// process's first thread has neither.
std::atomic<long> runningThreads{0};

void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) ++runningThreads;
  if (reason == DLL_THREAD_DETACH) --runningThreads;
}

// The loader calls the program's TLS callbacks (the pointers between the sections
// .CRT$XLA and .CRT$XLZ) as each thread starts and ends, after the DLLs' thread attach
// and before their thread detach.
extern "C" __attribute__((section(".CRT$XLT"), used))
const PIMAGE_TLS_CALLBACK testsupportThreadEvent = &onThreadEvent;

// The threads of this process other than the caller, or -1 when they cannot be listed.
long otherThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  long count = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

}  // namespace

bool waitForStartingThreads(unsigned long timeoutMs) {
  // A steady clock, not the tick count, which can lag far behind under Wine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const long others = otherThreads();
    if (others < 0) return false;
    if (others <= runningThreads.load()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
}

void waitForStartingThreadsBeforeExit() {
  // Long enough for a thread to start on a machine under heavy load.
  constexpr unsigned long kTimeoutMs = 5000;
  if (!waitForStartingThreads(kTimeoutMs))
    std::fprintf(stderr,
                 "testsupport: a thread was still starting or ending as the "
                 "program exited\n");
}

}  // namespace testsupport
