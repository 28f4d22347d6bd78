#include "win32/system/CSystem.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdint>

#include "core/win32/WindowsVersion.h"
#include "win32/system/information/WindowsDescription.h"

namespace ovra::win32 {

namespace {

constexpr uint32_t kVersionNotAsked = 0xFFFFFFFFu;
// What a library that tells no version counts as.
constexpr uint32_t kVersion4 = 0x40000u;

}  // namespace

String CSystem::getOSDescription() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    // Older systems know only the short record.
    info = {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
      return String(L"unsupported Windows verison.");
  }
  SYSTEM_INFO system = {};
  using GetSystemInfoFunction = void(WINAPI*)(SYSTEM_INFO*);
  // The native form tells a 64-bit Windows under this 32-bit process; older systems
  // lack it.
  auto getNativeSystemInfo = reinterpret_cast<GetSystemInfoFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
  if (getNativeSystemInfo) {
    getNativeSystemInfo(&system);
  } else {
    GetSystemInfo(&system);
  }

  WindowsFacts facts;
  facts.major = info.dwMajorVersion;
  facts.minor = info.dwMinorVersion;
  facts.build = info.dwBuildNumber;
  facts.platformId = info.dwPlatformId;
  facts.productType = info.wProductType;
  facts.suiteMask = info.wSuiteMask;
  facts.servicePack = String::copyOf(info.szCSDVersion, -1);
  facts.processorArchitecture = system.wProcessorArchitecture;
  if (facts.platformId == VER_PLATFORM_WIN32_NT && facts.major == 6) {
    using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
    auto getProductInfo = reinterpret_cast<GetProductInfoFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProductInfo")));
    DWORD product = 0;
    if (getProductInfo && getProductInfo(facts.major, facts.minor, 0, 0, &product))
      facts.productInfo = product;
    if (facts.minor == 2) facts.isWindows81 = verifyWindowsVersion(6, 3, 0);
  }
  if (facts.platformId == VER_PLATFORM_WIN32_NT && facts.major == 5 && facts.minor == 2)
    facts.isServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
  return describeWindows(facts);
}

ISystem::OSVersion CSystem::getOSVersion() {
  OSVersion version;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  GetVersionExW(&info);
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  version.platformId = info.dwPlatformId;
  version.description = getOSDescription();
  version.isNT = version.platformId == VER_PLATFORM_WIN32_NT;
  // Without the extended record the service pack stays 0.0.
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof(extended);
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
    version.servicePackMajor = extended.wServicePackMajor;
    version.servicePackMinor = extended.wServicePackMinor;
  }
  // Windows tells 6.2 to a program that does not declare 8.1.
  if (verifyWindowsVersion(6, 3, 0)) version.minor = 3;
  return version;
}

uint32_t CSystem::getDllVersion(const String& libraryName) {
  HMODULE library = LoadLibraryW(static_cast<const wchar_t*>(toWCharString(libraryName)->data()));
  if (!library) return 0;
  auto dllGetVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
  uint32_t version = 0;
  if (dllGetVersion) {
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof(info);
    if (dllGetVersion(&info) == S_OK) version = info.dwMajorVersion << 16 | info.dwMinorVersion;
  }
  FreeLibrary(library);
  return version;
}

uint32_t CSystem::getShell32Version() {
  return cachedDllVersion(shell32Version, "shell32.dll");
}

uint32_t CSystem::getShlwapiVersion() {
  return cachedDllVersion(shlwapiVersion, "shlwapi.dll");
}

uint32_t CSystem::getComctl32Version() {
  return cachedDllVersion(comctl32Version, "comctl32.dll");
}

bool CSystem::isShell32AtLeast(uint32_t major, uint32_t minor) {
  return getShell32Version() >= (major << 16 | minor);
}

bool CSystem::isShlwapiAtLeast(uint32_t major, uint32_t minor) {
  return getShlwapiVersion() >= (major << 16 | minor);
}

bool CSystem::isComctl32AtLeast(uint32_t major, uint32_t minor) {
  return getComctl32Version() >= (major << 16 | minor);
}

bool CSystem::isNT() {
  return isWindowsNT();
}

bool CSystem::isWin98OrNT5() {
  return isWindowsVersionAtLeast(5, 0, 4, 10);
}

bool CSystem::isWinMeOrNT5() {
  return isWindowsVersionAtLeast(5, 0, 4, 90);
}

bool CSystem::isNT5OrLater() {
  return isWindowsVersionAtLeast(5, 0, kNever, kNever);
}

bool CSystem::isNT5MinorAtLeast1() {
  return isWindowsNTVersion(5, 1);
}

bool CSystem::isNT51OrLater() {
  return isWindowsVersionAtLeast(5, 1, kNever, kNever);
}

bool CSystem::isNT6OrLater() {
  return isWindowsVersionAtLeast(6, 0, kNever, kNever);
}

bool CSystem::isNT61OrLater() {
  return isWindowsVersionAtLeast(6, 1, kNever, kNever);
}

bool CSystem::isNT62OrLater() {
  return isWindowsVersionAtLeast(6, 2, kNever, kNever);
}

uint32_t CSystem::cachedDllVersion(uint32_t& cache, const char* libraryName) {
  // Not guarded: threads that ask at once store the same value.
  if (cache == kVersionNotAsked) {
    const uint32_t version = getDllVersion(String(libraryName));
    cache = version != 0 ? version : kVersion4;
  }
  return cache;
}

bool CSystem::verifyWindowsVersion(uint16_t major, uint16_t minor, uint16_t servicePackMajor) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = servicePackMajor;
  ULONGLONG conditions = 0;
  conditions = VerSetConditionMask(conditions, VER_MAJORVERSION, VER_EQUAL);
  conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_EQUAL);
  conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                            conditions) != FALSE;
}

}  // namespace ovra::win32
