#pragma once

#include <windows.h>

#include "win32/filesystem/icons/IIcon.h"

namespace ovra::win32 {

// The Windows side of an icon: its icon handle.
//
//   P<IWin32Icon> icon(cast<IWin32Icon>(getIconFactory()->loadIcon(uri).get()));
//   DrawIconEx(dc, 0, 0, icon->getHandle(), 0, 0, 0, nullptr, DI_NORMAL);
class IWin32Icon : public virtual IIcon {
public:
  // The handle stays the icon object's: callers neither destroy it nor use it after the
  // object has gone.
  virtual HICON getHandle() const = 0;
};

}  // namespace ovra::win32
