/*
 * Evaluates a zone's yearly daylight-saving rules. A rule becomes a day in the date's month, the
 * moment is compared with both transitions, and isDaylightTime combines the two results. Local to
 * UTC compares the given reading directly, while UTC to local first has to build a standard and a
 * daylight candidate.
 */
#include "win32/system/time/TimeZoneRules.h"

#include "win32/system/time/SystemTime.h"

namespace ovra::win32 {

namespace {

constexpr int64_t kMicrosecondsPerMinute = 60000000LL;

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// 0 Sunday to 6 Saturday, in the Gregorian calendar.
int dayOfWeek(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so that a leap day takes effect from March
  // on.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

int transitionDay(int year, int month, const SYSTEMTIME& rule) {
  const int first = dayOfWeek(year, month, 1);
  // For the last Sunday of October 2025, the 1st is a Wednesday (3), so the first Sunday is 1 + 4
  // = 5. Occurrence 5 adds 28, and 33 is past the month's end, so one week back gives 26.
  int day = 1 + (rule.wDayOfWeek - first + 7) % 7;
  const int occurrence = rule.wDay < 1 ? 1 : (rule.wDay > 5 ? 5 : rule.wDay);
  day += 7 * (occurrence - 1);
  while (day > daysInMonth(year, month)) day -= 7;
  return day;
}

int compare(int a, int b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int compareWithTransition(const SYSTEMTIME& date, const SYSTEMTIME& rule) {
  if (date.wMonth != rule.wMonth) return compare(date.wMonth, rule.wMonth);
  const int day = transitionDay(date.wYear, date.wMonth, rule);
  if (date.wDay != day) return compare(date.wDay, day);
  if (date.wHour != rule.wHour) return compare(date.wHour, rule.wHour);
  if (date.wMinute != rule.wMinute) return compare(date.wMinute, rule.wMinute);
  // The rule's minute is reached: its first instant is the transition itself, anything later lies
  // after it.
  return date.wSecond > 0 || date.wMilliseconds > 0 ? 1 : 0;
}

bool isDaylightTime(int daylightComparison, int standardComparison,
                    const TIME_ZONE_INFORMATION& zone) {
  // Daylight time includes its starting moment and excludes its end. With rules in March and
  // October, July compares as 1 and -1 and is daylight time; with October and April, January
  // compares as -1 and -1 and is too.
  if (zone.DaylightDate.wMonth < zone.StandardDate.wMonth)
    return !(daylightComparison < 0 || standardComparison >= 0);
  // Daylight time across the turn of the year (the southern hemisphere).
  return daylightComparison >= 0 || standardComparison < 0;
}

int64_t utcToLocalByRules(int64_t time, const TIME_ZONE_INFORMATION& zone) {
  // Month 0 means that the zone has no daylight saving, so the plain bias applies.
  if (zone.DaylightDate.wMonth == 0) return time - zone.Bias * kMicrosecondsPerMinute;
  const int64_t standard = time - (zone.Bias + zone.StandardBias) * kMicrosecondsPerMinute;
  const int64_t daylight = time - (zone.Bias + zone.DaylightBias) * kMicrosecondsPerMinute;
  const SYSTEMTIME standardFields = timeToSystemTime(standard);
  const SYSTEMTIME daylightFields = timeToSystemTime(daylight);
  // Each candidate meets the rule stated in its own kind of time. With Bias and DaylightBias -60,
  // StandardBias 0 and an October change at 03:00, 00:59 UTC reads 02:59 in daylight time and
  // stays there; 01:00 UTC reads 03:00 and becomes 02:00 standard time.
  int a = compareWithTransition(standardFields, zone.DaylightDate);
  int b = compareWithTransition(daylightFields, zone.StandardDate);
  // Around New Year the two candidates name different years; the later one is past
  // its year's standard date, the earlier one past its daylight date.
  if (standardFields.wYear != daylightFields.wYear) {
    if (daylightFields.wYear > standardFields.wYear)
      b = 1;
    else
      a = 1;
  }
  return isDaylightTime(a, b, zone) ? daylight : standard;
}

int64_t localToUtcByRules(int64_t time, const TIME_ZONE_INFORMATION& zone) {
  int64_t bias = zone.Bias;
  if (zone.DaylightDate.wMonth != 0) {
    const SYSTEMTIME fields = timeToSystemTime(time);
    // A reading in the hour that the clock repeats lies before the standard date, so it counts as
    // daylight time.
    const bool daylight = isDaylightTime(compareWithTransition(fields, zone.DaylightDate),
                                         compareWithTransition(fields, zone.StandardDate), zone);
    bias += daylight ? zone.DaylightBias : zone.StandardBias;
  }
  return time + bias * kMicrosecondsPerMinute;
}

}  // namespace ovra::win32
