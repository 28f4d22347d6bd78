/*
 * Converts between times and calendar records with FILETIME as the middle step, and turns a
 * refusal by Windows into CInvalidArgError.
 */
#include "win32/system/time/SystemTime.h"

#include <limits>

#include "core/errors/CInvalidArgError.h"
#include "win32/system/time/FileTime.h"

namespace ovra::win32 {

namespace {

// 1601-01-01, the first moment a FILETIME counts, and the last time whose FILETIME
// count does not overflow.
constexpr int64_t kFirstTime = -9435484800000000LL;
// Dividing before adding keeps this constant in range. For a time up to it, the count since 1601
// is at most a tenth of the maximum, so timeToFileTime can multiply by 10.
constexpr int64_t kLastTime = std::numeric_limits<int64_t>::max() / 10 + kFirstTime;

}  // namespace

SYSTEMTIME timeToSystemTime(int64_t time) {
  SYSTEMTIME fields = {};
  if (time >= kFirstTime && time <= kLastTime) {
    FILETIME fileTime;
    timeToFileTime(time, fileTime);
    // A refusal falls through to the same error as a time out of range.
    if (FileTimeToSystemTime(&fileTime, &fields)) return fields;
  }
  throw CInvalidArgError(String("the time lies outside the calendar that Windows converts"),
                         String("ovra::win32::timeToSystemTime"), nullptr, nullptr);
}

int64_t systemTimeToTime(const SYSTEMTIME& fields) {
  FILETIME fileTime;
  if (!SystemTimeToFileTime(&fields, &fileTime)) {
    throw CInvalidArgError(String("the calendar fields name no time"),
                           String("ovra::win32::systemTimeToTime"), nullptr, nullptr);
  }
  return fileTimeToTime(fileTime);
}

}  // namespace ovra::win32
