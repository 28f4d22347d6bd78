#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Dispatches this thread's messages until `done` answers true or `milliseconds` have
// passed; true when `done` did. The wait sleeps in MsgWaitForMultipleObjects, so timer
// ticks arrive as they fall due.
inline bool pumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (done()) return true;
    }
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

// Dispatches this thread's messages for `milliseconds`.
inline void pumpFor(DWORD milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}

}  // namespace testsupport
