#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"

namespace ovra::win32 {
namespace {

// The creator makes a system object of its own, whether or not getSystem has made the
// process's one already.
TEST(CSystemTest, MakingItTurnsTheErrorDialogsOff) {
  SetErrorMode(0);
  P<ISystem> system = createSystem();
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

TEST(CSystemTest, TheSystemObjectIsTheWindowsOne) {
  P<ISystem> system = getSystem();
  IWin32System* windows = castChecked<IWin32System>(system.get());
  ASSERT_NE(windows, nullptr);
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(windows->isNT(), info.dwPlatformId == VER_PLATFORM_WIN32_NT);
}

TEST(CSystemTest, UriToNativePathIsThePathConvertersAnswer) {
  P<ISystem> system = getSystem();
  const CURI file(String(L"file:///c:/dir/a%20b.txt"));
  const CURI other(String(L"x://h/p"));
  for (bool textForOtherSchemes : {false, true}) {
    for (const IURI* uri : {static_cast<const IURI*>(&file), static_cast<const IURI*>(&other)}) {
      EXPECT_TRUE(system->uriToNativePath(*uri, textForOtherSchemes) ==
                  getPathes()->uriToNativePath(*uri, textForOtherSchemes));
    }
  }
  EXPECT_TRUE(system->uriToNativePath(file, false) == String(L"c:\\dir\\a b.txt"));
  EXPECT_TRUE(system->uriToNativePath(other, true) == String(L"x://h/p"));
  EXPECT_TRUE(system->uriToNativePath(other, false)->isEmpty());
}

}  // namespace
}  // namespace ovra::win32
