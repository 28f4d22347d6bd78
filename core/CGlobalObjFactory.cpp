#include "core/CGlobalObjFactory.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "core/CMutexLock.h"
#include "core/IMutex.h"
#include "core/IMutexFactory.h"
#include "core/Mutex.h"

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
};
InstanceBlock instance = {nullptr, {0, 0}, {0, 0}, false};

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
    instance.made.store(true);
    instance.ready[0].store(0);
    instance.ready[1].store(0);
    try {
      instance.registry = new CGlobalObjFactory();
    } catch (...) {
      // A later request tries again rather than waiting for an attempt nobody makes.
      instance.made.store(false);
      throw;
    }
    instance.ready[0].store(kReady[0], std::memory_order_release);
    instance.ready[1].store(kReady[1], std::memory_order_release);
  }
  std::atexit(&releaseAtExit);
}

P<CGlobalObjFactory> CGlobalObjFactory::getInstance() {
  for (;;) {
    if (isReady()) return P<CGlobalObjFactory>(instance.registry);
    if (isDestroyed())
      throw std::logic_error("the registry of global objects was asked for after its teardown");
    if (!instance.made.load())
      makeInstance();
    else
      Sleep(1);  // another thread is making it
  }
}

void CGlobalObjFactory::releaseAtExit() {
  instance.ready[0].store(0);
  instance.ready[1].store(0);
  instance.destroyed[0].store(kDestroyed[0]);
  instance.destroyed[1].store(kDestroyed[1]);
  // The pointer itself stays: nothing may reach the registry through it any more.
  instance.registry->release();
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
  // Last made, first released: a service goes before the services it used.
  while (!creationOrder.empty()) {
    IPtrHolder* holder = creationOrder.back();
    creationOrder.pop_back();
    holder->destroy();
  }
  holders.clear();
}

}  // namespace ovra
