#pragma once

#include "win32/filesystem/filetypes/IFileType.h"

namespace ovra {

// The Windows additions to a file type: the shell's perceived type and the groups that
// gather the types of one perceived type ("Image Files" and the like).
//
//   P<IWin32FileType> type(cast<IWin32FileType>(anyType.get()));
//   if (type && type->isGroup()) offerAsFilter(type);
class IWin32FileType : public virtual IFileType {
public:
  // True for a group, whose extensions are those of its members; false for the type of
  // one extension or one file.
  virtual bool isGroup() const = 0;
  // A value of the shell's PERCEIVED enumeration; PERCEIVED_TYPE_UNKNOWN (0) when the
  // shell named none.
  virtual int getPerceivedType() const = 0;
};

}  // namespace ovra
