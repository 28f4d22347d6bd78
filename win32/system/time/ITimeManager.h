#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "text/String.h"

namespace ovra {

// A time split into calendar fields, in UTC or in local time.
struct TimeFields {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t microsecond = 0;  // below the millisecond
  int32_t dayOfWeek = 0;    // 0 Sunday to 6 Saturday
  // Microseconds, local standard time minus UTC; 0 in UTC records.
  int64_t timeZoneBias = 0;
  // Microseconds added to the UTC time to reach this local record; 0 in UTC records.
  int64_t utcOffset = 0;
};

// The library's clock and calendar. Times are signed 64-bit counts of microseconds
// since 1900-01-01 00:00:00 UTC, without leap seconds; "Ms" forms count milliseconds
// (the same count divided by 1,000). A local time is the local wall-clock time counted
// as if it were UTC. Every operation may be called from any thread.
//
//   TimeFields now;
//   clock->splitLocalUs(now, clock->getTimeUs());
//
// Windows' calendar runs from 1601 to 30827: the operations that convert a time or
// fields outside it say so with CInvalidArgError.
class ITimeManager : public virtual IBase {
public:
  // The current time in milliseconds: getTimeUs() / 1,000.
  virtual int64_t getTimeMs() = 0;
  // The current time in microseconds.
  virtual int64_t getTimeUs() = 0;
  // The local calendar fields of a time given in milliseconds; throws
  // CInvalidArgError when the time lies outside Windows' calendar.
  virtual void splitLocalMs(TimeFields& out, int64_t timeMs) = 0;
  // The local calendar fields of a time, with the zone's bias and the offset in force;
  // throws CInvalidArgError when the time lies outside Windows' calendar.
  virtual void splitLocalUs(TimeFields& out, int64_t time) = 0;
  // Throws CInvalidArgError when the time lies outside Windows' calendar.
  virtual void splitUtcMs(TimeFields& out, int64_t timeMs) = 0;
  // Throws CInvalidArgError when the time lies outside Windows' calendar.
  virtual void splitUtcUs(TimeFields& out, int64_t time) = 0;
  // The time of local calendar fields, read with the offset in force at that local
  // time (the microsecond, day-of-week, bias and offset fields are not read); throws
  // CInvalidArgError when the fields name no date and time of Windows' calendar.
  virtual int64_t composeLocalUs(TimeFields fields) = 0;
  // Throws CInvalidArgError as composeLocalUs.
  virtual int64_t composeLocalMs(TimeFields fields) = 0;
  // Throws CInvalidArgError as composeUtcUs.
  virtual int64_t composeUtcMs(TimeFields& fields) = 0;
  // The time of UTC calendar fields (the microsecond field is not read); sets the
  // record's day of week. Throws CInvalidArgError when the fields name no date and
  // time of Windows' calendar.
  virtual int64_t composeUtcUs(TimeFields& fields) = 0;
  // The current zone's standard bias in microseconds (local standard time minus UTC).
  virtual int64_t getTimeZoneBias() = 0;
  // utcToLocal(time) - time; throws CInvalidArgError as utcToLocal.
  virtual int64_t getUtcOffsetAt(int64_t time) = 0;
  // Between UTC and local time by the current zone's rules, to the millisecond where
  // Windows converts; both throw CInvalidArgError when the time lies outside Windows'
  // calendar.
  virtual int64_t utcToLocal(int64_t time) = 0;
  virtual int64_t localToUtc(int64_t time) = 0;
  // The calendar fields of `time` itself (pass utcToLocal(time) for local time) in the
  // user's short date format, time format without seconds, or both with a blank
  // between; an empty text when Windows cannot format the date (formatDateTime) or
  // the part asked for.
  virtual void formatDate(String& out, int64_t time) = 0;
  virtual void formatTime(String& out, int64_t time) = 0;
  virtual void formatDateTime(String& out, int64_t time) = 0;
};

}  // namespace ovra
