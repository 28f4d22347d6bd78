#pragma once

#include "core/collections/IArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "win32/filesystem/IFileSystemManager.h"

namespace ovra {

// The file-system manager, a registry singleton (getFileSystemManager), whose creator
// registers the Windows file system with it. Any thread may call it; its mutex is
// recursive, so a file system may call back into it on the same thread.
class CFileSystemManager : public CObject, public virtual IFileSystemManager {
public:
  static P<CFileSystemManager> create();

  CFileSystemManager();

  void addFileSystem(IFileSystem* fileSystem) override;

  // The registered file systems, oldest first, for diagnostics and tests: how many, and
  // the one at `index` with a new reference (null outside 0 to count - 1).
  int getFileSystemCount() const;
  P<IFileSystem> getFileSystemAt(int index) const;

private:
  P<IMutex> mutex;
  // Each registered file system with a reference, oldest first.
  P<IArray> fileSystems;
};

}  // namespace ovra
