#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace testsupport {

// Milliseconds on a steady clock, for timing ticks: under Wine the tick count can lag
// far behind under load.
inline ULONGLONG steadyMilliseconds() {
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
}

// The gap between two successive ticks (milliseconds on one clock) at 1/fraction of
// the sorted gaps, 0 for fewer than two ticks. A tick that comes late is followed by one
// on schedule, so single gaps run short as well as long: the median (fraction 2) shows
// the interval. A loaded machine makes many gaps late but none early, so an upper bound
// on the interval is checked against the lower quartile (fraction 4).
inline ULONGLONG tickGapAt(const std::vector<ULONGLONG>& ticks, size_t fraction) {
  std::vector<ULONGLONG> gaps;
  for (size_t i = 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / fraction, gaps.end());
  return gaps[gaps.size() / fraction];
}

inline BOOL CALLBACK countThreadWindow(HWND /*window*/, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

// The windows of this thread that are not child windows.
inline int threadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &countThreadWindow, reinterpret_cast<LPARAM>(&count));
  return count;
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
