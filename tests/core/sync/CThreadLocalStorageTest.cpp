#include "core/sync/CThreadLocalStorage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorageManager.h"
#include "core/sync/ISimpleThreadLocalStorage.h"
#include "core/sync/ISimpleThreadLocalStorageFactory.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::LifeCounter;

template <class F>
void onNewThread(F body) {
  std::thread thread(body);
  thread.join();
}

TEST(CThreadLocalStorageTest, FreedSlotsComeBackOnlyFromTheTop) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  EXPECT_EQ(manager->allocateSlot(), 0);
  EXPECT_EQ(manager->allocateSlot(), 1);
  EXPECT_EQ(manager->allocateSlot(), 2);
  manager->freeSlot(1);
  EXPECT_EQ(manager->allocateSlot(), 3);
  manager->freeSlot(3);
  manager->freeSlot(2);  // the counter falls back over 2 and the freed 1
  EXPECT_EQ(manager->allocateSlot(), 1);
  EXPECT_EQ(manager->allocateSlot(), 2);
}

// A slot below 0 has no entry in any record: it is refused, as a slot past a record's
// end is, rather than reaching memory before the entries.
TEST(CThreadLocalStorageTest, NegativeSlotsAreRefused) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t slot = manager->allocateSlot();
  LifeCounter lives;
  int marker = 0;
  manager->setValue(slot, &marker);  // the thread has a record now
  P<CCounted> object = CCounted::create(&lives);
  for (int32_t negative : {-1, -2, -2147483647 - 1}) {
    SCOPED_TRACE(negative);
    EXPECT_EQ(manager->getValue(negative), nullptr);
    EXPECT_EQ(manager->getObject(negative), nullptr);
    manager->setValue(negative, &marker);
    manager->setObject(negative, object.get());
    EXPECT_EQ(manager->getValue(negative), nullptr);
    EXPECT_EQ(manager->getObject(negative), nullptr);
    manager->freeSlot(negative);
  }
  EXPECT_EQ(object->getReferenceCount(), 1) << "a refused slot kept the object";
  EXPECT_EQ(manager->getValue(slot), &marker);
  EXPECT_EQ(manager->allocateSlot(), slot + 1);
}

TEST(CThreadLocalStorageTest, EachThreadKeepsItsOwnValuesAndObjects) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t slot = manager->allocateSlot();
  LifeCounter lives;
  std::atomic<int> wrong{0};
  std::atomic<int> arrived{0};
  const int kThreads = 5;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (manager->getValue(slot) != nullptr || manager->getObject(slot) != nullptr) ++wrong;
      manager->setValue(slot, reinterpret_cast<void*>(static_cast<intptr_t>(t + 1)));
      P<IBase> object = CCounted::create(&lives);
      manager->setObject(slot, object.get());
      // All threads hold their values at the same time before any reads them back.
      ++arrived;
      while (arrived.load() < kThreads) std::this_thread::yield();
      if (manager->getValue(slot) != reinterpret_cast<void*>(static_cast<intptr_t>(t + 1)) ||
          manager->getObject(slot) != object.get())
        ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(manager->getValue(slot), nullptr) << "the main thread set nothing";
  // The ended threads were not started by the thread manager: their records stay, and
  // freeing the slot releases what each of them kept in it.
  EXPECT_EQ(lives.destroyed(), 0);
  manager->freeSlot(slot);
  EXPECT_EQ(lives.destroyed(), kThreads);
}

TEST(CThreadLocalStorageTest, ReleaseThreadDropsTheRecordAndItsObjects) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t first = manager->allocateSlot();
  LifeCounter lives;

  manager->setValue(first, &lives);
  // A slot made after the record: the record grows on the next set.
  const int32_t second = manager->allocateSlot();
  manager->setObject(second, CCounted::create(&lives).get());
  EXPECT_EQ(manager->getValue(first), &lives);

  manager->releaseThread(CThreadLocalStorageManager::kCallingThread);
  EXPECT_EQ(lives.destroyed(), 1);
  EXPECT_EQ(manager->getValue(first), nullptr);
  EXPECT_EQ(manager->getObject(second), nullptr);
  // The thread starts afresh.
  manager->setValue(second, &lives);
  EXPECT_EQ(manager->getValue(second), &lives);

  // The record of an ended thread, dropped by its id from another thread.
  DWORD endedId = 0;
  onNewThread([&] {
    endedId = GetCurrentThreadId();
    manager->setObject(first, CCounted::create(&lives).get());
  });
  EXPECT_EQ(lives.destroyed(), 1);
  manager->releaseThread(endedId);
  EXPECT_EQ(lives.destroyed(), 2);
  manager->releaseThread(endedId);
  EXPECT_EQ(lives.destroyed(), 2);
  EXPECT_EQ(manager->getValue(second), &lives) << "another thread's record was dropped";
}

TEST(CThreadLocalStorageTest, TheManagerReleasesEveryThreadsObjectsWhenItGoes) {
  LifeCounter lives;
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t first = manager->allocateSlot();
  const int32_t second = manager->allocateSlot();
  manager->setObject(second, CCounted::create(&lives).get());
  onNewThread([&] {
    manager->setObject(first, CCounted::create(&lives).get());
    manager->setObject(second, CCounted::create(&lives).get());
  });
  EXPECT_EQ(lives.destroyed(), 0);
  manager = nullptr;
  EXPECT_EQ(lives.destroyed(), 3);
}

TEST(CThreadLocalStorageTest, ReplacingAnObjectReleasesTheOldOne) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t slot = manager->allocateSlot();
  LifeCounter lives;
  onNewThread([&] {
    manager->setObject(slot, CCounted::create(&lives).get());
    manager->setObject(slot, CCounted::create(&lives).get());
    EXPECT_EQ(lives.destroyed(), 1);
    manager->setObject(slot, nullptr);
    EXPECT_EQ(lives.destroyed(), 2);
  });
}

TEST(CThreadLocalStorageTest, SlotObjectsUseTheGlobalManager) {
  LifeCounter lives;
  P<CThreadLocalStorage> a = CThreadLocalStorage::create();
  {
    P<CThreadLocalStorage> b = CThreadLocalStorage::create();
    a->setValue(&lives);
    b->setObject(CCounted::create(&lives).get());
    EXPECT_EQ(a->getValue(), &lives);
    EXPECT_EQ(b->getValue(), nullptr);
    EXPECT_NE(b->getObject(), nullptr);
    onNewThread([&] { EXPECT_EQ(a->getValue(), nullptr); });
  }
  EXPECT_EQ(lives.destroyed(), 1) << "the slot's objects go with the slot";
  EXPECT_EQ(a->getValue(), &lives);

  P<CThreadLocalStorage>& exceptions = getThreadLocalStorage();
  EXPECT_EQ(&getThreadLocalStorage(), &exceptions);
  EXPECT_NE(exceptions.get(), nullptr);
}

TEST(CThreadLocalStorageTest, ReadingANativeSlotKeepsTheLastError) {
  P<ISimpleThreadLocalStorage> native = getSimpleThreadLocalStorageFactory()->create();
  int value = 0;
  native->set(&value);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(native->get(), &value);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  onNewThread([&] { EXPECT_EQ(native->get(), nullptr); });
}

}  // namespace
}  // namespace ovra
