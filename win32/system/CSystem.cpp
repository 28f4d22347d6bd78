#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "core/win32/WindowsVersion.h"
#include "streams/win32/NativePaths.h"
#include "win32/system/ITimeManager.h"

namespace ovra::win32 {

namespace {

// Releases a lock that the caller holds for the extent of a block, and takes it again
// at its end, also when an exception passes.
class CMutexUnlock {
public:
  explicit CMutexUnlock(IMutex* mutex) : mutex(mutex) { mutex->unlock(); }
  ~CMutexUnlock() { mutex->lock(); }
  CMutexUnlock(const CMutexUnlock&) = delete;
  CMutexUnlock& operator=(const CMutexUnlock&) = delete;

private:
  IMutex* mutex;
};

constexpr int32_t kIdleTimerInterval = 100;
constexpr int32_t kShortestTimerInterval = 20;

}  // namespace

P<CSystem> CSystem::create() {
  return P<CSystem>::adopt(new CSystem());
}

CSystem::CSystem() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  initMutex(lock);
  makeWorkerTimer();
  srand(timeGetTime());
}

String CSystem::uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  return ovra::uriToNativePath(uri, textForOtherSchemes);
}

CSystem::~CSystem() {
  CMutexLock locked(lock);
  releaseWorkerTimer();
  while (workerCount() > 0) {
    P<IWorker> first = workerAt(0);
    if (!first) break;
    removeWorker(first.get());
  }
  messageWindow.reset();
}

void CSystem::work() {
  CMutexLock locked(lock);
  setLastWorkTime(getTimeManager()->getTimeMs());
  for (int i = workerCount() - 1; i >= 0; --i) {
    if (i >= workerCount()) continue;
    P<IWorker> worker = workerAt(i);
    if (!worker) continue;
    // Other threads may add and remove workers while this one works.
    CMutexUnlock unlocked(lock.get());
    worker->work();
  }
}

int64_t CSystem::getLastWorkTime() {
  CMutexLock locked(lock);
  return CWorkerManager::getLastWorkTime();
}

int32_t CSystem::getInterval() {
  CMutexLock locked(lock);
  return CWorkerManager::getInterval();
}

void CSystem::onAddedToManager(IWorkerManager* manager) {
  CMutexLock locked(lock);
  CWorkerManager::onAddedToManager(manager);
}

void CSystem::onRemovedFromManager(IWorkerManager* manager) {
  CMutexLock locked(lock);
  CWorkerManager::onRemovedFromManager(manager);
}

void CSystem::addWorker(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::addWorker(worker);
}

void CSystem::addWorkerRetained(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::addWorkerRetained(worker);
}

void CSystem::removeWorker(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::removeWorker(worker);
}

void CSystem::onWorkerIntervalChanged(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::onWorkerIntervalChanged(worker);
}

void CSystem::updateInterval() {
  CMutexLock locked(lock);
  CWorkerManager::updateInterval();
  // Every new interval reaches the timer, whether a worker came, went or reported a
  // change: the ticks follow the workers.
  if (workerTimer) workerTimer->setInterval(workerTimerInterval(CWorkerManager::getInterval()));
}

void CSystem::enableWorkerTimer(bool enable) {
  CMutexLock locked(lock);
  releaseWorkerTimer();
  messageWindow.reset();
  if (enable) makeWorkerTimer();
}

bool CSystem::isNT() {
  return isWindowsNT();
}

void CSystem::onTimer(CWindowTimer* /*timer*/) {
  work();
}

void CSystem::makeWorkerTimer() {
  messageWindow = createMessageWindow();
  workerTimer = createWindowTimer(messageWindow->getWindowHandle());
  workerTimer->addTimerListener(this);
  workerTimer->setInterval(workerTimerInterval(CWorkerManager::getInterval()));
  workerTimer->start();
}

void CSystem::releaseWorkerTimer() {
  if (!workerTimer) return;
  workerTimer->stop();
  workerTimer->removeTimerListener(this);
  workerTimer.reset();
}

int32_t CSystem::workerTimerInterval(int32_t workerInterval) {
  if (workerInterval == 0) return kIdleTimerInterval;
  if (workerInterval < kShortestTimerInterval) return kShortestTimerInterval;
  return workerInterval;
}

}  // namespace ovra::win32
