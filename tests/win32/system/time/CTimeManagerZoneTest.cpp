// Run once in each of the zones that tests/win32/CMakeLists.txt names, through TZ.
#include "win32/system/time/CTimeManager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry/Services.h"
#include "tests/win32/system/time/ZoneCases.h"

namespace ovra {
namespace {

// In microseconds, the unit of the times and offsets compared here.
constexpr int64_t kHour = 3600000000LL;

TimeFields fields(int year, int month, int day, int hour, int minute) {
  TimeFields result;
  result.year = year;
  result.month = month;
  result.day = day;
  result.hour = hour;
  result.minute = minute;
  return result;
}

// Turns a UTC reading into the expected moment without using any zone. Composing fills in the
// weekday of the record, so it gets a local one to write to.
int64_t utc(int year, int month, int day, int hour, int minute) {
  TimeFields record = fields(year, month, day, hour, minute);
  return getTimeManager()->composeUtcUs(record);
}

// The sign is the opposite of the Bias in Windows' TIME_ZONE_INFORMATION, which is added to local
// time to get UTC: Berlin has 1 here and -60 minutes there.
struct Zone {
  const char* name;
  int64_t standardBias;  // hours east of UTC in standard time
};

const Zone kZones[] = {
    {"UTC", 0}, {"Europe/Berlin", 1}, {"America/New_York", -5}, {"Australia/Sydney", 10}};

// Null when TZ is not set or names a zone outside the table. The tests assert on it, so a run in
// the wrong zone fails instead of passing without a check.
const Zone* currentZone() {
  const std::string name = testsupport::selectedZone();
  for (const Zone& zone : kZones)
    if (name == zone.name) return &zone;
  return nullptr;
}

// A local reading and the UTC moment it names, near and away from the daylight-saving
// changes of 2024.
struct Reading {
  const char* zone;
  TimeFields local;
  int64_t utcTime;
  // The whole offset in force at that moment, daylight saving included, not just the part that
  // daylight saving adds.
  int64_t offsetHours;
};

std::vector<Reading> readings() {
  // The hour skipped in spring and the hour repeated in autumn are left out, since a reading in
  // them does not name exactly one moment. Some readings lie a few hours after a change on
  // purpose: New York's 06:59 on March 10 is past the change, but taken as if it were UTC it would
  // fall before 07:00 and get -5 instead of -4. The readings around New Year have their UTC moment
  // on another day, for Sydney even in another year.
  return {
      {"UTC", fields(2024, 3, 31, 2, 30), utc(2024, 3, 31, 2, 30), 0},
      {"UTC", fields(2024, 7, 1, 12, 0), utc(2024, 7, 1, 12, 0), 0},
      // Berlin: summer time from 2024-03-31 02:00 (01:00 UTC) to 10-27 03:00 (01:00 UTC).
      {"Europe/Berlin", fields(2024, 3, 31, 1, 30), utc(2024, 3, 31, 0, 30), 1},
      {"Europe/Berlin", fields(2024, 3, 31, 3, 30), utc(2024, 3, 31, 1, 30), 2},
      {"Europe/Berlin", fields(2024, 3, 31, 9, 0), utc(2024, 3, 31, 7, 0), 2},
      {"Europe/Berlin", fields(2024, 10, 27, 0, 30), utc(2024, 10, 26, 22, 30), 2},
      {"Europe/Berlin", fields(2024, 10, 27, 4, 0), utc(2024, 10, 27, 3, 0), 1},
      {"Europe/Berlin", fields(2024, 12, 31, 23, 30), utc(2024, 12, 31, 22, 30), 1},
      // New York: daylight time from 2024-03-10 02:00 (07:00 UTC) to 11-03 02:00 (06:00 UTC).
      {"America/New_York", fields(2024, 3, 10, 1, 30), utc(2024, 3, 10, 6, 30), -5},
      {"America/New_York", fields(2024, 3, 10, 4, 0), utc(2024, 3, 10, 8, 0), -4},
      {"America/New_York", fields(2024, 3, 10, 6, 59), utc(2024, 3, 10, 10, 59), -4},
      {"America/New_York", fields(2024, 11, 3, 0, 30), utc(2024, 11, 3, 4, 30), -4},
      {"America/New_York", fields(2024, 11, 3, 3, 0), utc(2024, 11, 3, 8, 0), -5},
      {"America/New_York", fields(2024, 1, 1, 0, 30), utc(2024, 1, 1, 5, 30), -5},
      // Sydney: daylight time until 2024-04-07 03:00 (04-06 16:00 UTC), again from
      // 10-06 02:00 (10-05 16:00 UTC).
      {"Australia/Sydney", fields(2024, 1, 1, 0, 30), utc(2023, 12, 31, 13, 30), 11},
      {"Australia/Sydney", fields(2024, 4, 7, 1, 30), utc(2024, 4, 6, 14, 30), 11},
      {"Australia/Sydney", fields(2024, 4, 7, 4, 0), utc(2024, 4, 6, 18, 0), 10},
      {"Australia/Sydney", fields(2024, 10, 6, 1, 30), utc(2024, 10, 5, 15, 30), 10},
      {"Australia/Sydney", fields(2024, 10, 6, 3, 30), utc(2024, 10, 5, 16, 30), 11},
      {"Australia/Sydney", fields(2024, 10, 6, 5, 0), utc(2024, 10, 5, 18, 0), 11},
  };
}

TEST(CTimeManagerZoneTest, TheZoneIsSelected) {
  ASSERT_NE(currentZone(), nullptr) << "TZ='" << testsupport::selectedZone() << "'";
  // The bias is that of standard time whatever the season of the run, so the expected value needs
  // no daylight saving.
  EXPECT_EQ(getTimeManager()->getTimeZoneBias(), currentZone()->standardBias * kHour);
}

TEST(CTimeManagerZoneTest, ComposingALocalTimeUsesTheOffsetInForceThen) {
  const Zone* zone = currentZone();
  ASSERT_NE(zone, nullptr);
  P<ITimeManager> clock = getTimeManager();
  // Counts the readings that belong to this zone. The check after the loop fails if the names in
  // the two tables stop matching, which would otherwise skip every reading unnoticed.
  int cases = 0;
  for (const Reading& r : readings()) {
    if (std::string(r.zone) != zone->name) continue;
    ++cases;
    const std::string where = std::to_string(r.local.month) + "-" + std::to_string(r.local.day) +
                              " " + std::to_string(r.local.hour) + ":" +
                              std::to_string(r.local.minute);
    // The record comes from fields(), which sets no utcOffset, so the offset has to be found from
    // the local reading itself.
    EXPECT_EQ(clock->composeLocalUs(r.local), r.utcTime) << where;
    EXPECT_EQ(clock->composeLocalMs(r.local), r.utcTime / 1000) << where;
    EXPECT_EQ(clock->getUtcOffsetAt(r.utcTime), r.offsetHours * kHour) << where;
    EXPECT_EQ(clock->localToUtc(clock->utcToLocal(r.utcTime)), r.utcTime) << where;

    TimeFields split;
    clock->splitLocalUs(split, r.utcTime);
    EXPECT_EQ(split.year, r.local.year) << where;
    EXPECT_EQ(split.month, r.local.month) << where;
    EXPECT_EQ(split.day, r.local.day) << where;
    EXPECT_EQ(split.hour, r.local.hour) << where;
    EXPECT_EQ(split.minute, r.local.minute) << where;
    // This one follows the season while timeZoneBias does not: for New York at 04:00 on March 10
    // they are -4 and -5 hours.
    EXPECT_EQ(split.utcOffset, r.offsetHours * kHour) << where;
    EXPECT_EQ(split.timeZoneBias, zone->standardBias * kHour) << where;

    TimeFields fromMs;
    clock->splitLocalMs(fromMs, r.utcTime / 1000);
    EXPECT_EQ(fromMs.hour, r.local.hour) << where;
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace ovra
