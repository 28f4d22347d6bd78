#include "core/Mutex.h"

#include <cstdlib>

#include "core/TStaticCell.h"

namespace ovra {

P<IMutexFactory>& getMutexFactory() {
  // A function-local static: made on the first call, released at exit in reverse order
  // of registration, so after everything that was made with it.
  static P<IMutexFactory> factory = createMutexFactory();
  return factory;
}

P<IMutex> createMutex() {
  return getMutexFactory()->createMutex();
}

void initMutex(P<IMutex>& member) {
  member = nullptr;
  member = createMutex();
}

namespace {

TStaticCell<P<IMutex>> globalMutex;
bool globalMutexMade = false;

void releaseGlobalMutex() {
  globalMutex.value.reset();
}

}  // namespace

P<IMutex>& getGlobalMutex() {
  if (!globalMutexMade) {
    globalMutexMade = true;
    initMutex(globalMutex.value);
    std::atexit(&releaseGlobalMutex);
  }
  return globalMutex.value;
}

}  // namespace ovra
