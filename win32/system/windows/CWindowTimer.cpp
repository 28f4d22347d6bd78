#include "win32/system/windows/CWindowTimer.h"

#include "core/errors/CInvalidArgError.h"
#include "core/errors/localize.h"
#include "win32/system/reportCallbackException.h"

namespace ovra::win32 {

CWindowTimer::CWindowTimer(HWND parent, int32_t interval)
    : CMessageWindow(parent), interval(0), runningTimer(0) {
  if (interval != 0) setInterval(interval);
}

CWindowTimer::~CWindowTimer() {
  stop();
}

void CWindowTimer::start() {
  stop();
  runningTimer = SetTimer(getWindowHandle(), kTimerId, static_cast<UINT>(interval), nullptr);
}

void CWindowTimer::stop() {
  if (runningTimer != 0) {
    KillTimer(getWindowHandle(), runningTimer);
    runningTimer = 0;
  }
  removeQueuedTicks();
}

void CWindowTimer::setInterval(int32_t milliseconds) {
  if (milliseconds <= 0) {
    throw CInvalidArgError(localize(String("ovra.win32.CWindowTimer.IntervalGEZero"),
                                    String("window timer intervals have to be >=0")),
                           String(String::Null()), nullptr, nullptr);
  }
  // Re-arming restarts the count and drops the queued ticks: a timer set to its own
  // interval again and again, as workers come and go, would never tick.
  if (milliseconds == interval) return;
  interval = milliseconds;
  if (runningTimer != 0) {
    stop();
    runningTimer = SetTimer(getWindowHandle(), kTimerId, static_cast<UINT>(interval), nullptr);
  }
}

void CWindowTimer::addTimerListener(ITimerListener* listener) {
  listeners.addFrail(listener);
}

bool CWindowTimer::removeTimerListener(ITimerListener* listener) {
  return listeners.remove(listener);
}

LRESULT CWindowTimer::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return CMessageWindow::handleMessage(message, wParam, lParam);
  if (runningTimer != 0 && wParam == runningTimer) fireTimer();
  return 0;
}

void CWindowTimer::fireTimer() {
  // Ticks that piled up while the thread was busy collapse into this one.
  removeQueuedTicks();
  for (int i = listeners.size() - 1; i >= 0; --i) {
    if (i >= listeners.size()) continue;
    // getAt hands out a reference, which the pointer takes over.
    P<ITimerListener> listener = P<ITimerListener>::adopt(listeners.getAt(i).object);
    if (!listener) continue;
    try {
      listener->onTimer(this);
    } catch (...) {
      reportCallbackException(L"a timer listener");
    }
  }
}

void CWindowTimer::removeQueuedTicks() {
  HWND window = getWindowHandle();
  if (!window) return;
  MSG message;
  while (PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
}

P<CWindowTimer> createWindowTimer(HWND parent) {
  return P<CWindowTimer>::adopt(new CWindowTimer(parent, 0));
}

}  // namespace ovra::win32
