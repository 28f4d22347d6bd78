// A DLL with a system object of its own: its first use makes the system's hidden window
// and worker timer on the calling thread, and the test unloads the DLL from another
// thread while they exist.
#include <windows.h>

#include <atomic>

#include "core/object/CObject.h"
#include "core/registry/Services.h"
#include "win32/system/ISystem.h"
#include "win32/system/workers/IWorker.h"

namespace {

std::atomic<int> ticks{0};

// Counts the work passes of the system's worker timer.
class CTickCounter : public ovra::CObject, public virtual ovra::IWorker {
public:
  void work() override { ++ticks; }
  int64_t getLastWorkTime() override { return 0; }
  int32_t getInterval() override { return 20; }
  void onAddedToManager(ovra::IWorkerManager*) override {}
  void onRemovedFromManager(ovra::IWorkerManager*) override {}
};

}  // namespace

// As a host's first open does: makes the system object, and keeps no reference of its
// own to anything (the system keeps the counter).
extern "C" __declspec(dllexport) void probeFirstUse() {
  ovra::P<CTickCounter> counter = ovra::P<CTickCounter>::adopt(new CTickCounter());
  ovra::getSystem()->addWorkerRetained(counter.get());
}

extern "C" __declspec(dllexport) int probeTicks() {
  return ticks.load();
}
