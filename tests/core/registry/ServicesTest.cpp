#include "core/registry/Services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/registry/CGlobalObjFactory.h"
#include "core/sync/CThreadLocalStorage.h"
#include "core/sync/CThreadLocalStorageManager.h"
#include "core/sync/ISimpleThreadLocalStorageFactory.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/IFileTypesManager.h"
#include "win32/filesystem/IIconFactory.h"
#include "win32/system/ISignalFactory.h"
#include "win32/system/ISystem.h"
#include "win32/system/IThreadManager.h"
#include "win32/system/ITimeManager.h"

namespace ovra {
namespace {

// What an accessor gave: the address of the kept pointer and the object.
struct Kept {
  const void* cell;
  const IBase* object;
  bool operator==(const Kept& other) const {
    return cell == other.cell && object == other.object;
  }
};

template <class T, P<T>& (*accessor)()>
Kept ask() {
  P<T>& kept = accessor();
  return Kept{&kept, kept.get()};
}

const std::vector<Kept (*)()>& accessors() {
  static const std::vector<Kept (*)()> all = {
      &ask<ISystem, &getSystem>,
      &ask<IPathes, &getPathes>,
      &ask<ITimeManager, &getTimeManager>,
      &ask<IThreadManager, &getThreadManager>,
      &ask<IFileSystemManager, &getFileSystemManager>,
      &ask<IFileTypesManager, &getFileTypesManager>,
      &ask<IIconFactory, &getIconFactory>,
      &ask<ISignalFactory, &getSignalFactory>,
      &ask<ISimpleThreadLocalStorageFactory, &getSimpleThreadLocalStorageFactory>,
      &ask<CThreadLocalStorageManager, &getThreadLocalStorageManager>,
      &ask<CThreadLocalStorage, &getThreadLocalStorage>,
  };
  return all;
}

// First in the file, so that every service is still missing when the threads start.
TEST(ServicesTest, ThreadsRacingForTheFirstUseGetOneObject) {
  const size_t kThreads = 6;
  std::vector<std::vector<Kept>> seen(kThreads);
  std::atomic<size_t> ready{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      // Each thread asks in another order, so that creators run under contention.
      const auto& all = accessors();
      seen[t].resize(all.size(), Kept{nullptr, nullptr});
      for (size_t i = 0; i < all.size(); ++i) {
        const size_t k = (i + t) % all.size();
        seen[t][k] = all[k]();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Kept& kept : seen[0]) EXPECT_NE(kept.object, nullptr);
  for (size_t t = 1; t < kThreads; ++t) EXPECT_TRUE(seen[t] == seen[0]) << "thread " << t;
}

TEST(ServicesTest, EachAccessorKeepsOneObject) {
  for (const auto& accessor : accessors()) {
    const Kept first = accessor();
    EXPECT_NE(first.object, nullptr);
    EXPECT_TRUE(accessor() == first);
  }
}

char selfKey;
char middleKey;
P<CObject> createSelfThroughMiddle();
P<CObject> createMiddle() {
  getGlobalObject<CObject>(&selfKey, &createSelfThroughMiddle);
  return P<CObject>::adopt(new CObject());
}
P<CObject> createSelfThroughMiddle() {
  getGlobalObject<CObject>(&middleKey, &createMiddle);
  return P<CObject>::adopt(new CObject());
}

TEST(ServicesTest, ACreatorThatAsksForItselfThroughAnotherGetsAnError) {
  EXPECT_THROW(getGlobalObject<CObject>(&selfKey, &createSelfThroughMiddle), std::logic_error);
  // Nothing of the cycle was kept: asking again runs into it again.
  EXPECT_THROW(getGlobalObject<CObject>(&middleKey, &createMiddle), std::logic_error);
}

}  // namespace
}  // namespace ovra
