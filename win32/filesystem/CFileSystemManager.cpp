#include "win32/filesystem/CFileSystemManager.h"

#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"

namespace ovra {

P<CFileSystemManager> CFileSystemManager::create() {
  return P<CFileSystemManager>::adopt(new CFileSystemManager());
}

CFileSystemManager::CFileSystemManager() : fileSystems(createArray()) {
  initMutex(mutex);
}

void CFileSystemManager::addFileSystem(IFileSystem* fileSystem) {
  CMutexLock lock(mutex);
  fileSystems->add(P<IBase>(fileSystem));
}

}  // namespace ovra
