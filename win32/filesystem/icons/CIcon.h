#pragma once

#include <windows.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/icons/IWin32Icon.h"

namespace ovra::win32 {

// An icon handle wrapped as an icon object; an owning object destroys the handle when it
// goes. The object never changes.
//
//   P<CIcon> icon = CIcon::create(CopyIcon(handle), true);
//   IconSize size = icon->getSize();
class CIcon : public CObject, public virtual IWin32Icon {
public:
  // `owns`: the handle is the object's to destroy, so nothing else may destroy it, nor
  // may it be a shared icon (LR_SHARED), which belongs to the system.
  CIcon(HICON handle, bool owns);
  ~CIcon() override;
  CIcon(const CIcon&) = delete;
  CIcon& operator=(const CIcon&) = delete;

  static P<CIcon> create(HICON handle, bool owns);

  // The colour bitmap's size; for a monochrome icon, whose one bitmap holds the AND mask
  // above the XOR mask, the mask's width and half its height.
  IconSize getSize() const override;
  HICON getHandle() const override;

private:
  HICON handle;
  bool owns;
};

}  // namespace ovra::win32
