#pragma once

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/filetypes/IFileType.h"
#include "win32/filesystem/filetypes/IFileTypeVisitor.h"

namespace ovra {

// The file types that Windows knows; the one manager is getFileTypesManager(). What it
// learns it keeps for the life of the process. One thread at a time.
//
//   P<IFileType> type = getFileTypesManager()->getFileTypeOfFile(*uri);
//   String name = type ? type->getDescription() : String(String::Null());
class IFileTypesManager : public virtual IBase {
public:
  // Offers every known type to the visitor (which may be null): one per extension that
  // the registry's classes hold, then one group per perceived type that has members.
  // False when the visitor stopped, else true. The visitor's exceptions pass through.
  virtual bool enumFileTypes(IFileTypeVisitor* visitor, void* context) = 0;
  // The type of an extension written with its dot (".txt"), the same object whatever
  // the case of the letters; null when the system knows too little about it.
  virtual P<IFileType> getFileTypeForExtension(const String& extension) = 0;
  // The type of the file or folder that a "file" URI names; null when the shell cannot
  // describe it. Throws what the path conversion throws.
  virtual P<IFileType> getFileTypeOfFile(const IURI& uri) = 0;
};

}  // namespace ovra
