#include "win32/filesystem/CFileSystemManager.h"

#include <gtest/gtest.h>

#include "win32/filesystem/CFileSystem.h"

namespace ovra {
namespace {

TEST(CFileSystemManagerTest, AnAddedFileSystemIsKeptByTheManager) {
  P<CFileSystemManager> manager = CFileSystemManager::create();
  win32::CFileSystem* raw = nullptr;
  {
    P<win32::CFileSystem> fileSystem = win32::CFileSystem::create();
    raw = fileSystem.get();
    manager->addFileSystem(fileSystem.get());
    EXPECT_EQ(fileSystem->getReferenceCount(), 2);
    manager->addFileSystem(fileSystem.get());  // a second entry, a second reference
    EXPECT_EQ(fileSystem->getReferenceCount(), 3);
  }
  // The caller's reference is gone; the manager's two keep the file system.
  EXPECT_EQ(raw->getReferenceCount(), 2);
}

}  // namespace
}  // namespace ovra
