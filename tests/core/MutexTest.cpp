#include "core/Mutex.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/CMutexLock.h"
#include "text/String.h"

namespace ovra {
namespace {

// Runs `body` on another thread and waits for it.
template <class F>
void onOtherThread(F body) {
  std::thread thread(body);
  thread.join();
}

TEST(MutexTest, LocalTryLockIsRecursiveAndNeverWaits) {
  P<IMutex> mutex = createMutex();
  ASSERT_TRUE(mutex->tryLock(0));
  EXPECT_TRUE(mutex->tryLock(0));  // recursive

  DWORD start = GetTickCount();
  bool other = true;
  onOtherThread([&] { other = mutex->tryLock(5000); });
  EXPECT_FALSE(other);
  EXPECT_LT(GetTickCount() - start, 4000u) << "tryLock of a local mutex waited";

  mutex->unlock();
  onOtherThread([&] { other = mutex->tryLock(0); });
  EXPECT_FALSE(other) << "one unlock of two released the lock";
  mutex->unlock();
  onOtherThread([&] {
    other = mutex->tryLock(0);
    if (other) mutex->unlock();
  });
  EXPECT_TRUE(other);
}

TEST(MutexTest, ScopedLockUnlocksWhenAnExceptionPasses) {
  P<IMutex> mutex = createMutex();
  try {
    CMutexLock lock(mutex);
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  bool other = false;
  onOtherThread([&] {
    other = mutex->tryLock(0);
    if (other) mutex->unlock();
  });
  EXPECT_TRUE(other);
}

String uniqueMutexName() {
  std::string name = "qbvntest-mutex-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount());
  return String::copyOf(name.c_str());
}

TEST(MutexTest, NamedMutexesOfOneNameExcludeEachOther) {
  String name = uniqueMutexName();
  P<IMutex> first = getMutexFactory()->createGlobalMutex(name);
  P<IMutex> second = getMutexFactory()->createGlobalMutex(name);

  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  auto worker = [&](P<IMutex> mutex) {
    for (int i = 0; i < 200; ++i) {
      CMutexLock lock(mutex);
      if (inside.fetch_add(1) != 0) ++overlaps;
      Sleep(0);
      inside.fetch_sub(1);
    }
  };
  std::thread a(worker, first);
  std::thread b(worker, second);
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);

  first->lock();
  bool other = true;
  onOtherThread([&] { other = second->tryLock(50); });
  EXPECT_FALSE(other) << "tryLock of a held named mutex succeeded";
  first->unlock();
}

TEST(MutexTest, AnAbandonedNamedMutexIsTakenOver) {
  String name = uniqueMutexName();
  P<IMutex> mutex = getMutexFactory()->createGlobalMutex(name);
  // The owning thread ends without unlocking.
  onOtherThread([&] { mutex->lock(); });
  EXPECT_TRUE(mutex->tryLock(1000));
  mutex->unlock();

  onOtherThread([&] { mutex->lock(); });
  EXPECT_NO_THROW(mutex->lock());
  mutex->unlock();
}

TEST(MutexTest, TheProcessWideObjectsAreMadeOnce) {
  P<IMutex>& lock = getGlobalMutex();
  EXPECT_EQ(&getGlobalMutex(), &lock);
  EXPECT_EQ(getGlobalMutex().get(), lock.get());
  EXPECT_NE(lock.get(), nullptr);
  EXPECT_EQ(&getMutexFactory(), &getMutexFactory());
}

}  // namespace
}  // namespace ovra
