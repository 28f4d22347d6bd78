#pragma once

#include "core/object/IBase.h"
#include "win32/filesystem/filetypes/IFileType.h"

namespace ovra {

// Is offered the file types one by one (IFileTypesManager::enumFileTypes).
//
//   class CCollector : public CObject, public virtual IFileTypeVisitor { ... };
//   getFileTypesManager()->enumFileTypes(collector.get(), nullptr);
class IFileTypeVisitor : public virtual IBase {
public:
  // `type` is never null; `context` is the caller's value, passed on unchanged. True
  // goes on to the next type, false stops the enumeration.
  virtual bool visitFileType(IFileType* type, void* context) = 0;
};

}  // namespace ovra
