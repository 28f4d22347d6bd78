#pragma once

#include <windows.h>

#include <cstdint>

namespace ovra::win32 {

// Conversions between the library's times (microseconds since 1900-01-01 UTC) and
// Windows SYSTEMTIME records, through FILETIME. A SYSTEMTIME holds milliseconds: the
// microseconds below them are dropped.
//
//   SYSTEMTIME fields = timeToSystemTime(time);
//   int64_t wholeMilliseconds = systemTimeToTime(fields);

// Throws CInvalidArgError when Windows cannot convert the time (before 1601 or past
// the FILETIME range).
SYSTEMTIME timeToSystemTime(int64_t time);
// Throws CInvalidArgError when the fields name no date and time that Windows accepts.
int64_t systemTimeToTime(const SYSTEMTIME& fields);

}  // namespace ovra::win32
