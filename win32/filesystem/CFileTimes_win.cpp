#include "win32/filesystem/CFileTimes_win.h"

#include <windows.h>

#include "streams/win32/NativePaths.h"
#include "win32/system/time/FileTime.h"

namespace ovra::win32 {

CFileTimes::CFileTimes(const IURI& uri) : CFileTimes(readTimes(uri)) {}

CFileTimes::CFileTimes(const Times& times)
    : ovra::CFileTimes(times.creation, times.lastAccess, times.lastWrite) {}

CFileTimes::Times CFileTimes::readTimes(const IURI& uri) {
  Times times;
  const String path = toWCharString(uriToNativePath(uri, false));
  HANDLE file = CreateFileW(static_cast<const wchar_t*>(path->data()), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return times;
  FILETIME creation;
  FILETIME lastAccess;
  FILETIME lastWrite;
  if (GetFileTime(file, &creation, &lastAccess, &lastWrite)) {
    times.creation = fileTimeToMilliseconds(creation);
    times.lastAccess = fileTimeToMilliseconds(lastAccess);
    times.lastWrite = fileTimeToMilliseconds(lastWrite);
  }
  CloseHandle(file);
  return times;
}

}  // namespace ovra::win32
