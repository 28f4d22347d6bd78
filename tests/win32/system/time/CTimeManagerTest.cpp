/*
 * Checks the clock, the calendar conversions and the formatted texts of the time manager, where a
 * time is a count of microseconds or milliseconds from 1900-01-01 00:00 UTC, negative before it.
 * The UTC conversions are held against a table in both directions, splitting a time into fields
 * and composing the same fields into a time. The local conversions are held against each other
 * instead, so they do not depend on the zone the machine is set to. The formatting test needs the
 * English (United States) user locale and stops if it finds another.
 */
#include "win32/system/time/CTimeManager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/errors/CInvalidArgError.h"
#include "core/registry/Services.h"

namespace ovra {
namespace {

// Counted from 1900: 25567 days of 86400 seconds are 2208988800 seconds.
constexpr int64_t kUnixEpoch = 2208988800000000LL;  // 1970-01-01 in microseconds

// Sets neither microsecond nor dayOfWeek, nor the two zone fields: those stay as a new TimeFields
// has them.
TimeFields fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                  int millisecond = 0) {
  TimeFields result;
  result.year = year;
  result.month = month;
  result.day = day;
  result.hour = hour;
  result.minute = minute;
  result.second = second;
  result.millisecond = millisecond;
  return result;
}

// The length is passed along with the pointer, so the bytes need no terminating zero.
std::string text(const String& value) {
  const String bytes = toUTF8String(value);
  return std::string(static_cast<const char*>(bytes->data()),
                     static_cast<size_t>(bytes->byteLength()));
}

TEST(CTimeManagerTest, TellsTheTimeSince1900) {
  P<ITimeManager> clock = getTimeManager();
  // std::time counts whole seconds, so this can lie almost 1000 ms behind the clock. The 5000 ms
  // allowed below cover that and a slow run.
  const int64_t expected = (static_cast<int64_t>(std::time(nullptr)) + 2208988800LL) * 1000;
  const int64_t ms = clock->getTimeMs();
  const int64_t us = clock->getTimeUs();
  EXPECT_LT(ms > expected ? ms - expected : expected - ms, 5000);
  // The microseconds are read second, so cut down to milliseconds they may equal the first reading
  // or exceed it, but not fall below it.
  EXPECT_GE(us / 1000, ms);
  EXPECT_LT(us / 1000 - ms, 5000);
}

TEST(CTimeManagerTest, SplitsAndComposesInUtc) {
  struct Case {
    // Times before 1900 round down, not toward zero: -1 is the last microsecond of 1899-12-31,
    // with 999 in both fraction fields. Weekdays count from Sunday as 0, so 1900-01-01, a Monday,
    // has 1.
    int64_t time;
    int year, month, day, hour, minute, second, millisecond, microsecond, dayOfWeek;
  } cases[] = {
      {0, 1900, 1, 1, 0, 0, 0, 0, 0, 1},
      {1500, 1900, 1, 1, 0, 0, 0, 1, 500, 1},
      {-1, 1899, 12, 31, 23, 59, 59, 999, 999, 0},
      {kUnixEpoch, 1970, 1, 1, 0, 0, 0, 0, 0, 4},
      {kUnixEpoch + 1709966400123456LL, 2024, 3, 9, 6, 40, 0, 123, 456, 6},
      {-9435484800000000LL, 1601, 1, 1, 0, 0, 0, 0, 0, 1},
      // 2024-02-29 23:59:59.999999, a leap day.
      {kUnixEpoch + 1709251199999999LL, 2024, 2, 29, 23, 59, 59, 999, 999, 4},
  };
  P<ITimeManager> clock = getTimeManager();
  for (const Case& c : cases) {
    TimeFields split;
    clock->splitUtcUs(split, c.time);
    EXPECT_EQ(split.year, c.year) << c.time;
    EXPECT_EQ(split.month, c.month) << c.time;
    EXPECT_EQ(split.day, c.day) << c.time;
    EXPECT_EQ(split.hour, c.hour) << c.time;
    EXPECT_EQ(split.minute, c.minute) << c.time;
    EXPECT_EQ(split.second, c.second) << c.time;
    EXPECT_EQ(split.millisecond, c.millisecond) << c.time;
    EXPECT_EQ(split.microsecond, c.microsecond) << c.time;
    EXPECT_EQ(split.dayOfWeek, c.dayOfWeek) << c.time;
    EXPECT_EQ(split.timeZoneBias, 0) << c.time;
    EXPECT_EQ(split.utcOffset, 0) << c.time;

    // The microseconds are left out here, so composing gives the time cut to its millisecond: 1500
    // comes back as 1000, and -1 as -1000.
    TimeFields record = fields(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    // No weekday has this value, so the check below passes only if composing ignores the weekday
    // it is given and writes the right one back.
    record.dayOfWeek = -1;
    EXPECT_EQ(clock->composeUtcUs(record), c.time - c.microsecond) << c.time;
    EXPECT_EQ(record.dayOfWeek, c.dayOfWeek) << c.time;
  }

  TimeFields epoch = fields(1970, 1, 1);
  EXPECT_EQ(clock->composeUtcMs(epoch), kUnixEpoch / 1000);
  EXPECT_EQ(epoch.dayOfWeek, 4);

  TimeFields fromMs;
  clock->splitUtcMs(fromMs, kUnixEpoch / 1000 + 1);
  EXPECT_EQ(fromMs.year, 1970);
  EXPECT_EQ(fromMs.millisecond, 1);
}

TEST(CTimeManagerTest, TimesAndFieldsWindowsCannotConvertAreRefused) {
  P<ITimeManager> clock = getTimeManager();
  TimeFields out;
  // The first is one microsecond before 1601-01-01, where FILETIME starts counting. The two
  // extremes would overflow 64 bits when multiplied by ten into FILETIME's 100 ns units.
  for (int64_t time : {-9435484800000001LL, INT64_MIN, INT64_MAX})
    EXPECT_THROW(clock->splitUtcUs(out, time), CInvalidArgError) << time;
  struct Case {
    const char* what;
    // SYSTEMTIME fields are 16 bits wide, so a range check has to come before the narrowing: 67560
    // - 65536 = 2024, and the year would pass as a valid one.
    TimeFields record;
  } cases[] = {
      {"month 13", fields(2024, 13, 1)},
      {"February 30", fields(2024, 2, 30)},
      {"hour 24", fields(2024, 1, 1, 24)},
      {"year 1600", fields(1600, 12, 31)},
      {"month 0", fields(2024, 0, 1)},
      {"year past 16 bits", fields(67560, 1, 1)},
      {"negative day", fields(2024, 1, -1)},
      {"millisecond 1000", fields(2024, 1, 1, 0, 0, 0, 1000)},
  };
  for (Case& c : cases) {
    EXPECT_THROW(clock->composeUtcUs(c.record), CInvalidArgError) << c.what;
    EXPECT_THROW(clock->composeLocalUs(c.record), CInvalidArgError) << c.what;
  }
}

TEST(CTimeManagerTest, LocalTimeRoundTrips) {
  P<ITimeManager> clock = getTimeManager();
  // Away from any daylight-saving change, so that every local time is unambiguous.
  for (int64_t time :
       {kUnixEpoch, kUnixEpoch + 1720000000000000LL, kUnixEpoch + 1705320000000000LL}) {
    // All three times are whole seconds, so the local conversion loses nothing and the way back
    // can be compared exactly.
    TimeFields local;
    clock->splitLocalUs(local, time);
    EXPECT_EQ(local.utcOffset, clock->getUtcOffsetAt(time));
    EXPECT_EQ(local.timeZoneBias, clock->getTimeZoneBias());
    EXPECT_EQ(clock->composeLocalUs(local), time) << time;
    EXPECT_EQ(clock->composeLocalMs(local), time / 1000) << time;
    EXPECT_EQ(clock->localToUtc(clock->utcToLocal(time)), time) << time;
  }
}

TEST(CTimeManagerTest, TheSystemConversionDropsTheMicroseconds) {
  P<ITimeManager> clock = getTimeManager();
  const int64_t whole = kUnixEpoch + 1720000000000000LL;
  const int64_t offset = clock->getUtcOffsetAt(whole);
  EXPECT_EQ(offset % 60000000, 0);
  // The local time comes out the same for both moments, as it is cut to the millisecond. The
  // offset is local time minus UTC, so the 123 microseconds lost on the way make it smaller by
  // 123.
  EXPECT_EQ(clock->getUtcOffsetAt(whole + 123), offset - 123);
  TimeFields local;
  clock->splitLocalUs(local, whole + 123);
  EXPECT_EQ(local.microsecond, 0);
}

TEST(CTimeManagerTest, FormatsInTheUsersFormats) {
  // Wine's default user locale is 0409, English (United States).
  ASSERT_EQ(GetUserDefaultLCID(), 0x0409u);
  P<ITimeManager> clock = getTimeManager();
  // The seconds are just short of the next minute: the expected 4:05 PM shows that they are cut
  // off and not rounded up to 4:06.
  TimeFields record = fields(2024, 3, 10, 16, 5, 59, 999);
  const int64_t time = clock->composeUtcUs(record);
  String out(L"old");
  clock->formatDate(out, time);
  EXPECT_EQ(text(out), "3/10/2024");
  clock->formatTime(out, time);
  EXPECT_EQ(text(out), "4:05 PM");
  clock->formatDateTime(out, time);
  EXPECT_EQ(text(out), "3/10/2024 4:05 PM");

  // A time without a calendar date gives empty texts.
  for (int64_t outside : {INT64_MIN, -9435484800000001LL}) {
    // The text still holds the result of the call before, so an empty one shows that it was
    // cleared. Unlike splitUtcUs, formatting does not throw for these times.
    clock->formatDate(out, outside);
    EXPECT_TRUE(out->isEmpty());
    clock->formatTime(out, outside);
    EXPECT_TRUE(out->isEmpty());
    clock->formatDateTime(out, outside);
    EXPECT_TRUE(out->isEmpty());
  }
}

}  // namespace
}  // namespace ovra
