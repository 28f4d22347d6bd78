#include "win32/system/CTimeManager.h"

#include <windows.h>
#include <objbase.h>

#include "win32/filesystem/FileTime.h"

namespace ovra::win32 {

P<CTimeManager> CTimeManager::create() {
  return P<CTimeManager>::adopt(new CTimeManager());
}

int64_t CTimeManager::getTimeMs() {
  return getTimeUs() / 1000;
}

int64_t CTimeManager::getTimeUs() {
  FILETIME now;
  CoFileTimeNow(&now);
  return fileTimeToTime(now);
}

}  // namespace ovra::win32
