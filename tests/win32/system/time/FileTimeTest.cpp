/*
 * Checks the conversions between FILETIME, which counts 100 ns units from 1601, and times counted
 * from 1900, first against fixed values and then there and back.
 */
#include "win32/system/time/FileTime.h"

#include <gtest/gtest.h>

namespace ovra::win32 {
namespace {

FILETIME fileTimeOf(int64_t count) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(count) & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(count) >> 32);
  return result;
}

int64_t countOf(const FILETIME& fileTime) {
  // Both halves are unsigned, so a low half with its top bit set does not spill into the high one.
  return static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) |
                              fileTime.dwLowDateTime);
}

TEST(FileTimeTest, ConvertsBetweenTheEpochs) {
  struct Case {
    // Ten units make a microsecond: 19 units past 1900 give 1, and 19 before it give -1, not -2.
    int64_t fileTime, microseconds, milliseconds;
  } cases[] = {
      {94354848000000000LL, 0, 0},                                  // 1900-01-01
      {0, -9435484800000000LL, -9435484800000LL},                   // 1601-01-01
      {116444736000000000LL, 2208988800000000LL, 2208988800000LL},  // 1970-01-01
      {94354848000000019LL, 1, 0},                                  // truncated toward 0
      {94354847999999981LL, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileTimeToTime(fileTimeOf(c.fileTime)), c.microseconds) << c.fileTime;
    EXPECT_EQ(fileTimeToMilliseconds(fileTimeOf(c.fileTime)), c.milliseconds) << c.fileTime;
  }
}

TEST(FileTimeTest, ATimeSurvivesTheRoundTrip) {
  for (int64_t time : {0LL, 1LL, -1LL, 2208988800123456LL, -9435484800000000LL}) {
    FILETIME fileTime;
    timeToFileTime(time, fileTime);
    EXPECT_EQ(fileTimeToTime(fileTime), time);
  }
  FILETIME base;
  timeToFileTime(0, base);
  // A round trip alone would also pass if both directions used the same wrong epoch.
  EXPECT_EQ(countOf(base), 94354848000000000LL);
}

}  // namespace
}  // namespace ovra::win32
