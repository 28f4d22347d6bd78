#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "core/win32/WindowsVersion.h"
#include "streams/win32/NativePaths.h"

namespace ovra::win32 {

P<CSystem> CSystem::create() {
  return P<CSystem>::adopt(new CSystem());
}

CSystem::CSystem() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  srand(timeGetTime());
}

String CSystem::uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  return ovra::uriToNativePath(uri, textForOtherSchemes);
}

bool CSystem::isNT() {
  return isWindowsNT();
}

}  // namespace ovra::win32
