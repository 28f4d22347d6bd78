#pragma once

#include "core/object/IBase.h"
#include "streams/IURI.h"
#include "text/String.h"

namespace ovra {

// The system object's services; the one object is getSystem(). Its Windows form,
// win32::IWin32System, is reached with a checked cast.
//
//   bool nt = castChecked<win32::IWin32System>(getSystem().get())->isNT();
//   String path = getSystem()->uriToNativePath(uri, true);
class ISystem : public virtual IBase {
public:
  // The path converter's answer (IPathes::uriToNativePath): the Windows path of a "file"
  // URI; for other schemes the URI's text when textForOtherSchemes is true, else the
  // empty string. Throws what the path converter throws.
  virtual String uriToNativePath(const IURI& uri, bool textForOtherSchemes) = 0;
};

}  // namespace ovra
