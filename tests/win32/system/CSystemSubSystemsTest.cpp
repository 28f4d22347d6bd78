#include "win32/system/CSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/collections/IEnum.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CNoSuchObjectError.h"
#include "core/errors/IStringLocalizer.h"
#include "core/registry/Services.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "tests/support/LocalizerGuard.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::CCounted;
using testsupport::LifeCounter;

std::vector<IBase*> drain(const P<IEnum>& e) {
  std::vector<IBase*> out;
  while (e->hasMore()) out.push_back(e->next().get());
  return out;
}

class CSystemSubSystemsTest : public ::testing::Test {
protected:
  const String kAll = String(String::Null());
  const String net = String(L"Net");
  P<CSystem> system = CSystem::create();
  P<CCounted> a = CCounted::create();
  P<CCounted> b = CCounted::create();
  P<CCounted> c = CCounted::create();
};

TEST_F(CSystemSubSystemsTest, TheOldestRegistrationIsFoundUntilItIsRemoved) {
  system->registerSubSystem(net, a.get());
  system->registerSubSystem(net, b.get());
  EXPECT_EQ(system->findSubSystem(net).get(), a.get());
  EXPECT_EQ(system->getSubSystem(net).get(), a.get());
  EXPECT_EQ(drain(system->enumSubSystems(net)), (std::vector<IBase*>{a.get(), b.get()}));
  EXPECT_TRUE(system->unregisterSubSystem(net, a.get()));
  EXPECT_EQ(system->findSubSystem(net).get(), b.get());
  EXPECT_TRUE(system->unregisterSubSystem(net, b.get()));
  EXPECT_EQ(system->findSubSystem(net), nullptr);
  EXPECT_TRUE(drain(system->enumSubSystems(net)).empty());
  EXPECT_FALSE(system->unregisterSubSystem(net, b.get()));
  EXPECT_FALSE(system->unregisterSubSystem(String(L"never"), b.get()));
}

TEST_F(CSystemSubSystemsTest, AMissingTypeRaisesTheNoSubSystemError) {
  testsupport::LocalizerGuard localizer;
  for (const String& type : {String(L"Net"), String(L"")}) {
    try {
      system->getSubSystem(type);
      ADD_FAILURE() << "found a sub-system";
    } catch (const CNoSuchObjectError& e) {
      EXPECT_EQ(testsupport::wide(e.getDescription()),
                L"No sub system of type " + testsupport::wide(type) + L" was found.");
    }
  }
  system->registerSubSystem(String(L"net"), a.get());
  EXPECT_THROW(system->getSubSystem(net), CNoSuchObjectError) << "types are case-sensitive";

  getStringLocalizer()->set(String("ovra.win32.CSystem.NoSuchSubSystem"),
                            String(L"Kein Teilsystem %TYPE% (%TYPE%)"));
  try {
    system->getSubSystem(net);
    ADD_FAILURE() << "found a sub-system";
  } catch (const CNoSuchObjectError& e) {
    EXPECT_EQ(testsupport::wide(e.getDescription()), L"Kein Teilsystem Net (Net)");
  }
}

TEST_F(CSystemSubSystemsTest, EachRegistrationIsAnEntryOfItsOwn) {
  system->registerSubSystem(net, a.get());
  system->registerSubSystem(net, a.get());
  system->registerSubSystem(String(L"Disk"), a.get());
  EXPECT_EQ(a->getReferenceCount(), 4);
  EXPECT_TRUE(system->unregisterSubSystem(net, a.get()));
  EXPECT_EQ(drain(system->enumSubSystems(net)), std::vector<IBase*>{a.get()});

  // The null type: one entry out of every type.
  system->registerSubSystem(net, b.get());
  EXPECT_TRUE(system->unregisterSubSystem(kAll, a.get()));
  EXPECT_EQ(drain(system->enumSubSystems(net)), std::vector<IBase*>{b.get()});
  EXPECT_TRUE(drain(system->enumSubSystems(String(L"Disk"))).empty());
  EXPECT_FALSE(system->unregisterSubSystem(kAll, a.get()));
  EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(CSystemSubSystemsTest, TypesThatDifferInCaseAreDifferentTypes) {
  system->registerSubSystem(String(L"Net"), a.get());
  system->registerSubSystem(String(L"NET"), b.get());
  EXPECT_EQ(system->findSubSystem(String(L"Net")).get(), a.get());
  EXPECT_EQ(system->findSubSystem(String(L"NET")).get(), b.get());
  EXPECT_EQ(system->findSubSystem(String(L"net")), nullptr);
  EXPECT_FALSE(system->unregisterSubSystem(String(L"net"), a.get()));
  EXPECT_TRUE(system->unregisterSubSystem(String(L"NET"), b.get()));
  EXPECT_EQ(system->findSubSystem(String(L"Net")).get(), a.get());
}

TEST_F(CSystemSubSystemsTest, TheNullTypeReadsEveryType) {
  EXPECT_EQ(system->findSubSystem(kAll), nullptr);
  EXPECT_THROW(system->getSubSystem(kAll), CNoSuchObjectError);
  // A type whose partition ran empty stays, and is passed over.
  system->registerSubSystem(String(L"Gone"), c.get());
  system->unregisterSubSystem(String(L"Gone"), c.get());
  system->registerSubSystem(String(L"One"), a.get());
  system->registerSubSystem(String(L"Two"), b.get());
  system->registerSubSystem(String(L"One"), c.get());
  const std::vector<IBase*> all = drain(system->enumSubSystems(kAll));
  ASSERT_EQ(all.size(), 3u);
  // Each type's entries in order, the types in the registry's order.
  const std::vector<IBase*> one = {a.get(), c.get()};
  const std::vector<IBase*> two = {b.get()};
  std::vector<IBase*> oneThenTwo = one;
  oneThenTwo.insert(oneThenTwo.end(), two.begin(), two.end());
  std::vector<IBase*> twoThenOne = two;
  twoThenOne.insert(twoThenOne.end(), one.begin(), one.end());
  EXPECT_TRUE(all == oneThenTwo || all == twoThenOne);
  EXPECT_EQ(system->findSubSystem(kAll).get(), all.front());
  EXPECT_EQ(system->getSubSystem(kAll).get(), all.front());
}

TEST_F(CSystemSubSystemsTest, RegisteringNeedsAType) {
  EXPECT_THROW(system->registerSubSystem(kAll, a.get()), CInvalidArgError);
  EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(CSystemSubSystemsTest, AnEnumerationIsTheRegistrationsAtItsMaking) {
  system->registerSubSystem(net, a.get());
  system->registerSubSystem(net, b.get());
  P<IEnum> before = system->enumSubSystems(net);
  P<IEnum> all = system->enumSubSystems(kAll);
  system->unregisterSubSystem(net, a.get());
  system->unregisterSubSystem(net, b.get());
  system->registerSubSystem(net, c.get());
  EXPECT_EQ(drain(before), (std::vector<IBase*>{a.get(), b.get()}));
  EXPECT_EQ(drain(all), (std::vector<IBase*>{a.get(), b.get()}));
}

// Threads register and remove objects while another walks the registry: each walk
// sees only whole, known objects, and in the end every reference is back. Without the
// lock the registry's arrays break under this.
TEST_F(CSystemSubSystemsTest, WalksStayWholeWhileOtherThreadsChangeTheRegistry) {
  constexpr int kThreads = 2;
  constexpr int kRounds = 300;
  constexpr int kObjects = 4;
  LifeCounter lives;
  std::vector<P<CCounted>> objects;
  for (int i = 0; i < kThreads * kObjects; ++i) objects.push_back(CCounted::create(&lives));
  std::atomic<int> finished{0};
  std::vector<std::thread> changers;
  for (int t = 0; t < kThreads; ++t) {
    changers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kObjects; ++i)
          system->registerSubSystem(net, objects[t * kObjects + i].get());
        for (int i = 0; i < kObjects; ++i)
          system->unregisterSubSystem(net, objects[t * kObjects + i].get());
      }
      ++finished;
    });
  }
  int walks = 0;
  int wrong = 0;
  while (finished < kThreads) {
    P<IEnum> walk = system->enumSubSystems(walks % 2 ? net : kAll);
    const int count = walk->count();
    int seen = 0;
    while (walk->hasMore()) {
      IBase* element = walk->next().get();
      bool known = false;
      for (const P<CCounted>& object : objects) known = known || element == object.get();
      if (!known) ++wrong;
      ++seen;
    }
    if (seen != count) ++wrong;
    ++walks;
  }
  for (std::thread& changer : changers) changer.join();
  EXPECT_EQ(wrong, 0) << "over " << walks << " walks";
  EXPECT_TRUE(drain(system->enumSubSystems(kAll)).empty());
  for (const P<CCounted>& object : objects) EXPECT_EQ(object->getReferenceCount(), 1);
  objects.clear();
  EXPECT_EQ(lives.alive(), 0);
}

TEST(CSystemSubSystemsLifetimeTest, TheSystemReleasesItsSubSystems) {
  LifeCounter lives;
  P<CSystem> system = CSystem::create();
  system->registerSubSystem(String(L"A"), CCounted::create(&lives).get());
  system->registerSubSystem(String(L"B"), CCounted::create(&lives).get());
  EXPECT_EQ(lives.alive(), 2);
  system.reset();
  EXPECT_EQ(lives.alive(), 0);
}

}  // namespace
}  // namespace ovra::win32
