/*
 * Converts by joining or splitting the two 32-bit halves of a FILETIME, moving the count across
 * the 299 years between the epochs and scaling it.
 */
#include "win32/system/time/FileTime.h"

namespace ovra::win32 {

namespace {

// 1601-01-01 to 1900-01-01: 109,207 days.
constexpr int64_t kEpochInFileTimeUnits = 94354848000000000LL;
constexpr int64_t kEpochInMicroseconds = 9435484800000000LL;

int64_t toCount(const FILETIME& fileTime) {
  return static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) |
                              fileTime.dwLowDateTime);
}

}  // namespace

int64_t fileTimeToTime(const FILETIME& fileTime) {
  return (toCount(fileTime) - kEpochInFileTimeUnits) / 10;
}

int64_t fileTimeToMilliseconds(const FILETIME& fileTime) {
  return (toCount(fileTime) - kEpochInFileTimeUnits) / 10000;
}

void timeToFileTime(int64_t time, FILETIME& out) {
  // Needs a time from 1601 on whose tenfold count still fits a signed 64-bit integer;
  // timeToSystemTime checks both before it calls.
  const uint64_t count = static_cast<uint64_t>((time + kEpochInMicroseconds) * 10);
  out.dwLowDateTime = static_cast<DWORD>(count & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(count >> 32);
}

}  // namespace ovra::win32
