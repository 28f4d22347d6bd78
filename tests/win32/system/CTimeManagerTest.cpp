#include "win32/system/CTimeManager.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/registry/Services.h"

namespace ovra {
namespace {

TEST(CTimeManagerTest, TellsTheTimeSince1900) {
  P<ITimeManager> clock = getTimeManager();
  const int64_t expected = (static_cast<int64_t>(std::time(nullptr)) + 2208988800LL) * 1000;
  const int64_t ms = clock->getTimeMs();
  const int64_t us = clock->getTimeUs();
  EXPECT_LT(ms > expected ? ms - expected : expected - ms, 5000);
  EXPECT_GE(us / 1000, ms);
  EXPECT_LT(us / 1000 - ms, 5000);
}

}  // namespace
}  // namespace ovra
