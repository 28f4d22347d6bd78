#include "core/registry/CGlobalObjFactory.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "core/registry/StartUpGlobals.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/IMutex.h"
#include "core/sync/IMutexFactory.h"
#include "core/sync/Mutex.h"
#include "core/win32/outputDebugString.h"

namespace ovra {

namespace {

constexpr uint32_t kReady[2] = {0x3D92A405u, 0x73DF5089u};
constexpr uint32_t kDestroyed[2] = {0x4EA3B516u, 0x84E0619Au};

// Constant-initialised, so it is valid before any dynamic initialiser runs, and without a
// destructor of its own: the registry is released by the exit-time function below.
struct InstanceBlock {
  CGlobalObjFactory* registry;
  std::atomic<uint32_t> ready[2];
  std::atomic<uint32_t> destroyed[2];
  std::atomic<bool> made;
  // The thread that is making the registry, 0 when none is.
  std::atomic<DWORD> makingThread;
  // Set while the exit-time release runs the registry's teardown.
  std::atomic<bool> tearingDown;
  // Serves the requests that come after the teardown; never released.
  std::atomic<CGlobalObjFactory*> lateRegistry;
};
InstanceBlock instance = {nullptr, {0, 0}, {0, 0}, false, 0, false, nullptr};

bool isReady() {
  return instance.ready[0].load(std::memory_order_acquire) == kReady[0] &&
         instance.ready[1].load(std::memory_order_acquire) == kReady[1];
}

bool isDestroyed() {
  return instance.destroyed[0].load(std::memory_order_acquire) == kDestroyed[0] &&
         instance.destroyed[1].load(std::memory_order_acquire) == kDestroyed[1];
}

}  // namespace

CGlobalObjFactory::CGlobalObjFactory() {
  mutexFactory = createMutexFactory();
  creationLock = mutexFactory->createMutex();
  mapLock = mutexFactory->createMutex();
}

CGlobalObjFactory::~CGlobalObjFactory() {
  teardown();
  creationLock.reset();
  mutexFactory.reset();
  mapLock.reset();
}

void CGlobalObjFactory::makeInstance() {
  {
    CMutexLock lock(getGlobalMutex());
    if (instance.made.load()) return;
    instance.makingThread.store(GetCurrentThreadId());
    instance.made.store(true);
    instance.ready[0].store(0);
    instance.ready[1].store(0);
    try {
      instance.registry = new CGlobalObjFactory();
    } catch (...) {
      // A later request tries again rather than waiting for an attempt nobody makes.
      instance.made.store(false);
      instance.makingThread.store(0);
      throw;
    }
    instance.makingThread.store(0);
    instance.ready[0].store(kReady[0], std::memory_order_release);
    instance.ready[1].store(kReady[1], std::memory_order_release);
  }
  // The registry is usually made while start-up makes the window-class name; its
  // teardown must still run before the start-up globals are released.
  atExitBeforeStartUpGlobals(&releaseAtExit);
}

P<CGlobalObjFactory> CGlobalObjFactory::getInstance() {
  for (;;) {
    if (isReady()) return P<CGlobalObjFactory>(instance.registry);
    if (isDestroyed()) return getInstanceAfterTeardown();
    if (!instance.made.load()) {
      makeInstance();
    } else if (instance.makingThread.load() == GetCurrentThreadId()) {
      // Waiting here would wait for ever, for this very thread.
      throw std::logic_error(
          "the registry of global objects was asked for while it was being made");
    } else {
      Sleep(1);  // another thread is making it
    }
  }
}

P<CGlobalObjFactory> CGlobalObjFactory::getInstanceAfterTeardown() {
  // While the teardown runs the registry is still whole: a request from a singleton's
  // destructor finds the singletons not yet released, and what it makes anew is
  // appended to the creation order and released by the same teardown.
  if (instance.tearingDown.load()) return P<CGlobalObjFactory>(instance.registry);
  CGlobalObjFactory* late = instance.lateRegistry.load();
  if (!late) {
    win32::outputDebugString(L"ovra: a global object was requested after the teardown of the "
                            L"registry of global objects; it will not be released.\n");
    // Without the process-wide lock, which may be gone by now; a thread that loses the
    // race gives its registry up.
    CGlobalObjFactory* made = new CGlobalObjFactory();
    if (instance.lateRegistry.compare_exchange_strong(late, made))
      late = made;
    else
      made->release();
  }
  return P<CGlobalObjFactory>(late);
}

void CGlobalObjFactory::releaseAtExit() {
  instance.ready[0].store(0);
  instance.ready[1].store(0);
  instance.destroyed[0].store(kDestroyed[0]);
  instance.destroyed[1].store(kDestroyed[1]);
  // The pointer itself stays; requests reach the registry through it only while its
  // destructor runs the teardown.
  instance.tearingDown.store(true);
  instance.registry->release();
  instance.tearingDown.store(false);
}

CGlobalObjFactory::IPtrHolder* CGlobalObjFactory::find(uintptr_t key) {
  auto it = holders.find(key);
  return it == holders.end() ? nullptr : it->second;
}

void* CGlobalObjFactory::getHolderCell(const void* key, HolderMaker makeHolder,
                                       Creator creator) {
  const uintptr_t k = reinterpret_cast<uintptr_t>(key);
  {
    CMutexLock lock(mapLock);
    if (IPtrHolder* holder = find(k)) return holder->get();
  }

  CMutexLock creation(creationLock);
  // Only holders of the creation lock add keys, so this look-up needs no map lock.
  if (IPtrHolder* holder = find(k)) return holder->get();
  // The creation lock is recursive: without this test a creator that needs its own
  // singleton would call itself until the stack runs out.
  if (!creating.insert(k).second)
    throw std::logic_error("a global object was requested again while it was being created");

  IPtrHolder* holder;
  try {
    holder = makeHolder(creator);
  } catch (...) {
    creating.erase(k);
    throw;
  }
  creating.erase(k);

  CMutexLock lock(mapLock);
  try {
    creationOrder.push_back(holder);
    holders[k] = holder;
  } catch (...) {
    if (!creationOrder.empty() && creationOrder.back() == holder) creationOrder.pop_back();
    holder->destroy();
    throw;
  }
  return find(k)->get();
}

void CGlobalObjFactory::teardown() {
  // Last made, first released: a service goes before the services it used. Each holder
  // leaves the map before its singleton goes, so that a request made by a destructor
  // never finds a released object; what such a request makes anew is released in turn.
  for (;;) {
    IPtrHolder* holder = nullptr;
    {
      CMutexLock lock(mapLock);
      if (creationOrder.empty()) break;
      holder = creationOrder.back();
      creationOrder.pop_back();
      for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (it->second != holder) continue;
        holders.erase(it);
        break;
      }
    }
    holder->destroy();
  }
  CMutexLock lock(mapLock);
  holders.clear();
}

}  // namespace ovra
