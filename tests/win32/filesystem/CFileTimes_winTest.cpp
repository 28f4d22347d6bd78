#include "win32/filesystem/CFileTimes_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/TempFolder.h"

namespace ovra::win32 {
namespace {

P<IURI> uriOf(const std::wstring& path) {
  return getPathes()->nativePathToURI(String::copyOf(path.c_str()));
}

FILETIME fileTime(int64_t count) {
  return FILETIME{static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)};
}

class CFileTimes_winTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = folder.path() + L"\\times.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME creation = fileTime(kCreation);
    const FILETIME access = fileTime(kAccess);
    const FILETIME write = fileTime(kWrite);
    ASSERT_TRUE(SetFileTime(file, &creation, &access, &write));
    CloseHandle(file);
  }

  // 1900-01-01 and three moments after it, in 100-nanosecond units since 1601.
  static constexpr int64_t k1900 = 94354848000000000LL;
  static constexpr int64_t kCreation = k1900 + 31536000000000000LL;
  static constexpr int64_t kAccess = kCreation + 20000;
  static constexpr int64_t kWrite = kCreation + 123456789;

  testsupport::TempFolder folder;
  std::wstring path;
};

// Wine keeps no creation time of its own: the times to expect are what Windows reports.
TEST_F(CFileTimes_winTest, ReadsTheThreeTimesOfTheFile) {
  FILETIME creation;
  FILETIME access;
  FILETIME write;
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetFileTime(file, &creation, &access, &write));
  CloseHandle(file);
  auto milliseconds = [](const FILETIME& time) {
    return ((static_cast<int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) - k1900) / 10000;
  };

  const CFileTimes times(*uriOf(path));
  EXPECT_EQ(times.getCreationTime(), milliseconds(creation));
  EXPECT_EQ(times.getLastAccessTime(), milliseconds(access));
  EXPECT_EQ(times.getLastWriteTime(), milliseconds(write));
  EXPECT_EQ(times.getLastAccessTime(), (kAccess - k1900) / 10000);
  EXPECT_EQ(times.getLastWriteTime(), (kWrite - k1900) / 10000);
}

// Nothing tells these apart from a file whose times are 1900-01-01 00:00.
TEST_F(CFileTimes_winTest, AFileThatCannotBeReadHasTimesOfZero) {
  HANDLE locked = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  const std::wstring cases[] = {path, path + L".missing", folder.path() + L"\\"};
  for (const std::wstring& each : cases) {
    const CFileTimes times(*uriOf(each));
    EXPECT_EQ(times.getCreationTime(), 0) << each;
    EXPECT_EQ(times.getLastAccessTime(), 0) << each;
    EXPECT_EQ(times.getLastWriteTime(), 0) << each;
  }
  CloseHandle(locked);
  const CFileTimes other(CURI(String(L"http://host/times.txt")));
  EXPECT_EQ(other.getLastWriteTime(), 0);
}

}  // namespace
}  // namespace ovra::win32
