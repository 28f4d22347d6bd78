#include "core/sync/Mutex.h"

#include <cstdlib>

#include "core/registry/TStaticCell.h"
#include "core/win32/CMutexFactory.h"

namespace ovra {

namespace {

// Constant-initialised, and released explicitly at exit, so that the pointer stays a
// valid (null) object after its release for whatever exit-time code still runs.
TStaticCell<P<IMutexFactory>> mutexFactory;
bool mutexFactoryMade = false;

void releaseMutexFactory() {
  mutexFactory.value.reset();
}

}  // namespace

P<IMutexFactory>& getMutexFactory() {
  // The first call comes from the first start-up initialiser, so this release is
  // registered before every other and runs after every other at exit.
  if (!mutexFactoryMade) {
    mutexFactoryMade = true;
    mutexFactory.value = createMutexFactory();
    std::atexit(&releaseMutexFactory);
  }
  return mutexFactory.value;
}

P<IMutexFactory> createMutexFactory() {
  return win32::CMutexFactory::create();
}

P<IMutex> createMutex() {
  if (IMutexFactory* factory = getMutexFactory().get()) return factory->createMutex();
  // Exit-time code that runs after the factory's release still gets a working lock.
  return createMutexFactory()->createMutex();
}

void initMutex(P<IMutex>& member) {
  member = nullptr;
  member = createMutex();
}

}  // namespace ovra
