#pragma once

#include <cstdint>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/filesystem/IFileTimes.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra {

// The file system that holds the others: each call goes to the registered file system
// that accepts the URI, and the volume events of all of them reach its own listeners.
//
//   getFileSystemManager()->addFileSystem(fileSystem.get());
//   bool there = getFileSystemManager()->isFile(uri);
class IFileSystemManager : public virtual IFileSystem {
public:
  // Appends the file system and keeps a reference to it; one added twice is asked twice.
  virtual void addFileSystem(IFileSystem* fileSystem) = 0;
  // Removes the first registration of the file system.
  virtual void removeFileSystem(IFileSystem* fileSystem) = 0;
  // The size of a file in bytes. Throws CFileNotFoundError for an empty or folder URI,
  // a missing object or a folder, CURITypeNotSupportedError when no file system serves
  // the URI.
  virtual int64_t getFileSize(const IURI& uri) = 0;
  // The object's times in milliseconds (0 where it has none). Throws CFileNotFoundError
  // for an empty or folder URI or a missing object, CURITypeNotSupportedError when no
  // file system serves the URI.
  virtual P<IFileTimes> getFileTimes(const IURI& uri) = 0;
  // The URI names an existing file; false for a folder URI. Throws
  // CURITypeNotSupportedError when no file system serves the URI.
  virtual bool isFile(const IURI& uri) = 0;
  // The folder URI (ending in "/") names an existing folder; false for any other URI.
  // Throws CURITypeNotSupportedError when no file system serves the URI.
  virtual bool isFolder(const IURI& uri) = 0;
  virtual void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                        IProgressListener* listener) = 0;
  virtual void moveFile(const IURI& source, const IURI& destination, bool overwrite) = 0;
  virtual void moveFolder(const IURI& source, const IURI& destination, bool overwrite) = 0;
};

}  // namespace ovra
