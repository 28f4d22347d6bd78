#include "win32/filesystem/CFileSystemManager.h"

#include "core/object/Cast.h"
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

int CFileSystemManager::getFileSystemCount() const {
  CMutexLock lock(mutex);
  return fileSystems->size();
}

P<IFileSystem> CFileSystemManager::getFileSystemAt(int index) const {
  CMutexLock lock(mutex);
  if (index < 0 || index >= fileSystems->size()) return P<IFileSystem>();
  return P<IFileSystem>(cast<IFileSystem>(fileSystems->getAt(index)));
}

}  // namespace ovra
