#pragma once

#include "win32/system/workers/IWorker.h"

namespace ovra {

// A worker that runs other workers; managers nest, a manager telling the managers it
// belongs to whenever it works out its interval again.
//
//   manager->addWorker(this);       // frail: removeWorker(this) before this goes
//   manager->addWorkerRetained(w);  // the manager keeps w alive
class IWorkerManager : public virtual IWorker {
public:
  // Adds the worker without keeping a reference: it must be removed before it dies.
  virtual void addWorker(IWorker* worker) = 0;
  // Adds the worker and keeps a counted reference to it.
  virtual void addWorkerRetained(IWorker* worker) = 0;
  virtual void removeWorker(IWorker* worker) = 0;
  // A worker of this manager changed the interval it wants.
  virtual void onWorkerIntervalChanged(IWorker* worker) = 0;
};

}  // namespace ovra
