#pragma once

#include "core/object/P.h"
#include "win32/filesystem/IFileObject.h"

namespace ovra {

// A walk over a folder's entries; the cursor is itself the current entry, so its
// IFileObject operations answer for the entry it stands on.
//
//   P<IFileObjectCursor> entries = getFileSystemManager()->getFolderCursor(folder, String());
//   while (entries->next()) names.push_back(entries->getName());
class IFileObjectCursor : public virtual IFileObject {
public:
  // Moves to the next entry; false when there is none.
  virtual bool next() = 0;
  // A cursor over the entries of the current entry, which must be a folder.
  virtual P<IFileObjectCursor> getChildCursor() = 0;
};

}  // namespace ovra
