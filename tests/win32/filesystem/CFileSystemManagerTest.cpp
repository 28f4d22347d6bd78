#include "win32/filesystem/CFileSystemManager.h"

#include <gtest/gtest.h>

#include "core/registry/Services.h"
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

// The creator behind getFileSystemManager hands the new manager one Windows file
// system, which only the manager keeps.
TEST(CFileSystemManagerTest, TheCreatorRegistersOneWindowsFileSystem) {
  P<IFileSystemManager> made = createFileSystemManager();
  auto* manager = dynamic_cast<CFileSystemManager*>(made.get());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->getReferenceCount(), 1);
  ASSERT_EQ(manager->getFileSystemCount(), 1);
  P<IFileSystem> registered = manager->getFileSystemAt(0);
  auto* windows = dynamic_cast<win32::CFileSystem*>(registered.get());
  ASSERT_NE(windows, nullptr);
  EXPECT_EQ(windows->getReferenceCount(), 2) << "the manager's and ours";
  EXPECT_EQ(manager->getFileSystemAt(1).get(), nullptr);
  EXPECT_EQ(manager->getFileSystemAt(-1).get(), nullptr);

  // The accessor's singleton is made by this creator.
  auto* kept = dynamic_cast<CFileSystemManager*>(getFileSystemManager().get());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->getFileSystemCount(), 1);
  EXPECT_NE(dynamic_cast<win32::CFileSystem*>(kept->getFileSystemAt(0).get()), nullptr);
}

}  // namespace
}  // namespace ovra
