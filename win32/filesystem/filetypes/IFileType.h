#pragma once

#include "core/collections/IEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// A file type as the file types manager knows it: what people call it, which extensions
// belong to it and the URI of its icon. Types do not change once handed out.
//
//   P<IFileType> type = getFileTypesManager()->getFileTypeForExtension(String(L".txt"));
//   if (type) label = type->getDescription();
class IFileType : public virtual IBase {
public:
  // An icon URI for the icon factory, or null when the type has no icon.
  virtual P<IURI> getIconURI() const = 0;
  virtual String getDescription() const = 0;
  // A new enumeration of the extensions (IString, such as ".txt") in the order added.
  virtual P<IEnum> getExtensions() const = 0;
};

}  // namespace ovra
