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

namespace ovra {
namespace {

// Counts its destructions, so that a lost or doubled release shows as a wrong count.
class CCounted : public CObject {
public:
  explicit CCounted(std::atomic<int>* destroyed) : destroyed(destroyed) {}
  ~CCounted() override { ++*destroyed; }

private:
  std::atomic<int>* destroyed;
};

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
  std::atomic<int> destroyed{0};
  int marker = 0;
  manager->setValue(slot, &marker);  // the thread has a record now
  P<CCounted> object = P<CCounted>::adopt(new CCounted(&destroyed));
  for (int32_t negative : {-1, -2, -2147483647 - 1}) {
    SCOPED_TRACE(negative);
    EXPECT_EQ(manager->getValue(negative), nullptr);
    EXPECT_EQ(manager->getObject(negative), nullptr);
    manager->setValue(negative, &destroyed);
    manager->setObject(negative, object.get());
    EXPECT_EQ(manager->getValue(negative), nullptr);
    EXPECT_EQ(manager->getObject(negative), nullptr);
    manager->freeSlot(negative);
  }
  EXPECT_EQ(object->getReferenceCount(), 1)
      << "a refused slot kept the object";
  EXPECT_EQ(manager->getValue(slot), &marker);
  EXPECT_EQ(manager->allocateSlot(), slot + 1);
}

TEST(CThreadLocalStorageTest, EachThreadKeepsItsOwnValuesAndObjects) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t slot = manager->allocateSlot();
  std::atomic<int> destroyed{0};
  std::atomic<int> wrong{0};
  std::atomic<int> arrived{0};
  const int kThreads = 5;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (manager->getValue(slot) != nullptr || manager->getObject(slot) != nullptr) ++wrong;
      manager->setValue(slot, reinterpret_cast<void*>(static_cast<intptr_t>(t + 1)));
      P<IBase> object = P<IBase>::adopt(new CCounted(&destroyed));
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
  EXPECT_EQ(destroyed.load(), 0);
  manager->freeSlot(slot);
  EXPECT_EQ(destroyed.load(), kThreads);
}

TEST(CThreadLocalStorageTest, ReleaseThreadDropsTheRecordAndItsObjects) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t first = manager->allocateSlot();
  std::atomic<int> destroyed{0};

  manager->setValue(first, &destroyed);
  // A slot made after the record: the record grows on the next set.
  const int32_t second = manager->allocateSlot();
  manager->setObject(second, P<IBase>::adopt(new CCounted(&destroyed)).get());
  EXPECT_EQ(manager->getValue(first), &destroyed);

  manager->releaseThread(CThreadLocalStorageManager::kCallingThread);
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(manager->getValue(first), nullptr);
  EXPECT_EQ(manager->getObject(second), nullptr);
  // The thread starts afresh.
  manager->setValue(second, &destroyed);
  EXPECT_EQ(manager->getValue(second), &destroyed);

  // The record of an ended thread, dropped by its id from another thread.
  DWORD endedId = 0;
  onNewThread([&] {
    endedId = GetCurrentThreadId();
    manager->setObject(first, P<IBase>::adopt(new CCounted(&destroyed)).get());
  });
  EXPECT_EQ(destroyed.load(), 1);
  manager->releaseThread(endedId);
  EXPECT_EQ(destroyed.load(), 2);
  manager->releaseThread(endedId);
  EXPECT_EQ(destroyed.load(), 2);
  EXPECT_EQ(manager->getValue(second), &destroyed) << "another thread's record was dropped";
}

TEST(CThreadLocalStorageTest, TheManagerReleasesEveryThreadsObjectsWhenItGoes) {
  std::atomic<int> destroyed{0};
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t first = manager->allocateSlot();
  const int32_t second = manager->allocateSlot();
  manager->setObject(second, P<IBase>::adopt(new CCounted(&destroyed)).get());
  onNewThread([&] {
    manager->setObject(first, P<IBase>::adopt(new CCounted(&destroyed)).get());
    manager->setObject(second, P<IBase>::adopt(new CCounted(&destroyed)).get());
  });
  EXPECT_EQ(destroyed.load(), 0);
  manager = nullptr;
  EXPECT_EQ(destroyed.load(), 3);
}

TEST(CThreadLocalStorageTest, ReplacingAnObjectReleasesTheOldOne) {
  P<CThreadLocalStorageManager> manager = CThreadLocalStorageManager::create();
  const int32_t slot = manager->allocateSlot();
  std::atomic<int> destroyed{0};
  onNewThread([&] {
    manager->setObject(slot, P<IBase>::adopt(new CCounted(&destroyed)).get());
    manager->setObject(slot, P<IBase>::adopt(new CCounted(&destroyed)).get());
    EXPECT_EQ(destroyed.load(), 1);
    manager->setObject(slot, nullptr);
    EXPECT_EQ(destroyed.load(), 2);
  });
}

TEST(CThreadLocalStorageTest, SlotObjectsUseTheGlobalManager) {
  std::atomic<int> destroyed{0};
  P<CThreadLocalStorage> a = CThreadLocalStorage::create();
  {
    P<CThreadLocalStorage> b = CThreadLocalStorage::create();
    a->setValue(&destroyed);
    b->setObject(P<IBase>::adopt(new CCounted(&destroyed)).get());
    EXPECT_EQ(a->getValue(), &destroyed);
    EXPECT_EQ(b->getValue(), nullptr);
    EXPECT_NE(b->getObject(), nullptr);
    onNewThread([&] { EXPECT_EQ(a->getValue(), nullptr); });
  }
  EXPECT_EQ(destroyed.load(), 1) << "the slot's objects go with the slot";
  EXPECT_EQ(a->getValue(), &destroyed);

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
