#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/object/Cast.h"
#include "core/registry/Services.h"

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

}  // namespace
}  // namespace ovra::win32
