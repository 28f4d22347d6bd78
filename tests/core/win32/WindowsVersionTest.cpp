#include "core/win32/WindowsVersion.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace ovra::win32 {
namespace {

class WindowsVersionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_NE(GetVersionExW(&info), 0);
  }

  OSVERSIONINFOW info;
};

TEST_F(WindowsVersionTest, FamilyIsThePlatformId) {
  EXPECT_EQ(isWindowsNT(), info.dwPlatformId == VER_PLATFORM_WIN32_NT);
}

TEST_F(WindowsVersionTest, AtLeastComparesWithTheRunningVersion) {
  const uint32_t major = info.dwMajorVersion;
  const uint32_t minor = info.dwMinorVersion;
  const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  // The pair of the other family is never looked at.
  auto atLeast = [nt](uint32_t wantMajor, uint32_t wantMinor, uint32_t otherMajor,
                      uint32_t otherMinor) {
    return nt ? isWindowsVersionAtLeast(wantMajor, wantMinor, otherMajor, otherMinor)
              : isWindowsVersionAtLeast(otherMajor, otherMinor, wantMajor, wantMinor);
  };
  EXPECT_TRUE(atLeast(major, minor, kNever, kNever));
  EXPECT_TRUE(atLeast(major, 0, kNever, kNever));
  EXPECT_TRUE(atLeast(major - 1, minor + 50, kNever, kNever));
  EXPECT_FALSE(atLeast(major, minor + 1, 0, 0));
  EXPECT_FALSE(atLeast(major + 1, 0, 0, 0));
  // -1 in either place of the pair means never.
  EXPECT_FALSE(atLeast(kNever, 0, 0, 0));
  EXPECT_FALSE(atLeast(0, kNever, 0, 0));
}

TEST_F(WindowsVersionTest, NTVersionWantsTheExactMajor) {
  const uint32_t major = info.dwMajorVersion;
  const uint32_t minor = info.dwMinorVersion;
  const bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  EXPECT_EQ(isWindowsNTVersion(major, minor), nt);
  EXPECT_EQ(isWindowsNTVersion(major, 0), nt);
  EXPECT_FALSE(isWindowsNTVersion(major, minor + 1));
  EXPECT_FALSE(isWindowsNTVersion(major - 1, 0));
  EXPECT_FALSE(isWindowsNTVersion(major + 1, 0));
  EXPECT_FALSE(isWindowsNTVersion(kNever, 0));
  EXPECT_FALSE(isWindowsNTVersion(major, kNever));
}

TEST_F(WindowsVersionTest, SystemQuestionsOnNT61) {
  if (info.dwPlatformId != VER_PLATFORM_WIN32_NT || info.dwMajorVersion != 6 ||
      info.dwMinorVersion != 1)
    GTEST_SKIP() << "not Windows NT 6.1";
  EXPECT_TRUE(isWindowsVersionAtLeast(5, 0, 4, 10));
  EXPECT_TRUE(isWindowsVersionAtLeast(5, 0, 4, 90));
  EXPECT_TRUE(isWindowsVersionAtLeast(5, 1, kNever, kNever));
  EXPECT_TRUE(isWindowsVersionAtLeast(6, 0, kNever, kNever));
  EXPECT_TRUE(isWindowsVersionAtLeast(6, 1, kNever, kNever));
  EXPECT_FALSE(isWindowsVersionAtLeast(6, 2, kNever, kNever));
  EXPECT_FALSE(isWindowsNTVersion(5, 1));
  EXPECT_TRUE(isWindowsNTVersion(6, 1));
}

}  // namespace
}  // namespace ovra::win32
