#include "core/registry/Services.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/registry/CGlobalObjFactory.h"
#include "tests/core/registry/ServiceAccessors.h"
#include "tests/support/TestLibrary.h"

namespace ovra {
namespace {

// In a library loaded afresh, whose registry is its own: there every service is still
// missing when the threads start, whichever tests ran before.
TEST(ServicesTest, ThreadsRacingForTheFirstUseGetOneObject) {
  const int kThreads = 6;
  testsupport::TestLibrary probe(testsupport::besideTestProgram(L"services_probe.dll"));
  auto race = probe.function<int (*)(int, Kept*)>("probeRace");
  const size_t count = accessors().size();
  ASSERT_EQ(probe.function<int (*)()>("probeAccessorCount")(), static_cast<int>(count));
  std::vector<Kept> seen(kThreads * count, Kept{nullptr, nullptr});
  EXPECT_EQ(race(kThreads, seen.data()), 1) << "the library was not loaded afresh";

  auto row = [&](int t) {
    return std::vector<Kept>(seen.begin() + t * count, seen.begin() + (t + 1) * count);
  };
  for (const Kept& kept : row(0)) EXPECT_NE(kept.object, nullptr);
  for (int t = 1; t < kThreads; ++t) EXPECT_TRUE(row(t) == row(0)) << "thread " << t;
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
