#pragma once

#include <windows.h>

#include <cstdint>

namespace ovra::win32 {

// The yearly daylight-saving rules of a TIME_ZONE_INFORMATION, evaluated by hand for
// the Windows versions that lack the system's conversions (SystemTimeToTzSpecific-
// LocalTime before NT, TzSpecificLocalTimeToSystemTime before XP). Rules are read in
// their day-in-month form: month, weekday, occurrence 1 to 5 (5 = the last in the
// month), hour and minute; the daylight date is in standard time, the standard date
// in daylight time.
//
//   TIME_ZONE_INFORMATION zone;
//   GetTimeZoneInformation(&zone);
//   int64_t local = utcToLocalByRules(utc, zone);

// -1, 0 or 1: the date lies before, at or after the transition that the rule names
// in the date's year. An occurrence outside 1 to 5 counts as the nearest of them.
int compareWithTransition(const SYSTEMTIME& date, const SYSTEMTIME& rule);

// Whether daylight time is in force, from the comparisons of the moment with the
// zone's daylight date and with its standard date.
bool isDaylightTime(int daylightComparison, int standardComparison,
                    const TIME_ZONE_INFORMATION& zone);

// Local time of a UTC time and back, by the zone's rules. Both throw
// CInvalidArgError for a time whose calendar date Windows cannot convert.
int64_t utcToLocalByRules(int64_t time, const TIME_ZONE_INFORMATION& zone);
int64_t localToUtcByRules(int64_t time, const TIME_ZONE_INFORMATION& zone);

}  // namespace ovra::win32
