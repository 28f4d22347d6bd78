#include "streams/stores/CValueStoreManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/object/CObject.h"
#include "streams/stores/CXmlValueStore.h"
#include "streams/uri/CURI.h"
#include "tests/streams/win32/DiskFiles.h"
#include "tests/support/TempFolder.h"
#include "text/String.h"

namespace ovra {
namespace {

// A factory that counts its calls and answers with a store, with null, or with an error.
class CScriptedFactory : public CObject, public virtual IValueStoreFactory {
public:
  enum Answer { kStore, kNull, kThrow };

  static P<CScriptedFactory> create(Answer answer, P<IValueStore> store = P<IValueStore>()) {
    return P<CScriptedFactory>::adopt(new CScriptedFactory(answer, std::move(store)));
  }

  P<IValueStore> openValueStore(const IURI& /*uri*/, int32_t mode) override {
    ++calls;
    lastMode = mode;
    if (answer == kThrow) throw CError(String("refused"), String(String::Null()));
    return answer == kStore ? store : P<IValueStore>();
  }

  Answer answer;
  P<IValueStore> store;
  int calls = 0;
  int32_t lastMode = -1;

private:
  CScriptedFactory(Answer answer, P<IValueStore> store) : answer(answer), store(std::move(store)) {}
};

class CValueStoreManagerTest : public ::testing::Test {
protected:
  // A store for the factories to hand out; its file is never written.
  P<IValueStore> someStore() {
    return CXmlValueStore::create(*disktest::uriOf(folder.path() + L"\\s.xml"), kValueStoreRead);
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

  failing->answer = CScriptedFactory::kNull;
  EXPECT_NE(manager->openValueStore(uri, kValueStoreRead), nullptr) << "the mutex is free again";
  EXPECT_EQ(later->calls, 1);
}

}  // namespace
}  // namespace ovra
