#pragma once

#include <cstdint>

#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "win32/system/CMessageWindow.h"
#include "win32/system/CWindowTimer.h"
#include "win32/system/CWorkerManager.h"
#include "win32/system/IWin32System.h"

namespace ovra::win32 {

// The system object: one per process, made by the registry on the first getSystem().
// Constructing it stops Windows from showing critical-error and open-file dialogs for
// the process, makes the hidden message window and the worker timer on the calling
// thread, which owns them from then on, and seeds the C runtime's random generator.
// The worker-manager operations and the worker-timer switch take its recursive lock
// and may be called from any thread.
class CSystem : public CWorkerManager,
                public virtual IWin32System,
                public CWindowTimer::ITimerListener {
public:
  // Both throw CError when Windows makes no hidden window.
  static P<CSystem> create();
  CSystem();
  ~CSystem() override;

  // The work pass: stamps its start and runs the workers newest first, without the
  // lock while each one works. Workers' exceptions pass to the caller.
  void work() override;
  int64_t getLastWorkTime() override;
  int32_t getInterval() override;
  void onAddedToManager(IWorkerManager* manager) override;
  void onRemovedFromManager(IWorkerManager* manager) override;

  void addWorker(IWorker* worker) override;
  void addWorkerRetained(IWorker* worker) override;
  void removeWorker(IWorker* worker) override;
  void onWorkerIntervalChanged(IWorker* worker) override;
  // Also sets the running worker timer to the new interval.
  void updateInterval() override;

  void enableWorkerTimer(bool enable) override;

  // Asks the path converter.
  String uriToNativePath(const IURI& uri, bool textForOtherSchemes) override;
  bool isNT() override;

  // A worker-timer tick: the work pass.
  void onTimer(CWindowTimer* timer) override;

private:
  // A new message window and, owned by it, a started worker timer; throws CError when
  // Windows makes no window.
  void makeWorkerTimer();
  // Stops the worker timer and lets it go; the message window stays.
  void releaseWorkerTimer();
  // The timer interval for a worker interval: 100 ms for none, at least 20 ms.
  static int32_t workerTimerInterval(int32_t workerInterval);

  P<CWindowTimer> workerTimer;
  P<CMessageWindow> messageWindow;
  P<IMutex> lock;
};

}  // namespace ovra::win32
