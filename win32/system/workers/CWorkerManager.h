#pragma once

#include <cstdint>

#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/workers/IWorkerManager.h"

namespace ovra {

// The worker manager: its interval is the greatest common divisor of its workers'
// intervals (those that want none left out), and it runs them newest first. It takes
// no lock: an owner used from several threads wraps every call in its own.
//
//   P<CWorkerManager> manager = CWorkerManager::create();  // the system object is one too
//   manager->addWorkerRetained(every300ms);
//   manager->addWorkerRetained(every200ms);  // manager->getInterval() == 100
class CWorkerManager : public CObject, public virtual IWorkerManager {
public:
  static P<CWorkerManager> create();

  CWorkerManager();
  // Every worker still in the manager hears onRemovedFromManager, newest first; the
  // managers this one belongs to are not told.
  ~CWorkerManager() override;

  // Stamps the pass with the time manager's clock, then runs the workers newest first,
  // each held by a reference during its pass. Workers' exceptions pass to the caller.
  void work() override;
  int64_t getLastWorkTime() override;
  int32_t getInterval() override;
  void onAddedToManager(IWorkerManager* manager) override;
  void onRemovedFromManager(IWorkerManager* manager) override;

  void addWorker(IWorker* worker) override;
  void addWorkerRetained(IWorker* worker) override;
  // A worker that is not in the manager still hears onRemovedFromManager.
  void removeWorker(IWorker* worker) override;
  void onWorkerIntervalChanged(IWorker* worker) override;

  // Works the interval out again from the workers, oldest first, and tells the
  // managers this one belongs to, newest first, also when it did not change.
  virtual void updateInterval();

protected:
  int workerCount() const { return workers.size(); }
  // The worker at `index` (below workerCount()); null when the entry is no worker.
  P<IWorker> workerAt(int index) const;
  void setLastWorkTime(int64_t time) { lastWorkTime = time; }
  void notifyManagers();

private:
  TFrailArray<IWorker> workers;
  int32_t interval;
  int64_t lastWorkTime;
  TFrailArray<IWorkerManager> managers;
};

// Euclid's greatest common divisor of two intervals; 1 when either is 0.
int32_t greatestCommonDivisor(int32_t a, int32_t b);

}  // namespace ovra
