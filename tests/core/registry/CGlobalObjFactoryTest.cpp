#include "core/registry/CGlobalObjFactory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestLibrary.h"
#include "tests/support/Watchdog.h"

namespace ovra {
namespace {

class CValue : public CObject {
public:
  explicit CValue(int value) : value(value) {}
  int value;
};

// A key that no earlier test or repetition has used: the registry keeps a singleton until
// unload, so a test that watches its creator run needs a key of its own each time.
const void* freshKey() {
  static std::deque<char> keys;
  keys.emplace_back();
  return &keys.back();
}

std::atomic<int> slowCreations{0};
P<CValue> createSlowly() {
  ++slowCreations;
  Sleep(50);
  return P<CValue>::adopt(new CValue(7));
}

TEST(CGlobalObjFactoryTest, RacingThreadsRunTheCreatorOnce) {
  const void* key = freshKey();
  slowCreations = 0;
  std::vector<P<CValue>*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &getGlobalObject<CValue>(key, &createSlowly); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(slowCreations.load(), 1);
  for (P<CValue>* cell : seen) EXPECT_EQ(cell, seen[0]);
  EXPECT_EQ((*seen[0])->value, 7);
  EXPECT_EQ(&getGlobalObject<CValue>(key, &createSlowly), seen[0]);
}

P<CValue> createOne() {
  return P<CValue>::adopt(new CValue(1));
}
P<CValue> createTwo() {
  return P<CValue>::adopt(new CValue(2));
}

TEST(CGlobalObjFactoryTest, KeysOfOneTypeAreDistinctSingletons) {
  static char first;
  static char second;
  P<CValue>& one = getGlobalObject<CValue>(&first, &createOne);
  P<CValue>& two = getGlobalObject<CValue>(&second, &createTwo);
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(one->value, 1);
  EXPECT_EQ(two->value, 2);
}

char innerKey;
char outerKey;
P<CValue> createInner() {
  return P<CValue>::adopt(new CValue(10));
}
P<CValue> createOuter() {
  P<CValue>& inner = getGlobalObject<CValue>(&innerKey, &createInner);
  return P<CValue>::adopt(new CValue(inner->value + 1));
}

TEST(CGlobalObjFactoryTest, ACreatorMayRequestAnotherSingleton) {
  EXPECT_EQ(getGlobalObject<CValue>(&outerKey, &createOuter)->value, 11);
  EXPECT_EQ(getGlobalObject<CValue>(&innerKey, &createInner)->value, 10);
}

int throwingCalls = 0;
P<CValue> createThrowingOnce() {
  if (++throwingCalls == 1) throw std::runtime_error("first attempt fails");
  return P<CValue>::adopt(new CValue(3));
}

TEST(CGlobalObjFactoryTest, AThrowingCreatorLeavesNothingAndIsRetried) {
  const void* key = freshKey();
  throwingCalls = 0;
  EXPECT_THROW(getGlobalObject<CValue>(key, &createThrowingOnce), std::runtime_error);
  EXPECT_EQ(getGlobalObject<CValue>(key, &createThrowingOnce)->value, 3);
  EXPECT_EQ(throwingCalls, 2);
}

char selfKey;
int selfCalls = 0;
P<CValue> createSelf() {
  ++selfCalls;
  getGlobalObject<CValue>(&selfKey, &createSelf);
  return P<CValue>::adopt(new CValue(0));
}

TEST(CGlobalObjFactoryTest, ACreatorAskingForItselfGetsAnError) {
  selfCalls = 0;
  EXPECT_THROW(getGlobalObject<CValue>(&selfKey, &createSelf), std::logic_error);
  EXPECT_EQ(selfCalls, 1);
}

std::string unloadLog;
void logRelease(const char* name) {
  // Bounded, so that a teardown that never ends cannot fill the memory first.
  if (unloadLog.size() > 1000) return;
  unloadLog += name;
  unloadLog += ' ';
}

// Unloads the probe under a watchdog, so that a teardown that never ends fails instead
// of hanging. That unload holds the loader lock, with which the program could not end: the
// watchdog ends it at once, its step printed.
void unloadWithin(testsupport::TestLibrary& probe, DWORD milliseconds) {
  testsupport::Watchdog dog("unloading the probe", milliseconds);
  probe.unload();
}

TEST(CGlobalObjFactoryTest, UnloadReleasesInReverseOrderOfCompletion) {
  unloadLog.clear();
  {
    testsupport::TestLibrary probe(testsupport::besideTestProgram(L"registry_probe.dll"));
    auto start = probe.function<void (*)(void (*)(const char*))>("probeStart");
    // Makes "outer", whose creator makes "inner" first, then "last".
    start(&logRelease);
    EXPECT_EQ(unloadLog, "");
    probe.unload();
  }
  EXPECT_EQ(unloadLog, "last outer inner ");
}

// A destructor that asks for a singleton the teardown has already released: the teardown
// does not make it again (it would release it again, and so on for ever); the request is
// served by the registry that serves requests after the teardown.
TEST(CGlobalObjFactoryTest, UnloadEndsWhenDestructorsAskForReleasedSingletons) {
  struct Case {
    const char* start;
    const char* log;
  };
  const Case cases[] = {
      // Asks for its own key.
      {"probeStartSelfAsking", "self served "},
      // "second" finds "first" still there; "first" asks for the released "second".
      {"probeStartMutualAsking", "second served first served "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    unloadLog.clear();
    testsupport::TestLibrary probe(testsupport::besideTestProgram(L"registry_probe.dll"));
    probe.function<void (*)(void (*)(const char*))>(c.start)(&logRelease);
    EXPECT_EQ(unloadLog, "");
    unloadWithin(probe, 10000);
    EXPECT_EQ(unloadLog, c.log);
  }
}

}  // namespace
}  // namespace ovra
