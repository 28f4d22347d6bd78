#include "win32/filesystem/CFileSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/object/Cast.h"
#include "win32/filesystem/IFileSystem.h"

namespace ovra::win32 {
namespace {

BOOL CALLBACK countWindow(HWND /*window*/, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

// The windows of this thread that are not child windows.
int threadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &countWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Windows hears of the object only once a volume listener arrives.
TEST(CFileSystemTest, MakingAndDestroyingOneLeavesNoWindow) {
  const int before = threadWindowCount();
  P<CFileSystem> fileSystem = CFileSystem::create();
  EXPECT_EQ(threadWindowCount(), before);
  EXPECT_NE(cast<IFileSystem>(static_cast<IBase*>(fileSystem.get())), nullptr);
  EXPECT_EQ(fileSystem->getReferenceCount(), 1);
  fileSystem.reset();
  EXPECT_EQ(threadWindowCount(), before);
}

}  // namespace
}  // namespace ovra::win32
