#pragma once

#include "win32/filesystem/IFileSystem.h"

namespace ovra {

// The file system that holds the others, in the order of registration.
//
//   getFileSystemManager()->addFileSystem(fileSystem.get());
class IFileSystemManager : public virtual IFileSystem {
public:
  // Appends the file system and keeps a reference to it.
  virtual void addFileSystem(IFileSystem* fileSystem) = 0;
};

}  // namespace ovra
