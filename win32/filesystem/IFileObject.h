#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The attribute of a link (a junction or a symbolic link), which a walk over a tree
// does not enter: what it leads to is no part of the tree. setAttributes ignores it.
constexpr int kFileObjectLink = 4;

// One item of a file system: a file or a folder, with its name, size, times,
// attributes, URI, icon and type. The getters answer from what the object read when it
// was made (or, for shell items, on first use); a size or time of -1 means unknown.
// Times are microseconds since 1900-01-01 00:00 UTC.
//
//   P<IFileObject> item = getFileSystemManager()->getFileObject(uri);
//   if (item->isFile()) total += item->getSize();
class IFileObject : public virtual IBase {
public:
  // 0 a file, 1 a folder.
  virtual int getKind() = 0;
  virtual bool isFile() = 0;
  virtual bool isFolder() = 0;
  // The item may hold folders.
  virtual bool hasSubFolders() = 0;
  // The item may hold file-system items.
  virtual bool isFileSystemAncestor() = 0;
  virtual String getName() = 0;
  virtual int64_t getSize() = 0;
  virtual int64_t getLastAccessTime() = 0;
  virtual int64_t getLastWriteTime() = 0;
  virtual int64_t getCreationTime() = 0;
  // Writes the item's creation time; throws CReadOnlyError for an item that cannot be
  // changed, CFileNotFoundError or CError (the system's text) when Windows refuses.
  virtual void setCreationTime(int64_t time) = 0;
  // 1 hidden, 2 read-only; a folder cursor adds kFileObjectLink.
  virtual int getAttributes() = 0;
  // Sets or clears hidden (1) and read-only (2) as the flags say; throws as
  // setCreationTime.
  virtual void setAttributes(int flags) = 0;
  virtual P<IURI> getURI() = 0;
  // The URI of the item's icon, in its open state when `open` is true; null when there
  // is none.
  virtual P<IURI> getIcon(bool open) = 0;
  // The description of the item's type; the null string when there is none.
  virtual String getTypeName() = 0;
};

}  // namespace ovra
