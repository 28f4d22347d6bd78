#include "win32/system/CSystem.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

OSVERSIONINFOEXW windowsVersion() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  EXPECT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
  return info;
}

TEST(CSystemVersionTest, TheVersionRecordIsWhatWindowsReports) {
  P<CSystem> system = CSystem::create();
  const OSVERSIONINFOEXW info = windowsVersion();
  const ISystem::OSVersion version = system->getOSVersion();
  EXPECT_EQ(version.major, info.dwMajorVersion);
  // Windows 8.1 says 6.2 to programs that do not declare it; then the record says 6.3.
  if (info.dwMajorVersion == 6 && info.dwMinorVersion == 2) {
    EXPECT_TRUE(version.minor == 2 || version.minor == 3);
  } else {
    EXPECT_EQ(version.minor, info.dwMinorVersion);
  }
  EXPECT_EQ(version.build, info.dwBuildNumber);
  EXPECT_EQ(version.platformId, info.dwPlatformId);
  EXPECT_EQ(version.isNT, info.dwPlatformId == VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(version.servicePackMajor, info.wServicePackMajor);
  EXPECT_EQ(version.servicePackMinor, info.wServicePackMinor);
  EXPECT_EQ(testsupport::wide(version.description), testsupport::wide(system->getOSDescription()));
}

// What Windows tells here shows in the description; the table test drives the rest.
TEST(CSystemVersionTest, TheDescriptionNamesThisWindows) {
  P<CSystem> system = CSystem::create();
  const OSVERSIONINFOEXW info = windowsVersion();
  ASSERT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  ASSERT_GE(info.dwMajorVersion, 5u);
  const std::wstring text = testsupport::wide(system->getOSDescription());
  EXPECT_EQ(text.rfind(L"Microsoft ", 0), 0u) << text;

  std::wstring tail;
  if (info.szCSDVersion[0] != L'\0') tail += std::wstring(L" ") + info.szCSDVersion;
  tail += L" (build " + std::to_wstring(info.dwBuildNumber) + L")";
  SYSTEM_INFO native = {};
  GetNativeSystemInfo(&native);
  if (info.dwMajorVersion >= 6 && native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
    tail += L", 64-bit";
  if (info.dwMajorVersion >= 6 && native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL)
    tail += L", 32-bit";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;

  if (info.dwMajorVersion == 6 && info.dwMinorVersion == 1 &&
      info.wProductType == VER_NT_WORKSTATION) {
    EXPECT_EQ(text.rfind(L"Microsoft Windows 7 ", 0), 0u) << text;
    DWORD product = 0;
    ASSERT_TRUE(GetProductInfo(6, 1, 0, 0, &product));
    if (product == PRODUCT_ULTIMATE) {
      EXPECT_EQ(text.rfind(L"Microsoft Windows 7 Ultimate Edition", 0), 0u) << text;
    }
    if (product == PRODUCT_PROFESSIONAL) {
      EXPECT_EQ(text.rfind(L"Microsoft Windows 7 Professional", 0), 0u) << text;
    }
  }
}

TEST(CSystemVersionTest, ThePlatformTestsFollowTheVersion) {
  P<CSystem> system = CSystem::create();
  const OSVERSIONINFOEXW info = windowsVersion();
  const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  const auto atLeast = [&](DWORD major, DWORD minor) {
    return nt && (info.dwMajorVersion > major ||
                  (info.dwMajorVersion == major && info.dwMinorVersion >= minor));
  };
  EXPECT_EQ(system->isNT(), nt);
  EXPECT_EQ(system->isWin98OrNT5(), atLeast(5, 0));
  EXPECT_EQ(system->isWinMeOrNT5(), atLeast(5, 0));
  EXPECT_EQ(system->isNT5OrLater(), atLeast(5, 0));
  EXPECT_EQ(system->isNT5MinorAtLeast1(),
            nt && info.dwMajorVersion == 5 && info.dwMinorVersion >= 1);
  EXPECT_EQ(system->isNT51OrLater(), atLeast(5, 1));
  EXPECT_EQ(system->isNT6OrLater(), atLeast(6, 0));
  EXPECT_EQ(system->isNT61OrLater(), atLeast(6, 1));
  EXPECT_EQ(system->isNT62OrLater(), atLeast(6, 2));
}

// The version that the library's own DllGetVersion tells, 0 when it has none.
uint32_t askLibrary(const wchar_t* name) {
  HMODULE library = LoadLibraryW(name);
  if (!library) return 0;
  auto get = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
  uint32_t version = 0;
  DLLVERSIONINFO info = {};
  info.cbSize = sizeof(info);
  if (get && get(&info) == S_OK) version = info.dwMajorVersion << 16 | info.dwMinorVersion;
  FreeLibrary(library);
  return version;
}

TEST(CSystemVersionTest, ALibrarysVersionIsWhatItsDllGetVersionTells) {
  P<CSystem> system = CSystem::create();
  for (const wchar_t* name : {L"shell32.dll", L"shlwapi.dll", L"comctl32.dll"}) {
    const uint32_t expected = askLibrary(name);
    EXPECT_NE(expected, 0u) << name;
    EXPECT_EQ(system->getDllVersion(String(name)), expected) << name;
  }
  EXPECT_EQ(system->getShell32Version(), askLibrary(L"shell32.dll"));
  EXPECT_EQ(system->getShlwapiVersion(), askLibrary(L"shlwapi.dll"));
  EXPECT_EQ(system->getComctl32Version(), askLibrary(L"comctl32.dll"));
  EXPECT_TRUE(system->isShell32AtLeast(4, 0));
  EXPECT_FALSE(system->isShell32AtLeast(0xFFFF, 0));
  // No DllGetVersion, and no library at all.
  EXPECT_EQ(system->getDllVersion(String(L"kernel32.dll")), 0u);
  EXPECT_EQ(system->getDllVersion(String(L"no-such-library-here.dll")), 0u);
}

// A system whose libraries tell versions of the test's choosing.
class CSystemWithVersions : public CSystem {
public:
  uint32_t getDllVersion(const String& libraryName) override {
    ++asked;
    const std::wstring name = testsupport::wide(libraryName);
    if (name == L"shell32.dll") return shell32;
    if (name == L"shlwapi.dll") return 0x60001u;
    if (name == L"comctl32.dll") return 0x50050u;
    return 0;
  }

  uint32_t shell32 = 0;
  int asked = 0;
};

TEST(CSystemVersionTest, ALibraryThatTellsNoVersionCountsAsFourAndIsAskedOnce) {
  P<CSystemWithVersions> system = P<CSystemWithVersions>::adopt(new CSystemWithVersions());
  EXPECT_EQ(system->getShell32Version(), 0x40000u);
  EXPECT_TRUE(system->isShell32AtLeast(4, 0));
  EXPECT_FALSE(system->isShell32AtLeast(4, 1));
  EXPECT_FALSE(system->isShell32AtLeast(5, 0));
  system->shell32 = 0x60000u;
  EXPECT_EQ(system->getShell32Version(), 0x40000u) << "kept from the first question";
  EXPECT_EQ(system->asked, 1);

  EXPECT_EQ(system->getShlwapiVersion(), 0x60001u);
  EXPECT_TRUE(system->isShlwapiAtLeast(6, 1));
  EXPECT_FALSE(system->isShlwapiAtLeast(6, 2));
  EXPECT_EQ(system->getComctl32Version(), 0x50050u);
  EXPECT_TRUE(system->isComctl32AtLeast(5, 80));
  EXPECT_FALSE(system->isComctl32AtLeast(5, 81));
  EXPECT_TRUE(system->isComctl32AtLeast(4, 0xFFFF)) << "major before minor";
  EXPECT_EQ(system->asked, 3);
}

}  // namespace
}  // namespace ovra::win32
