#pragma once

#include <windows.h>

#include <cstdint>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/IFileObject.h"

namespace ovra::win32 {

// A file, folder or drive root named by a "file" URI. The directory entry is read once,
// when the object is made, and every getter answers from it; the two setters write
// through to the item and update what the object holds. A drive root is named after
// its volume label and drive ("System (C:)"), or the drive alone. A size or time that
// Windows cannot tell is -1.
//
//   CFileSystemFileObject item(*uri);
//   int64_t bytes = item.getSize();
class CFileSystemFileObject : public CObject, public virtual IFileObject {
public:
  // Throws CFileNotFoundError naming the URI for a missing item, CError with the
  // system's text for other refusals of Windows, and what the path conversion throws.
  explicit CFileSystemFileObject(const IURI& uri);

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool hasSubFolders() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  int64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // Throws CFileNotFoundError or CError (the system's text) when Windows refuses; the
  // object then keeps its old time.
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  // Throws as setCreationTime.
  void setAttributes(int flags) override;
  // The URI the object was made for (a copy of its own), not a new one per call.
  P<IURI> getURI() override;
  // Looked up once per state and kept; null when the shell has none.
  P<IURI> getIcon(bool open) override;
  // The description of the file type of the URI's extension; the null string when no
  // type is registered for it.
  String getTypeName() override;

  // The writers behind the setters, for every file object with a Windows path: each
  // writes to the item at `path` and returns the attribute word or time it wrote.
  // Both throw CFileNotFoundError or CError (the system's text) when Windows refuses.
  // Hidden (1) and read-only (2) are set as the flags say; every other bit stays.
  static DWORD writeAttributes(const String& path, int flags);
  static FILETIME writeCreationTime(const String& path, int64_t time, bool folder);

private:
  void readDriveRoot(const String& path, const IURI& uri);

  P<IURI> uri;
  WIN32_FIND_DATAW record;
  // False when Windows could not tell the size (a volume device that cannot be asked).
  bool sizeKnown;
  bool iconLookedUp[2];
  P<IURI> icons[2];
};

}  // namespace ovra::win32
