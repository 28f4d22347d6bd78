#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace testsupport {

// Milliseconds on a steady clock, for timing ticks: under Wine the tick count can lag
// far behind under load.
inline ULONGLONG steadyMilliseconds() {
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

// Dispatches this thread's messages until `done` answers true or `milliseconds` have
// passed; true when `done` did. The wait sleeps in MsgWaitForMultipleObjects, so timer
// ticks arrive as they fall due.
inline bool pumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG deadline = steadyMilliseconds() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (done()) return true;
    }
    if (done()) return true;
    const ULONGLONG now = steadyMilliseconds();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

// Dispatches this thread's messages for `milliseconds`.
inline void pumpFor(DWORD milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}

}  // namespace testsupport
