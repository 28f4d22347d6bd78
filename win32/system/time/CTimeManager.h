#pragma once

#include <windows.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra::win32 {

// The Windows time manager, a registry singleton (getTimeManager). Besides the two
// kernel32 conversions that older Windows versions lack, bound at construction, it
// keeps no state: the time and the zone's rules are read from Windows on every call,
// from any thread.
class CTimeManager : public CObject, public virtual ITimeManager {
public:
  static P<CTimeManager> create();

  CTimeManager();

  int64_t getTimeMs() override;
  int64_t getTimeUs() override;
  void splitLocalMs(TimeFields& out, int64_t timeMs) override;
  void splitLocalUs(TimeFields& out, int64_t time) override;
  void splitUtcMs(TimeFields& out, int64_t timeMs) override;
  void splitUtcUs(TimeFields& out, int64_t time) override;
  int64_t composeLocalUs(TimeFields fields) override;
  int64_t composeLocalMs(TimeFields fields) override;
  int64_t composeUtcMs(TimeFields& fields) override;
  int64_t composeUtcUs(TimeFields& fields) override;
  int64_t getTimeZoneBias() override;
  int64_t getUtcOffsetAt(int64_t time) override;
  int64_t utcToLocal(int64_t time) override;
  int64_t localToUtc(int64_t time) override;
  void formatDate(String& out, int64_t time) override;
  void formatTime(String& out, int64_t time) override;
  void formatDateTime(String& out, int64_t time) override;

private:
  // TzSpecificLocalTimeToSystemTime and SystemTimeToTzSpecificLocalTime.
  using ZoneConversion = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION*, const SYSTEMTIME*,
                                       SYSTEMTIME*);

  void split(TimeFields& out, int64_t time, bool local);
  int64_t compose(const TimeFields& fields);

  ZoneConversion tzSpecificLocalTimeToSystemTime;
  ZoneConversion systemTimeToTzSpecificLocalTime;
};

}  // namespace ovra::win32
