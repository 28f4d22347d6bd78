// Run once in each of the zones that tests/win32/CMakeLists.txt names, through TZ: the
// rules must agree with the system's own conversions in every one.
#include "win32/system/time/TimeZoneRules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/win32/system/time/ZoneCases.h"
#include "win32/system/time/SystemTime.h"

namespace ovra::win32 {
namespace {

constexpr int64_t kHour = 3600000000LL;
constexpr int64_t kMinute = 60000000LL;

SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int millisecond = 0) {
  SYSTEMTIME result = {};
  result.wYear = static_cast<WORD>(year);
  result.wMonth = static_cast<WORD>(month);
  result.wDay = static_cast<WORD>(day);
  result.wHour = static_cast<WORD>(hour);
  result.wMinute = static_cast<WORD>(minute);
  result.wSecond = static_cast<WORD>(second);
  result.wMilliseconds = static_cast<WORD>(millisecond);
  return result;
}

// A rule in the day-in-month form: the occurrence-th weekday of the month.
SYSTEMTIME rule(int month, int weekday, int occurrence, int hour, int minute = 0) {
  SYSTEMTIME result = {};
  result.wMonth = static_cast<WORD>(month);
  result.wDayOfWeek = static_cast<WORD>(weekday);
  result.wDay = static_cast<WORD>(occurrence);
  result.wHour = static_cast<WORD>(hour);
  result.wMinute = static_cast<WORD>(minute);
  return result;
}

TEST(TimeZoneRulesTest, FindsTheTransitionInTheDatesYear) {
  const SYSTEMTIME secondSundayOfMarch = rule(3, 0, 2, 2);
  const SYSTEMTIME lastSundayOfMarch = rule(3, 0, 5, 2);
  const SYSTEMTIME lastFridayOfFebruary = rule(2, 5, 5, 23, 30);
  struct Case {
    SYSTEMTIME date;
    const SYSTEMTIME* rule;
    int expected;
  } cases[] = {
      {at(2024, 3, 10, 2, 0), &secondSundayOfMarch, 0},
      {at(2024, 3, 10, 1, 59, 59, 999), &secondSundayOfMarch, -1},
      {at(2024, 3, 10, 2, 0, 0, 1), &secondSundayOfMarch, 1},
      {at(2024, 3, 10, 2, 0, 1), &secondSundayOfMarch, 1},
      {at(2024, 3, 10, 2, 1), &secondSundayOfMarch, 1},
      {at(2024, 3, 9, 23, 0), &secondSundayOfMarch, -1},
      {at(2024, 3, 11, 0, 0), &secondSundayOfMarch, 1},
      {at(2025, 3, 9, 2, 0), &secondSundayOfMarch, 0},  // 2025: the 9th
      {at(2024, 2, 28), &secondSundayOfMarch, -1},      // an earlier month
      {at(2024, 4, 1), &secondSundayOfMarch, 1},
      {at(2024, 3, 31, 2, 0), &lastSundayOfMarch, 0},  // March 2024 has five Sundays
      {at(2025, 3, 30, 2, 0), &lastSundayOfMarch, 0},  // and March 2025 four
      {at(2024, 3, 24, 2, 0), &lastSundayOfMarch, -1},
      {at(2024, 2, 23, 23, 30), &lastFridayOfFebruary, 0},  // leap February
      {at(2023, 2, 24, 23, 30), &lastFridayOfFebruary, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareWithTransition(c.date, *c.rule), c.expected)
        << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay << " " << c.date.wHour << ":"
        << c.date.wMinute;
  }
}

TEST(TimeZoneRulesTest, TheDaylightDecisionInBothHemispheres) {
  TIME_ZONE_INFORMATION north = {};
  north.DaylightDate = rule(3, 0, 2, 2);
  north.StandardDate = rule(11, 0, 1, 2);
  TIME_ZONE_INFORMATION south = {};
  south.DaylightDate = rule(10, 0, 1, 2);
  south.StandardDate = rule(4, 0, 1, 3);
  struct Case {
    const TIME_ZONE_INFORMATION* zone;
    int a, b;
    bool daylight;
  } cases[] = {
      {&north, -1, -1, false}, {&north, 0, -1, true},  {&north, 1, -1, true},
      {&north, 1, 0, false},   {&north, 1, 1, false},  {&south, -1, -1, true},
      {&south, -1, 0, false},  {&south, -1, 1, false}, {&south, 0, 1, true},
      {&south, 1, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDaylightTime(c.a, c.b, *c.zone), c.daylight)
        << (c.zone == &north ? "north " : "south ") << c.a << " " << c.b;
}

// Every quarter of an hour of 2024 and the first days of 2025, against Windows' own
// conversion in the zone the process runs in.
TEST(TimeZoneRulesTest, AgreeWithTheSystemAcrossAYear) {
  const std::string zoneName = testsupport::selectedZone();
  ASSERT_FALSE(zoneName.empty()) << "run with TZ set";
  TIME_ZONE_INFORMATION zone;
  ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
  const int64_t start = systemTimeToTime(at(2024, 1, 1)) - 14 * kHour;
  const int64_t end = systemTimeToTime(at(2025, 1, 3));
  int mismatches = 0;
  for (int64_t time = start; time < end && mismatches < 10; time += 15 * kMinute) {
    const SYSTEMTIME utc = timeToSystemTime(time);
    SYSTEMTIME local;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const int64_t expected = systemTimeToTime(local);
    const int64_t byRules = utcToLocalByRules(time, zone);
    if (byRules != expected) {
      ++mismatches;
      ADD_FAILURE() << zoneName << ": UTC " << utc.wYear << "-" << utc.wMonth << "-" << utc.wDay
                    << " " << utc.wHour << ":" << utc.wMinute << " gives "
                    << (byRules - time) / kMinute << " min, Windows "
                    << (expected - time) / kMinute;
    }
    // Back from local time, where the local reading names one moment: away from the
    // hour that a change to standard time repeats.
    const bool repeated = utcToLocalByRules(time - 2 * kHour, zone) - (time - 2 * kHour) !=
                          utcToLocalByRules(time + 2 * kHour, zone) - (time + 2 * kHour);
    if (!repeated) {
      EXPECT_EQ(localToUtcByRules(expected, zone), time) << zoneName;
    }
  }
}

}  // namespace
}  // namespace ovra::win32
