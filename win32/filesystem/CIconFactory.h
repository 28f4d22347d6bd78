#pragma once

#include <windows.h>
#include <commctrl.h>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "win32/filesystem/IIconFactory.h"

namespace ovra::win32 {

// The Windows icon factory, a registry singleton (getIconFactory). It keeps the shell's
// small system image list, which stays the shell's, and whether the standard icons come
// from imageres.dll (Windows NT 6.0 and later) or shell32.dll. Icons are loaded anew on
// every call, each a private copy that its icon object destroys. No lock: nothing
// changes after construction.
//
//   P<IIconFactory> factory = CIconFactory::create();
//   P<IIcon> icon = factory->loadIcon(CURI(String(L"winsysicon:3")));
class CIconFactory : public CObject, public virtual IIconFactory {
public:
  // The widest and tallest image that packed pixels may hold.
  static constexpr int kMaxEmbeddedSide = 4096;

  CIconFactory();
  static P<CIconFactory> create();

  P<IIcon> loadIcon(const IURI& uri) override;
  P<IURI> getStandardIconURI(int kind) override;
  P<IURI> makeEmbeddedIconURI(const void* pixels, int bytesPerRow, int rows) override;

private:
  HICON loadSystemIcon(const IURI& uri) const;
  HICON loadIconFile(const IURI& uri) const;

  HIMAGELIST systemImageList;
  bool newIcons;
};

}  // namespace ovra::win32
