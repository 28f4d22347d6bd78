#pragma once

#include <windows.h>

#include <cstdint>

#include "core/collections/TFrailArray.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "win32/system/windows/CMessageWindow.h"

namespace ovra::win32 {

// A message window that runs a Windows timer (identifier 17) and calls its listeners
// on every tick. Ticks are WM_TIMER messages: they arrive only while the thread that
// made the timer dispatches messages, and ticks that piled up meanwhile come as one.
// A listener's exception is written to the debugger output; the others still run.
//
//   P<CWindowTimer> timer = createWindowTimer(nullptr);
//   timer->addTimerListener(this);  // frail: remove before this goes
//   timer->setInterval(100);
//   timer->start();
class CWindowTimer : public CMessageWindow {
public:
  class ITimerListener : public virtual IBase {
  public:
    virtual void onTimer(CWindowTimer* timer) = 0;
  };

  static constexpr UINT_PTR kTimerId = 17;

  // Not running; an interval other than 0 is set as setInterval sets it. Throws as
  // CMessageWindow does, and as setInterval for a negative interval.
  CWindowTimer(HWND parent, int32_t interval);
  ~CWindowTimer() override;

  // (Re)starts the timer with the stored interval. A timer that Windows refuses stays
  // stopped, silently.
  void start();
  // Stops the timer and drops the ticks queued for the window.
  void stop();
  // Throws CInvalidArgError for 0 or less, leaving the timer as it was; a running
  // timer is stopped and set again with a new interval. The interval it has already
  // leaves the timer alone, its count and queued ticks included.
  void setInterval(int32_t milliseconds);
  // Milliseconds; 0 while none is set.
  int32_t getInterval() const { return interval; }
  bool isRunning() const { return runningTimer != 0; }

  // Adds a frail entry: the listener removes itself before it is destroyed.
  void addTimerListener(ITimerListener* listener);
  // False when the listener is not listed.
  bool removeTimerListener(ITimerListener* listener);

  // A tick of the running timer calls the listeners; every WM_TIMER returns 0 without
  // reaching the message listeners or the default handling.
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void fireTimer();
  void removeQueuedTicks();

  int32_t interval;
  UINT_PTR runningTimer;
  TFrailArray<ITimerListener> listeners;
};

// A new window timer with that parent (or owner) window and no interval.
P<CWindowTimer> createWindowTimer(HWND parent);

}  // namespace ovra::win32
