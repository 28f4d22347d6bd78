#include "streams/stores/CValueStoreManager.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/object/CObject.h"
#include "streams/stores/CXmlValueStore.h"
#include "streams/uri/CURI.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "text/String.h"

namespace ovra {
namespace {

// A factory that counts its calls and answers with a store, with null, or with an error;
// `onAsk` (may be empty) runs before it answers.
class CScriptedFactory : public CObject, public virtual IValueStoreFactory {
public:
  enum Answer { kStore, kNull, kThrow };

  static P<CScriptedFactory> create(Answer answer, P<IValueStore> store = P<IValueStore>()) {
    return P<CScriptedFactory>::adopt(new CScriptedFactory(answer, std::move(store)));
  }

  P<IValueStore> openValueStore(const IURI& /*uri*/, int32_t mode) override {
    ++calls;
    lastMode = mode;
    if (onAsk) onAsk();
    if (answer == kThrow) throw CError(String("refused"), String(String::Null()));
    return answer == kStore ? store : P<IValueStore>();
  }

  Answer answer;
  P<IValueStore> store;
  std::atomic<int> calls{0};
  int32_t lastMode = -1;
  std::function<void()> onAsk;

private:
  CScriptedFactory(Answer answer, P<IValueStore> store) : answer(answer), store(std::move(store)) {}
};

// Whether an open through the manager, on a thread of its own, comes back within ten
// seconds with a store: it cannot while another thread holds the manager's mutex. A
// thread that does not come back stays blocked, and holds what it uses.
bool opensOnAnotherThread(const P<CValueStoreManager>& manager, const IURI& uri) {
  struct Probe {
    P<CValueStoreManager> manager;
    P<IURI> uri;
    std::promise<bool> opened;
  };
  auto probe = std::make_shared<Probe>();
  probe->manager = manager;
  probe->uri = uri.clone();
  std::future<bool> opened = probe->opened.get_future();
  std::thread([probe] {
    try {
      probe->opened.set_value(probe->manager->openValueStore(*probe->uri, kValueStoreRead) !=
                              nullptr);
    } catch (...) {
      probe->opened.set_value(false);
    }
  }).detach();
  return opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready && opened.get();
}

class CValueStoreManagerTest : public ::testing::Test {
protected:
  // A store for the factories to hand out; its file is never written.
  P<IValueStore> someStore() {
    return CXmlValueStore::create(*testsupport::uriOf(folder.path() + L"\\s.xml"), kValueStoreRead);
  }

  testsupport::TempFolder folder;
  const CURI uri{String(L"test:anything")};
  P<CValueStoreManager> manager = CValueStoreManager::create();
};

TEST_F(CValueStoreManagerTest, FactoriesAreAskedInTheOrderOfRegistration) {
  EXPECT_EQ(manager->openValueStore(uri, kValueStoreRead), nullptr) << "no factory";

  P<IValueStore> firstStore = someStore();
  P<IValueStore> secondStore = someStore();
  P<CScriptedFactory> declining = CScriptedFactory::create(CScriptedFactory::kNull);
  P<CScriptedFactory> first = CScriptedFactory::create(CScriptedFactory::kStore, firstStore);
  P<CScriptedFactory> second = CScriptedFactory::create(CScriptedFactory::kStore, secondStore);
  manager->addFactory(declining.get());
  manager->addFactory(first.get());
  manager->addFactory(second.get());
  ASSERT_EQ(manager->getFactoryCount(), 3);
  EXPECT_EQ(manager->getFactoryAt(1).get(), static_cast<IValueStoreFactory*>(first.get()));
  EXPECT_EQ(manager->getFactoryAt(3), nullptr);

  EXPECT_EQ(manager->openValueStore(uri, kValueStoreReadWrite).get(), firstStore.get());
  EXPECT_EQ(declining->calls, 1);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(first->lastMode, kValueStoreReadWrite);
  EXPECT_EQ(second->calls, 0) << "the search ends at the first store";

  manager->removeFactory(first.get());
  P<CScriptedFactory> stranger = CScriptedFactory::create(CScriptedFactory::kStore);
  manager->removeFactory(stranger.get());
  EXPECT_EQ(manager->getFactoryCount(), 2);
  EXPECT_EQ(manager->openValueStore(uri, kValueStoreRead).get(), secondStore.get());
  EXPECT_EQ(first->calls, 1);

  EXPECT_THROW(manager->addFactory(nullptr), CInvalidArgError);
}

TEST_F(CValueStoreManagerTest, AFactorysErrorEndsTheSearchAndLeavesTheManagerUsable) {
  P<CScriptedFactory> failing = CScriptedFactory::create(CScriptedFactory::kThrow);
  P<CScriptedFactory> later = CScriptedFactory::create(CScriptedFactory::kStore, someStore());
  manager->addFactory(failing.get());
  manager->addFactory(later.get());
  EXPECT_THROW(manager->openValueStore(uri, kValueStoreRead), CError);
  EXPECT_EQ(later->calls, 0);
  EXPECT_EQ(manager->getFactoryCount(), 2);

  // The mutex is recursive: only another thread shows that the error let it go.
  failing->answer = CScriptedFactory::kNull;
  EXPECT_TRUE(opensOnAnotherThread(manager, uri)) << "the mutex is free again";
  EXPECT_EQ(later->calls, 1);
}

// Opens through one manager run one at a time: the factory, which counts the callers
// inside it and stays a millisecond for another to come in, never sees two. The threads
// start their rounds together.
TEST_F(CValueStoreManagerTest, OpensThroughOneManagerRunOneAtATime) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  P<CScriptedFactory> counting = CScriptedFactory::create(CScriptedFactory::kStore, someStore());
  counting->onAsk = [&] {
    const int now = ++inside;
    if (now > most) most = now;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (inside.load() == now && std::chrono::steady_clock::now() < until) SwitchToThread();
    --inside;
  };
  manager->addFactory(counting.get());
  std::atomic<bool> go{false};
  std::atomic<int> served{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go) SwitchToThread();
      for (int i = 0; i < kRounds; ++i) {
        if (manager->openValueStore(uri, kValueStoreRead)) ++served;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(served.load(), kThreads * kRounds);
  EXPECT_EQ(counting->calls.load(), kThreads * kRounds);
}

}  // namespace
}  // namespace ovra
