/*
 * Reads the clock and converts times between UTC, local time, calendar fields and text. Times
 * travel as microsecond counts, and the millisecond forms scale and call the microsecond ones.
 * Splitting shifts a time by its offset and reads the sum as if it were UTC; composing builds the
 * count from the fields first and then, for local fields, takes it through localToUtc. The two
 * zone conversions call the kernel32 functions bound in the constructor, or evaluate the zone's
 * rules where a pointer is null.
 */
#include "win32/system/time/CTimeManager.h"

#include <objbase.h>

#include <vector>

#include "core/errors/CInvalidArgError.h"
#include "core/win32/WindowsVersion.h"
#include "win32/system/time/FileTime.h"
#include "win32/system/time/SystemTime.h"
#include "win32/system/time/TimeZoneRules.h"

namespace ovra::win32 {

namespace {

constexpr int64_t kMicrosecondsPerMinute = 60000000LL;

TIME_ZONE_INFORMATION currentZone() {
  TIME_ZONE_INFORMATION zone = {};
  GetTimeZoneInformation(&zone);
  return zone;
}

// The SYSTEMTIME of `time` for formatting; false when Windows cannot convert it.
bool fieldsToFormat(int64_t time, SYSTEMTIME& out) {
  try {
    out = timeToSystemTime(time);
    return true;
  } catch (const CInvalidArgError&) {
    return false;
  }
}

// Asks for the length first, then formats; an empty text when either call fails.
template <class FormatFunction>
String formatWith(FormatFunction format) {
  // With a size of 0 the Windows format functions write nothing and return the length they need,
  // terminating null included. A length of 11 thus gives a buffer of 14 characters, of which 12
  // are offered to the second call.
  const int length = format(nullptr, 0);
  if (length <= 0) return String();
  std::vector<wchar_t> buffer(length + 3);
  if (format(buffer.data(), length + 1) <= 0) return String();
  return String::copyOf(buffer.data());
}

}  // namespace

P<CTimeManager> CTimeManager::create() {
  return P<CTimeManager>::adopt(new CTimeManager());
}

CTimeManager::CTimeManager()
    : tzSpecificLocalTimeToSystemTime(nullptr), systemTimeToTzSpecificLocalTime(nullptr) {
  // Kept loaded for the life of the process, like every library bound by name.
  HMODULE kernel = LoadLibraryA("kernel32.dll");
  if (!kernel) return;
  // A pointer that stays null, because of the version or a failed lookup, is no error: localToUtc
  // and utcToLocal test theirs and fall back on the rules.
  if (isWindowsVersionAtLeast(5, 1, kNever, kNever)) {
    tzSpecificLocalTimeToSystemTime = reinterpret_cast<ZoneConversion>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "TzSpecificLocalTimeToSystemTime")));
  }
  if (isWindowsNT()) {
    systemTimeToTzSpecificLocalTime = reinterpret_cast<ZoneConversion>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTime")));
  }
}

int64_t CTimeManager::getTimeMs() {
  return getTimeUs() / 1000;
}

int64_t CTimeManager::getTimeUs() {
  FILETIME now;
  CoFileTimeNow(&now);
  return fileTimeToTime(now);
}

void CTimeManager::splitLocalMs(TimeFields& out, int64_t timeMs) {
  splitLocalUs(out, timeMs * 1000);
}

void CTimeManager::splitLocalUs(TimeFields& out, int64_t time) {
  split(out, time, true);
}

void CTimeManager::splitUtcMs(TimeFields& out, int64_t timeMs) {
  splitUtcUs(out, timeMs * 1000);
}

void CTimeManager::splitUtcUs(TimeFields& out, int64_t time) {
  split(out, time, false);
}

int64_t CTimeManager::composeLocalUs(TimeFields fields) {
  // The fields are read with the offset in force at that local time, which only the
  // local-to-UTC conversion knows: the offset at the same wall-clock reading taken as
  // UTC is the wrong one for the hours after a daylight-saving change.
  return localToUtc(compose(fields));
}

int64_t CTimeManager::composeLocalMs(TimeFields fields) {
  return composeLocalUs(fields) / 1000;
}

int64_t CTimeManager::composeUtcMs(TimeFields& fields) {
  return composeUtcUs(fields) / 1000;
}

int64_t CTimeManager::composeUtcUs(TimeFields& fields) {
  const int64_t time = compose(fields);
  // The weekday is derived from the composed time, so whatever the caller left in the field is
  // overwritten. If compose throws, the record stays as it was.
  fields.dayOfWeek = timeToSystemTime(time).wDayOfWeek;
  return time;
}

int64_t CTimeManager::getTimeZoneBias() {
  // Windows states the bias in minutes as UTC minus local time, hence the sign change: a Bias of
  // -60 gives 3,600,000,000 microseconds. Daylight saving is not part of it.
  return -currentZone().Bias * kMicrosecondsPerMinute;
}

int64_t CTimeManager::getUtcOffsetAt(int64_t time) {
  return utcToLocal(time) - time;
}

int64_t CTimeManager::utcToLocal(int64_t time) {
  if (!systemTimeToTzSpecificLocalTime) return utcToLocalByRules(time, currentZone());
  const SYSTEMTIME utc = timeToSystemTime(time);
  SYSTEMTIME local;
  // A null zone stands for the currently active one, so this path needs no zone record.
  if (!systemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    throw CInvalidArgError(String("the time has no local time in the current zone"),
                           String("ovra::win32::CTimeManager::utcToLocal"), this, nullptr);
  }
  return systemTimeToTime(local);
}

int64_t CTimeManager::localToUtc(int64_t time) {
  // Read before the branch because both paths need it: the rules evaluate it and the Windows
  // function takes it as an argument.
  const TIME_ZONE_INFORMATION zone = currentZone();
  if (!tzSpecificLocalTimeToSystemTime) return localToUtcByRules(time, zone);
  const SYSTEMTIME local = timeToSystemTime(time);
  SYSTEMTIME utc;
  if (!tzSpecificLocalTimeToSystemTime(&zone, &local, &utc)) {
    throw CInvalidArgError(String("the local time has no UTC time in the current zone"),
                           String("ovra::win32::CTimeManager::localToUtc"), this, nullptr);
  }
  return systemTimeToTime(utc);
}

void CTimeManager::formatDate(String& out, int64_t time) {
  SYSTEMTIME fields;
  if (!fieldsToFormat(time, fields)) {
    out = String();
    return;
  }
  // The lambda runs twice, for the length and for the text. The null format string leaves the
  // layout to the flag and the user's locale.
  out = formatWith([&fields](wchar_t* buffer, int size) {
    return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &fields, nullptr, buffer, size);
  });
}

void CTimeManager::formatTime(String& out, int64_t time) {
  SYSTEMTIME fields;
  if (!fieldsToFormat(time, fields)) {
    out = String();
    return;
  }
  out = formatWith([&fields](wchar_t* buffer, int size) {
    return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &fields, nullptr, buffer, size);
  });
}

void CTimeManager::formatDateTime(String& out, int64_t time) {
  String date;
  String clock;
  formatDate(date, time);
  formatTime(clock, time);
  // The date decides: without it the result is empty even when the clock text exists, while a
  // missing clock text leaves the date alone.
  if (date->isEmpty())
    out = String();
  else if (clock->isEmpty())
    out = date;
  else
    out = date + " " + clock;
}

void CTimeManager::split(TimeFields& out, int64_t time, bool local) {
  const int64_t offset = local ? getUtcOffsetAt(time) : 0;
  const int64_t shifted = time + offset;
  // An unconvertible time throws here or while the offset is computed, before any field of the
  // output is written.
  const SYSTEMTIME fields = timeToSystemTime(shifted);
  out.year = fields.wYear;
  out.month = fields.wMonth;
  out.day = fields.wDay;
  out.hour = fields.wHour;
  out.minute = fields.wMinute;
  out.second = fields.wSecond;
  out.millisecond = fields.wMilliseconds;
  // The record stops at milliseconds, so converting it back and subtracting leaves the rest: a UTC
  // time ending in 123,456 microseconds gives millisecond 123 and microsecond 456.
  const int64_t below = shifted - systemTimeToTime(fields);
  out.microsecond = below > 0 ? static_cast<int32_t>(below) : 0;
  // Taken from the shifted time, so a local record gets the local weekday, which near midnight can
  // differ from the UTC one.
  out.dayOfWeek = fields.wDayOfWeek;
  // This is the zone's current standard bias, whatever the time being split; the offset in force
  // at that time goes to utcOffset.
  out.timeZoneBias = local ? getTimeZoneBias() : 0;
  out.utcOffset = offset;
}

int64_t CTimeManager::compose(const TimeFields& fields) {
  const int32_t values[] = {fields.year,   fields.month,  fields.day,        fields.hour,
                            fields.minute, fields.second, fields.millisecond};
  // Year 67,561, for example, would be cut to 2025 by the casts below.
  for (int32_t value : values) {
    // A field beyond the record's 16 bits would wrap into another, valid-looking date.
    if (value < 0 || value > 0xFFFF) {
      throw CInvalidArgError(String("the calendar fields name no time"),
                             String("ovra::win32::CTimeManager::compose"), this, nullptr);
    }
  }
  // The weekday stays 0, which does no harm because SystemTimeToFileTime ignores it.
  SYSTEMTIME record = {};
  record.wYear = static_cast<WORD>(fields.year);
  record.wMonth = static_cast<WORD>(fields.month);
  record.wDay = static_cast<WORD>(fields.day);
  record.wHour = static_cast<WORD>(fields.hour);
  record.wMinute = static_cast<WORD>(fields.minute);
  record.wSecond = static_cast<WORD>(fields.second);
  record.wMilliseconds = static_cast<WORD>(fields.millisecond);
  // Values that fit 16 bits but name no date, such as 30 February, are refused here with
  // CInvalidArgError.
  return systemTimeToTime(record);
}

}  // namespace ovra::win32
