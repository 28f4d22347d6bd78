#include "core/win32/WindowsVersion.h"

#include <windows.h>

namespace ovra::win32 {

namespace {

// False when the system does not say: no test can then claim a version.
bool queryVersion(OSVERSIONINFOW& info) {
  ZeroMemory(&info, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) != 0;
}

}  // namespace

bool isWindowsNT() {
  OSVERSIONINFOW info;
  return queryVersion(info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool isWindowsVersionAtLeast(uint32_t ntMajor, uint32_t ntMinor, uint32_t w9xMajor,
                             uint32_t w9xMinor) {
  OSVERSIONINFOW info;
  if (!queryVersion(info)) return false;
  bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  uint32_t major = nt ? ntMajor : w9xMajor;
  uint32_t minor = nt ? ntMinor : w9xMinor;
  if (major == kNever || minor == kNever) return false;
  return info.dwMajorVersion > major ||
         (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

bool isWindowsNTVersion(uint32_t major, uint32_t minMinor) {
  if (major == kNever || minMinor == kNever) return false;
  OSVERSIONINFOW info;
  if (!queryVersion(info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  return info.dwMajorVersion == major && info.dwMinorVersion >= minMinor;
}

}  // namespace ovra::win32
