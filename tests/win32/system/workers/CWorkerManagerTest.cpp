#include "win32/system/workers/CWorkerManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/registry/Services.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra {
namespace {

// A worker that wants a fixed interval and writes what happens to it into a log.
class CLoggingWorker : public CObject, public virtual IWorker {
public:
  CLoggingWorker(std::string name, int32_t interval, std::vector<std::string>& log)
      : name(std::move(name)), interval(interval), log(log) {}
  ~CLoggingWorker() override { log.push_back(name + " destroyed"); }

  void work() override {
    log.push_back(name + " works");
    if (removeItselfFrom) removeItselfFrom->removeWorker(this);
  }
  int64_t getLastWorkTime() override { return 0; }
  int32_t getInterval() override {
    ++intervalQuestions;
    return interval;
  }
  void onAddedToManager(IWorkerManager* /*manager*/) override { log.push_back(name + " added"); }
  void onRemovedFromManager(IWorkerManager* /*manager*/) override {
    log.push_back(name + " removed");
  }

  std::string name;
  int32_t interval;
  std::vector<std::string>& log;
  int intervalQuestions = 0;
  IWorkerManager* removeItselfFrom = nullptr;
};

// A manager that counts the interval changes it hears of.
class CListeningManager : public CWorkerManager {
public:
  void onWorkerIntervalChanged(IWorker* worker) override {
    ++changes;
    CWorkerManager::onWorkerIntervalChanged(worker);
  }
  int changes = 0;
};

P<CLoggingWorker> makeWorker(const char* name, int32_t interval, std::vector<std::string>& log) {
  return P<CLoggingWorker>::adopt(new CLoggingWorker(name, interval, log));
}

TEST(CWorkerManagerTest, TheIntervalIsTheGreatestCommonDivisorOfTheWishes) {
  std::vector<std::string> log;
  P<CWorkerManager> manager = CWorkerManager::create();
  EXPECT_EQ(manager->getInterval(), 0);

  P<CLoggingWorker> none = makeWorker("none", 0, log);
  manager->addWorker(none.get());
  EXPECT_EQ(manager->getInterval(), 0);

  P<CLoggingWorker> a = makeWorker("a", 300, log);
  P<CLoggingWorker> b = makeWorker("b", 200, log);
  manager->addWorker(a.get());
  EXPECT_EQ(manager->getInterval(), 300);
  manager->addWorker(b.get());
  EXPECT_EQ(manager->getInterval(), 100);
  P<CLoggingWorker> c = makeWorker("c", 50, log);
  manager->addWorker(c.get());
  EXPECT_EQ(manager->getInterval(), 50);
  manager->removeWorker(c.get());
  EXPECT_EQ(manager->getInterval(), 100);

  // A worker that changes its wish is heard when it says so.
  b->interval = 120;
  EXPECT_EQ(manager->getInterval(), 100);
  manager->onWorkerIntervalChanged(b.get());
  EXPECT_EQ(manager->getInterval(), 60);

  manager->removeWorker(a.get());
  manager->removeWorker(b.get());
  manager->removeWorker(none.get());
  EXPECT_EQ(manager->getInterval(), 0);
}

TEST(CWorkerManagerTest, TheWalkStopsAtAnIntervalOfOne) {
  std::vector<std::string> log;
  P<CWorkerManager> manager = CWorkerManager::create();
  P<CLoggingWorker> seven = makeWorker("7", 7, log);
  P<CLoggingWorker> five = makeWorker("5", 5, log);
  P<CLoggingWorker> later = makeWorker("later", 40, log);
  manager->addWorkerRetained(seven.get());
  manager->addWorkerRetained(five.get());
  manager->addWorkerRetained(later.get());
  EXPECT_EQ(manager->getInterval(), 1);
  // Asked when it came, but never once the first two make 1.
  EXPECT_EQ(later->intervalQuestions, 0);

  P<CWorkerManager> single = CWorkerManager::create();
  single->addWorkerRetained(later.get());
  EXPECT_EQ(single->getInterval(), 40);

  // A negative first wish counts as "1 or less".
  P<CWorkerManager> odd = CWorkerManager::create();
  P<CLoggingWorker> negative = makeWorker("negative", -30, log);
  odd->addWorkerRetained(negative.get());
  EXPECT_EQ(odd->getInterval(), 1);
}

TEST(CWorkerManagerTest, NestedManagersHearEveryRecomputation) {
  std::vector<std::string> log;
  P<CListeningManager> outer = P<CListeningManager>::adopt(new CListeningManager());
  P<CWorkerManager> inner = CWorkerManager::create();
  P<CLoggingWorker> direct = makeWorker("direct", 90, log);
  outer->addWorkerRetained(direct.get());
  outer->addWorkerRetained(inner.get());
  EXPECT_EQ(outer->getInterval(), 90);

  const int before = outer->changes;
  P<CLoggingWorker> deep = makeWorker("deep", 60, log);
  inner->addWorkerRetained(deep.get());
  EXPECT_EQ(outer->changes, before + 1);
  EXPECT_EQ(inner->getInterval(), 60);
  EXPECT_EQ(outer->getInterval(), 30);

  // Told also when the inner interval stays as it was.
  inner->onWorkerIntervalChanged(deep.get());
  EXPECT_EQ(outer->changes, before + 2);

  outer->removeWorker(inner.get());
  inner->onWorkerIntervalChanged(deep.get());
  EXPECT_EQ(outer->changes, before + 2);
  EXPECT_EQ(outer->getInterval(), 90);
}

TEST(CWorkerManagerTest, WorkRunsTheWorkersNewestFirstAndStampsThePass) {
  std::vector<std::string> log;
  P<CWorkerManager> manager = CWorkerManager::create();
  P<CLoggingWorker> first = makeWorker("first", 0, log);
  P<CLoggingWorker> second = makeWorker("second", 0, log);
  P<CLoggingWorker> third = makeWorker("third", 0, log);
  manager->addWorker(first.get());
  manager->addWorker(second.get());
  manager->addWorker(third.get());
  EXPECT_EQ(manager->getLastWorkTime(), 0);
  second->removeItselfFrom = manager.get();
  log.clear();

  const int64_t before = getTimeManager()->getTimeMs();
  manager->work();
  const int64_t after = getTimeManager()->getTimeMs();
  EXPECT_EQ(log, (std::vector<std::string>{"third works", "second works", "second removed",
                                           "first works"}));
  EXPECT_GE(manager->getLastWorkTime(), before);
  EXPECT_LE(manager->getLastWorkTime(), after);

  log.clear();
  manager->work();
  EXPECT_EQ(log, (std::vector<std::string>{"third works", "first works"}));
  manager->removeWorker(first.get());
  manager->removeWorker(third.get());
}

TEST(CWorkerManagerTest, FrailEntriesHoldNoReferenceRetainedOnesDo) {
  std::vector<std::string> log;
  P<CWorkerManager> manager = CWorkerManager::create();
  P<CLoggingWorker> frail = makeWorker("frail", 0, log);
  P<CLoggingWorker> kept = makeWorker("kept", 0, log);
  manager->addWorker(frail.get());
  EXPECT_EQ(frail->getReferenceCount(), 1);
  manager->addWorkerRetained(kept.get());
  EXPECT_EQ(kept->getReferenceCount(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"frail added", "kept added"}));

  // A worker that is not in the manager hears of its removal all the same.
  P<CLoggingWorker> stranger = makeWorker("stranger", 10, log);
  manager->removeWorker(stranger.get());
  EXPECT_EQ(log.back(), "stranger removed");

  log.clear();
  kept.reset();
  manager.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"kept removed", "frail removed", "kept destroyed"}));
  EXPECT_EQ(frail->getReferenceCount(), 1);
}

TEST(CWorkerManagerTest, GreatestCommonDivisor) {
  struct Case {
    int32_t a, b, expected;
  } cases[] = {
      {300, 200, 100}, {200, 300, 100}, {7, 5, 1},         {40, 40, 40},
      {0, 50, 1},      {50, 0, 1},      {0, 0, 1},         {250, 100, 50},
      {1, 9, 1},       {-30, 20, -10},  {INT_MIN, -1, -1}, {INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(greatestCommonDivisor(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

}  // namespace
}  // namespace ovra
