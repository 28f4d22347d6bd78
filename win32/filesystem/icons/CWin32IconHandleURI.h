#pragma once

#include <windows.h>

#include "streams/uri/CURI.h"

namespace ovra::win32 {

// A "winHandle" URI ("winHandle:/" and the handle in decimal) that carries an icon
// handle and owns it until an icon object takes it over: loading the URI through the
// icon factory moves the handle into the new icon, and a URI that still holds its handle
// destroys it when it goes. Copies (clone, a URI parsed from the text) are plain URIs
// that own nothing.
//
//   P<IURI> uri = makeIconHandleURI(CopyIcon(handle));
//   P<IIcon> icon = getIconFactory()->loadIcon(*uri);  // the icon owns the handle now
class CWin32IconHandleURI : public CURI {
public:
  // Takes ownership of `handle`.
  explicit CWin32IconHandleURI(HICON handle);
  ~CWin32IconHandleURI() override;
  // Two owners of one handle would destroy it twice.
  CWin32IconHandleURI(const CWin32IconHandleURI&) = delete;
  CWin32IconHandleURI& operator=(const CWin32IconHandleURI&) = delete;

  // Gives the handle up and returns it (null when the URI holds none any more); the
  // caller owns it from now on. The URI itself does not change, and loaders see URIs as
  // const: hence a const operation on a mutable member.
  HICON detachIcon() const;

private:
  mutable HICON handle;
};

}  // namespace ovra::win32
