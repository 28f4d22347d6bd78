#pragma once

#include <cstdint>

#include "core/object/IBase.h"

namespace ovra {

class IWorkerManager;

// An object that is called regularly and says how often it wants to be: a worker
// manager runs its workers when it runs, at the greatest common divisor of the
// intervals they ask for.
//
//   manager->addWorkerRetained(poller);  // poller->getInterval() == 250
class IWorker : public virtual IBase {
public:
  // One pass of work.
  virtual void work() = 0;
  // Milliseconds since 1900-01-01 UTC at which the last pass started; 0 before the first.
  virtual int64_t getLastWorkTime() = 0;
  // Milliseconds between passes that the worker wants; 0 when it has no wish.
  virtual int32_t getInterval() = 0;
  // The worker was added to `manager`.
  virtual void onAddedToManager(IWorkerManager* manager) = 0;
  // The worker was removed from `manager`.
  virtual void onRemovedFromManager(IWorkerManager* manager) = 0;
};

}  // namespace ovra
