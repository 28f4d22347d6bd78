/*
 * Passes calls down from a manager to its workers and interval changes up to the managers it
 * belongs to. Adding, removing or changing a worker recomputes the shared interval, and each
 * parent told of it recomputes its own in the same way, so nested managers settle from the inside
 * out.
 */
#include "win32/system/workers/CWorkerManager.h"

#include "core/registry/Services.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra {

P<CWorkerManager> CWorkerManager::create() {
  return P<CWorkerManager>::adopt(new CWorkerManager());
}

CWorkerManager::CWorkerManager() : interval(0), lastWorkTime(0) {}

CWorkerManager::~CWorkerManager() {
  for (int i = workers.size() - 1; i >= 0; --i) {
    if (i >= workers.size()) continue;
    P<IWorker> worker = workerAt(i);
    if (worker) worker->onRemovedFromManager(this);
  }
  interval = 0;
}

void CWorkerManager::work() {
  // Stamped before the loop, so the time stands even when a worker throws, which ends the pass and
  // skips the older workers.
  lastWorkTime = getTimeManager()->getTimeMs();
  for (int i = workers.size() - 1; i >= 0; --i) {
    // A worker may remove others during its call, so the index is checked against the current
    // size.
    if (i >= workers.size()) continue;
    P<IWorker> worker = workerAt(i);
    if (worker) worker->work();
  }
}

P<IWorker> CWorkerManager::workerAt(int index) const {
  // getAt hands out a reference, which the pointer takes over.
  return P<IWorker>::adopt(workers.getAt(index).object);
}

int64_t CWorkerManager::getLastWorkTime() {
  return lastWorkTime;
}

int32_t CWorkerManager::getInterval() {
  return interval;
}

void CWorkerManager::onAddedToManager(IWorkerManager* manager) {
  managers.addFrail(manager);
}

void CWorkerManager::onRemovedFromManager(IWorkerManager* manager) {
  managers.remove(manager);
}

void CWorkerManager::addWorker(IWorker* worker) {
  workers.addFrail(worker);
  updateInterval();
  worker->onAddedToManager(this);
}

void CWorkerManager::addWorkerRetained(IWorker* worker) {
  workers.add(worker);
  updateInterval();
  worker->onAddedToManager(this);
}

void CWorkerManager::removeWorker(IWorker* worker) {
  // The worker hears this while still listed; the interval is recomputed only after removal, so
  // its wish no longer counts.
  worker->onRemovedFromManager(this);
  workers.remove(worker);
  updateInterval();
}

void CWorkerManager::onWorkerIntervalChanged(IWorker* /*worker*/) {
  updateInterval();
}

void CWorkerManager::updateInterval() {
  // Stays 0 when no worker wants an interval.
  interval = 0;
  const int count = workers.size();
  for (int i = 0; i < count; ++i) {
    P<IWorker> worker = workerAt(i);
    const int32_t wanted = worker ? worker->getInterval() : 0;
    if (wanted == 0) continue;
    interval = interval == 0 ? wanted : greatestCommonDivisor(wanted, interval);
    // A divisor of 1 cannot shrink further, so the remaining workers need no look.
    if (interval <= 1) {
      interval = 1;
      break;
    }
  }
  notifyManagers();
}

void CWorkerManager::notifyManagers() {
  for (int i = managers.size() - 1; i >= 0; --i) {
    if (i >= managers.size()) continue;
    // getAt hands out a reference, which the pointer takes over.
    P<IWorkerManager> manager = P<IWorkerManager>::adopt(managers.getAt(i).object);
    if (manager) manager->onWorkerIntervalChanged(this);
  }
}

// For 200 and 300 the remainders run 200, 100, 0, and the last divisor, 100, is returned.
int32_t greatestCommonDivisor(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 1;
  // x % -1 is 0, but the processor traps on INT32_MIN % -1.
  int32_t remainder = b == -1 ? 0 : a % b;
  while (remainder != 0) {
    a = b;
    b = remainder;
    remainder = b == -1 ? 0 : a % b;
  }
  return b;
}

}  // namespace ovra
