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
  // The thread that runs the registry's teardown, 0 when none does.
  std::atomic<DWORD> teardownThread;
  // Serves the requests that come after the teardown; never released.
  std::atomic<CGlobalObjFactory*> lateRegistry;
};
InstanceBlock instance = {nullptr, {0, 0}, {0, 0}, false, 0, 0, nullptr};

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
  // The thread that runs the teardown still reaches the registry, so that a singleton's
  // destructor finds the singletons not yet released (see getTeardownHolderCell). The
  // teardown takes no lock, so no other thread may come near it.
  if (instance.teardownThread.load() == GetCurrentThreadId())
    return P<CGlobalObjFactory>(instance.registry);
  return P<CGlobalObjFactory>(getLateRegistry());
}

CGlobalObjFactory* CGlobalObjFactory::getLateRegistry() {
  CGlobalObjFactory* late = instance.lateRegistry.load();
  if (late) return late;
  win32::outputDebugString(
      L"ovra: a global object was requested after the teardown of the "
      L"registry of global objects; it will not be released.\n");
  // Without the process-wide lock, which may be gone by now; a thread that loses the
  // race gives its registry up.
  CGlobalObjFactory* made = new CGlobalObjFactory();
  if (instance.lateRegistry.compare_exchange_strong(late, made)) return made;
  made->release();
  return late;
}

void CGlobalObjFactory::releaseAtExit() {
  instance.ready[0].store(0);
  instance.ready[1].store(0);
  instance.destroyed[0].store(kDestroyed[0]);
  instance.destroyed[1].store(kDestroyed[1]);
  // The pointer itself stays; requests reach the registry through it only from the
  // thread that runs its teardown.
  instance.registry->release();
}

CGlobalObjFactory::IPtrHolder* CGlobalObjFactory::find(uintptr_t key) {
  auto it = holders.find(key);
  return it == holders.end() ? nullptr : it->second;
}

void* CGlobalObjFactory::getHolderCell(const void* key, HolderMaker makeHolder, Creator creator) {
  const uintptr_t k = reinterpret_cast<uintptr_t>(key);
  if (tearingDown) return getTeardownHolderCell(k, makeHolder, creator);
  {
    CMutexLock lock(mapLock);
    if (IPtrHolder* holder = find(k)) return holder->get();
  }

  CMutexLock creation(creationLock);
  // Only holders of the creation lock add keys, so this look-up needs no map lock.
  if (IPtrHolder* holder = find(k)) return holder->get();
  IPtrHolder* holder = make(k, makeHolder, creator);
  CMutexLock lock(mapLock);
  keep(k, holder);
  return holder->get();
}

void* CGlobalObjFactory::getTeardownHolderCell(uintptr_t k, HolderMaker makeHolder,
                                               Creator creator) {
  // Only the thread that runs the teardown comes here, and like the teardown it takes
  // no lock.
  auto it = holders.find(k);
  if (it == holders.end()) {
    // Never made before: the teardown releases it in turn.
    IPtrHolder* holder = make(k, makeHolder, creator);
    keep(k, holder);
    return holder->get();
  }
  if (it->second) return it->second->get();
  // Released by this teardown already. Made again here, it would be released again,
  // and its destructor could ask for it again, for ever: the late registry serves it.
  return getLateRegistry()->getHolderCell(reinterpret_cast<const void*>(k), makeHolder, creator);
}

CGlobalObjFactory::IPtrHolder* CGlobalObjFactory::make(uintptr_t k, HolderMaker makeHolder,
                                                       Creator creator) {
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
  return holder;
}

void CGlobalObjFactory::keep(uintptr_t k, IPtrHolder* holder) {
  try {
    creationOrder.push_back(holder);
    holders[k] = holder;
  } catch (...) {
    if (!creationOrder.empty() && creationOrder.back() == holder) creationOrder.pop_back();
    holder->destroy();
    throw;
  }
}

void CGlobalObjFactory::teardown() {
  // No lock is taken from here on: at process exit Windows has already ended the other
  // threads, and entering a lock that one of them held would end the process on the
  // spot, skipping every later destructor. Requests come only from this thread now.
  const bool isInstance = this == instance.registry;
  if (isInstance) instance.teardownThread.store(GetCurrentThreadId());
  tearingDown = true;
  // Last made, first released: a service goes before the services it used. A released
  // key stays in the map without its holder, so that a request made by a destructor
  // never finds a released object and never makes it again.
  while (!creationOrder.empty()) {
    IPtrHolder* holder = creationOrder.back();
    creationOrder.pop_back();
    for (auto& entry : holders) {
      if (entry.second != holder) continue;
      entry.second = nullptr;
      break;
    }
    holder->destroy();
  }
  holders.clear();
  if (isInstance) instance.teardownThread.store(0);
}

}  // namespace ovra
