#include "core/registry/CGlobalObjFactory.h"
#include "core/registry/Services.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/filesystem/CFileSystemManager.h"

namespace ovra {

P<IFileSystemManager>& getFileSystemManager() {
  static char key;
  return getGlobalObject<IFileSystemManager>(&key, &createFileSystemManager);
}

P<IFileSystemManager> createFileSystemManager() {
  P<IFileSystemManager> manager = CFileSystemManager::create();
  // The manager keeps its own reference; ours goes at the end of the statement.
  manager->addFileSystem(win32::CFileSystem::create().get());
  return manager;
}

}  // namespace ovra
