#pragma once

#include <windows.h>

#include <cstdint>

namespace ovra::win32 {

// Conversions between Windows FILETIME values (100-nanosecond units since 1601-01-01
// UTC) and the library's times (microseconds or milliseconds since 1900-01-01 UTC).
// Times before 1900 are negative; the divisions truncate toward zero.
//
//   FILETIME stamp;
//   timeToFileTime(getTimeManager()->getTimeUs(), stamp);
int64_t fileTimeToTime(const FILETIME& fileTime);
int64_t fileTimeToMilliseconds(const FILETIME& fileTime);
void timeToFileTime(int64_t time, FILETIME& out);

}  // namespace ovra::win32
